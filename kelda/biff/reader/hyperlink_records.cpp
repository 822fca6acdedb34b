// Hyperlinks: the HLINK record with its optional parts and monikers, and the
// HLINKTOOLTIP record that may follow it.
#include <algorithm>
#include <array>
#include <string>

#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/records.h"
#include "kelda/drawing/hyperlink.h"
#include "kelda/model/worksheet.h"

namespace kelda::biff {

namespace {

using ClassId = std::array<uint8_t, 16>;
constexpr ClassId kUrlMoniker = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                 0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr ClassId kFileMoniker = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum : uint32_t {
  kHasMoniker = 0x001,
  kAbsolute = 0x002,
  kHasLocation = 0x008,
  kHasDisplayName = 0x010,
  kHasFrameName = 0x080,
  kMonikerIsString = 0x100,
};

// UTF-16 units up to the first null, within the bytes given.
std::u16string utf16UpToNull(std::span<const uint8_t> bytes) {
  std::u16string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
    if (c == 0) break;
    out += c;
  }
  return out;
}

// Reads the parts of an HLINK front to back; a part that runs past the record's
// end is cut there and leaves the cursor at the end.
class Parts {
 public:
  Parts(const Record& r, size_t at) : r_(r), at_(at) {}

  std::span<const uint8_t> take(size_t n) {
    auto bytes = r_.bytes(at_, n);
    at_ = bytes.size() < n ? r_.size() : at_ + n;
    return bytes;
  }
  uint32_t u32() {
    auto b = take(4);
    return b.size() == 4 ? uint32_t(b[0] | b[1] << 8 | b[2] << 16) | uint32_t(b[3]) << 24 : 0;
  }
  // A count of UTF-16 units (the null included), then the units.
  std::u16string string() { return utf16UpToNull(take(size_t(u32()) * 2)); }
  ClassId classId() {
    ClassId id{};
    auto bytes = take(16);
    std::copy(bytes.begin(), bytes.end(), id.begin());
    return id;
  }

 private:
  const Record& r_;
  size_t at_;
};

// A file moniker: parent steps, the 8-bit path, a fixed middle and the optional
// Unicode path that then replaces the 8-bit one.
std::u16string fileMonikerPath(CXLSRead& rd, Parts& p) {
  p.take(2);  // parent-directory steps
  auto path8 = p.take(p.u32());
  path8 = path8.first(size_t(std::find(path8.begin(), path8.end(), uint8_t(0)) - path8.begin()));
  p.take(24);  // 0xFFFF, 0xDEAD and reserved bytes
  if (p.u32() == 0) return rd.text8(path8);
  const uint32_t bytes = p.u32();
  p.take(2);  // key
  return utf16UpToNull(p.take(bytes));
}

}  // namespace

void onHlink(CXLSRead& rd, const Record& r) {
  CWorksheet& sheet = rd.sheet(r);
  HyperlinkFields h;
  h.firstRow = r.u16(0);
  h.lastRow = r.u16(2);
  h.firstCol = r.u16(4);
  h.lastCol = r.u16(6);
  const uint32_t flags = r.u32(28);
  Parts p(r, 32);
  if (flags & kHasDisplayName) h.textToDisplay = p.string();
  if (flags & kHasFrameName) h.targetFrame = p.string();

  // The location follows the target; behind a moniker of unknown length it cannot be found.
  bool locationFound = true;
  if ((flags & 0x163) == 0x103) {  // a UNC path saved as a string
    h.type = xlHyperlinkUNC;
    h.address = p.string();
  } else if (flags & kHasMoniker && flags & kMonikerIsString) {
    p.string();
  } else if (flags & kHasMoniker) {
    // Only a plain moniker object (no GUID, no creation time) gives a typed link.
    const bool plain = (flags & 0x161) == 0x001;
    const ClassId id = p.classId();
    std::u16string target;
    if (id == kUrlMoniker) {
      // The byte count covers the URL and its null, and the tail some writers add.
      target = utf16UpToNull(p.take(p.u32()));
      h.type = flags & kAbsolute ? xlHyperlinkURL : xlHyperlinkFile;
    } else if (id == kFileMoniker) {
      target = fileMonikerPath(rd, p);
      h.type = xlHyperlinkFile;
    } else {
      locationFound = false;
    }
    if (plain) {
      h.address = std::move(target);
    } else {
      h.type = xlHyperlinkNone;
    }
  } else if ((flags & 0x16B) == 0x008) {
    h.type = xlHyperlinkWorkbook;
  }
  if (flags & kHasLocation && locationFound) h.subAddress = p.string();

  if (rd.records().peekNumber() == rec::kHlinkTooltip)
    h.screenTip = utf16UpToNull(rd.records().next().from(10));
  sheet.hyperlinks().append(make<CHyperlink>(std::move(h)));
}

}  // namespace kelda::biff
