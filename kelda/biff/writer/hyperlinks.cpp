// HLINK and HLINKTOOLTIP: each hyperlink of a sheet as the standard hyperlink object,
// its target as a URL moniker, a file moniker or a string, then its tip.
#include <cstring>
#include <string>

#include "kelda/biff/codecs.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/codepage/codepage.h"

namespace kelda::biff {

namespace {

using namespace rec;

// Option flags of the hyperlink object.
constexpr uint32_t kHasMoniker = 0x001, kAbsolute = 0x002, kSiteGaveDisplayName = 0x004,
                   kHasLocation = 0x008, kHasDisplayName = 0x010, kHasFrameName = 0x080,
                   kMonikerIsString = 0x100;

constexpr uint8_t kStdLink[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                  0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uint8_t kUrlMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                     0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uint8_t kFileMoniker[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// The record's data, built up as it goes: the layout has no field that depends on a
// later one except the flags, which are patched in.
class LinkData {
 public:
  void raw(const void* p, size_t n) { data_.append(static_cast<const char*>(p), n); }
  void u16(uint16_t v) { raw(&v, 2); }
  void u32(uint32_t v) { raw(&v, 4); }
  void utf16z(std::u16string_view text) {
    appendUtf16LE(data_, text);
    u16(0);
  }
  // A hyperlink string: the count of units with the terminating zero, then the units.
  void string(std::u16string_view text) {
    u32(uint32_t(text.size() + 1));
    utf16z(text);
  }
  void urlMoniker(std::u16string_view url) {
    raw(kUrlMoniker, 16);
    u32(uint32_t(2 * (url.size() + 1)));
    utf16z(url);
  }
  // The 8-bit path in the process code page; when that page cannot hold the path, the
  // Unicode extension carries it whole.
  void fileMoniker(std::u16string_view path) {
    uint32_t page = codepage::defaultCodePage();
    std::string narrow = codepage::encode(path, page);
    bool lossy = codepage::decode(narrow, page) != path;
    raw(kFileMoniker, 16);
    u16(0);  // no parent-directory steps
    u32(uint32_t(narrow.size() + 1));
    raw(narrow.data(), narrow.size());
    raw("", 1);
    u16(0xFFFF);  // not a server path
    u16(0xDEAD);
    data_.append(20, '\0');
    if (!lossy) {
      u32(0);
      return;
    }
    u32(uint32_t(6 + 2 * path.size()));
    u32(uint32_t(2 * path.size()));
    u16(3);
    appendUtf16LE(data_, path);
  }
  std::string& bytes() { return data_; }

 private:
  std::string data_;
};

bool startsRelative(std::u16string_view address) {
  return address.starts_with(u"../") || address.starts_with(u"..\\");
}

void writeHyperlink(RecordStream& out, const HyperlinkFields& h) {
  if (h.type < xlHyperlinkURL || h.type > xlHyperlinkWorkbook) return;
  if (h.type == xlHyperlinkWorkbook && h.subAddress.empty()) return;
  uint16_t range[4] = {uint16_t(h.firstRow), uint16_t(h.lastRow), uint16_t(h.firstCol),
                       uint16_t(h.lastCol)};
  LinkData d;
  d.raw(range, 8);
  d.raw(kStdLink, 16);
  d.u32(2);  // stream version
  d.u32(0);  // the flags, patched below
  uint32_t flags = 0;
  if (!h.textToDisplay.empty()) {
    flags |= kHasDisplayName | kSiteGaveDisplayName;
    d.string(h.textToDisplay);
  }
  if (!h.targetFrame.empty()) {
    flags |= kHasFrameName;
    d.string(h.targetFrame);
  }
  switch (h.type) {
    case xlHyperlinkURL:
      flags |= kHasMoniker | kAbsolute;
      d.urlMoniker(h.address);
      break;
    case xlHyperlinkFile:
      // A relative path goes as a URL moniker without the absolute flag.
      if (startsRelative(h.address)) {
        flags |= kHasMoniker;
        d.urlMoniker(h.address);
      } else {
        bool absolute = h.address.find_first_of(u"/\\") != std::u16string::npos;
        flags |= kHasMoniker | (absolute ? kAbsolute : 0);
        d.fileMoniker(h.address);
      }
      break;
    case xlHyperlinkUNC:
      flags |= kHasMoniker | kAbsolute | kMonikerIsString;
      d.string(h.address);
      break;
    default:  // a place in this workbook: the location alone
      break;
  }
  if (!h.subAddress.empty()) {
    flags |= kHasLocation;
    d.string(h.subAddress);
  }
  std::string& data = d.bytes();
  std::memcpy(data.data() + 28, &flags, 4);
  requireRecordFits(data.size(), "the hyperlink to \"" + toUtf8(h.address) + "\"");
  out.record(kHlink, data.size(), [&](RecordWriter& r) { r.bytes(data.data(), data.size()); });

  if (h.screenTip.empty()) return;
  size_t length = 10 + 2 * (h.screenTip.size() + 1);
  requireRecordFits(length, "the screen tip of the hyperlink to \"" + toUtf8(h.address) + "\"");
  out.record(kHlinkTooltip, length, [&](RecordWriter& r) {
    r.u16(kHlinkTooltip).bytes(range, 8).utf16(h.screenTip).u16(0);
  });
}

}  // namespace

void writeHyperlinks(RecordStream& out, const CWorksheet& sheet) {
  for (const auto& link : sheet.hyperlinks().elements()) writeHyperlink(out, link->fields());
}

}  // namespace kelda::biff
