/*
 * Reads pictures out of Office drawing records in two independent passes. readBlipStore takes the
 * drawing group and returns the stored pictures by slot, inflating compressed metafiles within the
 * given limits; readPictureShapes walks a drawing and returns, for pictures anchored to cells, the
 * placement and the number of the blip they show. Blip numbers count from 1, so number n is
 * element n - 1 of the slots, and an entry that cannot be read still takes its slot. Damage is
 * added to the problems list, and reading goes on with whatever can still be located.
 */
#include "kelda/biff/office_art_read.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace kelda::biff::art {

namespace {

constexpr uint16_t kDggContainer = 0xF000, kBStoreContainer = 0xF001, kSpContainer = 0xF004,
                   kBse = 0xF007, kSp = 0xF00A, kOpt = 0xF00B, kChildAnchor = 0xF00F,
                   kClientAnchor = 0xF010, kClientData = 0xF011, kSecondaryOpt = 0xF121,
                   kTertiaryOpt = 0xF122, kBlipFirst = 0xF018, kBlipLast = 0xF117;
constexpr uint8_t kContainerVersion = 0xF;
// A record header is 2 bytes of version and instance, 2 of type and 4 of length; the length does
// not include the header itself.
constexpr size_t kHeader = 8, kBseFixed = 36, kUid = 16, kMetafileHeader = 34;
constexpr size_t kAnchor = 18;  // flags and eight 16-bit fields
// Shape properties: the blip a picture shows, its file name, the shape's name.
constexpr uint16_t kPib = 0x0104, kPibName = 0x0105, kShapeName = 0x0380;
constexpr uint16_t kPictureFrame = 75;  // shape type
constexpr uint32_t kGroupOrPatriarch = 0x1 | 0x4, kChild = 0x2;
constexpr uint8_t kDeflate = 0x00, kStored = 0xFE;
// Blip types past the five the store keeps as they are.
constexpr uint32_t kCmykJpeg = 18, kTiff = 17;

using Bytes = std::span<const uint8_t>;

// Reading past the end gives 0 instead of failing, so a field missing from a short record looks
// like a zero field. Callers for whom that matters check the size first.
uint16_t u16(Bytes b, size_t at) {
  return at + 2 <= b.size() ? uint16_t(b[at] | b[at + 1] << 8) : 0;
}
uint32_t u32(Bytes b, size_t at) {
  return at + 4 <= b.size() ? uint32_t(u16(b, at)) | uint32_t(u16(b, at + 2)) << 16 : 0;
}

struct Header {
  uint8_t version = 0;
  uint16_t instance = 0, type = 0;
  uint32_t length = 0;
};

Header headerAt(Bytes b, size_t at) {
  // The low 4 bits are the version and the upper 12 the instance: 0x46A3 is version 3, instance
  // 0x46A.
  uint16_t vi = u16(b, at);
  return {uint8_t(vi & 0xF), uint16_t(vi >> 4), u16(b, at + 2), u32(b, at + 4)};
}

// Containers by their version, or by their type (some writers give them version 0).
bool isContainer(const Header& h) {
  // The type range covers 0xF000 to 0xF004. The walk over a drawing steps into whatever this
  // accepts and skips the rest whole.
  return h.version == kContainerVersion || (h.type >= kDggContainer && h.type <= kSpContainer);
}

std::string hex(uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "0x";
  // Four digits are written, from the low 16 bits, which is enough for a record type; a
  // compression byte of 5 shows as 0x0005.
  for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 0xF];
  return s;
}

std::string text(Bytes b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// The data of the record whose header is at `at`: as much of it as `within` holds, and
// whether that is all it declares.
Bytes dataOf(Bytes within, size_t at, const Header& h, bool& whole) {
  // The inner min keeps the subtraction from wrapping when the header ends past `within`. With 20
  // bytes, a header at 4 and a declared length of 12, 8 bytes are available: those 8 are returned
  // and `whole` is false.
  size_t available = within.size() - std::min(within.size(), at + kHeader);
  whole = h.length <= available;
  return within.subspan(std::min(within.size(), at + kHeader),
                        std::min<size_t>(h.length, available));
}

// Inflates a zlib stream to at most `limit` bytes; false when the stream is damaged.
bool inflateTo(Bytes in, size_t limit, std::string& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  // The full limit is allocated before anything is inflated, so callers must bound it first, as
  // metafile does with the declared size.
  out.resize(limit);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(std::min<size_t>(in.size(), UINT32_MAX));
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(limit);
  // zlib is given the whole input and the whole output buffer, so one call with Z_FINISH does all
  // the work. A limit of 0 has no room to inflate into and counts as finished.
  int rc = limit == 0 ? Z_STREAM_END : inflate(&z, Z_FINISH);
  out.resize(limit - z.avail_out);
  inflateEnd(&z);
  // Output that reaches the declared size is all that is kept, ended or not.
  return rc == Z_STREAM_END || (rc == Z_BUF_ERROR && z.avail_out == 0);
}

// Reads single blip records. One reader serves a whole drawing group, because the bytes it has
// inflated are added up against the limit for the group.
class BlipReader {
 public:
  BlipReader(std::vector<Problem>& problems, const InflateLimits& limits)
      : problems_(problems), limits_(limits) {}

  // The picture of a blip record at `at` in `within` (an FBSE's data or the store's).
  std::optional<StoredBlip> read(Bytes within, size_t at, size_t slot) {
    Header h = headerAt(within, at);
    bool whole = false;
    Bytes data = dataOf(within, at, h, whole);
    if (!whole)
      return fail(slot, "declares " + std::to_string(h.length) + " bytes, " +
                            std::to_string(data.size()) + " there");
    // The type less 0xF018 is the blip type, so 0xF01E gives 6. A record inside a store entry can
    // have a type below that range; the result then wraps to a huge number and ends in the default
    // case.
    uint32_t kind = uint32_t(h.type - kBlipFirst);
    // An odd instance announces a second picture id after the first.
    size_t ids = kUid * (1 + (h.instance & 1));
    StoredBlip blip;
    switch (kind) {
      case msoblipEMF:
      case msoblipWMF:
      case msoblipPICT:
        blip.type = BlipType(kind);
        return metafile(data, ids, slot, std::move(blip));
      case msoblipJPEG:
      // CMYK JPEGs are kept as plain JPEG, their bytes unchanged.
      case kCmykJpeg:
        blip.type = msoblipJPEG;
        break;
      case msoblipPNG:
      case msoblipDIB:
        blip.type = BlipType(kind);
        break;
      default:
        return fail(slot, kind == kTiff ? std::string("a TIFF picture")
                                        : "a picture of unknown type " + hex(h.type));
    }
    if (data.size() < ids + 1) return fail(slot, "a bitmap picture without its header");
    Bytes picture = data.subspan(ids + 1);  // after the ids and the tag
    // A PNG whose blip carries a second id its instance does not announce.
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    // The size test keeps both comparisons inside the data. The 16 bytes are dropped only if the
    // PNG signature is missing at the start and present right after them, so a picture that
    // already starts correctly is not cut.
    if (blip.type == msoblipPNG && picture.size() > kUid + 4 &&
        !std::equal(kPng, kPng + 4, picture.begin()) &&
        std::equal(kPng, kPng + 4, picture.begin() + kUid))
      picture = picture.subspan(kUid);
    blip.bytes = text(picture);
    return blip;
  }

 private:
  // After the ids come the inflated size at 0, four bounds from 4, width at 20, height at 24, the
  // stored size at 28 and the compression byte at 32; the picture data starts at 34.
  std::optional<StoredBlip> metafile(Bytes data, size_t ids, size_t slot, StoredBlip blip) {
    if (data.size() < ids + kMetafileHeader) return fail(slot, "a metafile without its header");
    Bytes head = data.subspan(ids, kMetafileHeader);
    Bytes stored = data.subspan(ids + kMetafileHeader);
    const uint32_t size = u32(head, 0), saved = u32(head, 28);
    MetafileFrame frame;
    for (size_t i = 0; i < 4; ++i) frame.bounds[i] = int32_t(u32(head, 4 + 4 * i));
    frame.width = int32_t(u32(head, 20));
    frame.height = int32_t(u32(head, 24));
    blip.frame = frame;
    // Bytes after the declared stored size are cut off. A stored size larger than what is there is
    // left for the two branches below: uncompressed data is kept with a problem noted, compressed
    // data depends on whether it still inflates.
    if (saved < stored.size()) stored = stored.first(saved);
    const uint8_t compression = head[32];
    if (compression == kStored) {
      if (saved > stored.size())
        problems_.push_back({"blip " + std::to_string(slot) + ": a metafile of " +
                                 std::to_string(saved) + " bytes holds " +
                                 std::to_string(stored.size()),
                             "the bytes there are kept"});
      blip.bytes = text(stored);
      return blip;
    }
    if (compression != kDeflate) return fail(slot, "a metafile compressed as " + hex(compression));
    // Checked before inflateTo allocates `size` bytes. The subtraction cannot wrap, as each
    // picture adds at most the size that passed this test: with a group limit of 100 and 70 used,
    // 30 more is accepted and 40 refused.
    if (size > limits_.blip || size > limits_.group - inflated_)
      return fail(slot, "a metafile declaring " + std::to_string(size) +
                            " bytes, more than a read inflates");
    if (!inflateTo(stored, size, blip.bytes)) return fail(slot, "a damaged compressed metafile");
    // Counts the bytes really produced, not those declared; a stream that failed adds nothing.
    inflated_ += blip.bytes.size();
    if (blip.bytes.size() < size)
      problems_.push_back({"blip " + std::to_string(slot) + ": a metafile of " +
                               std::to_string(size) + " bytes inflates to " +
                               std::to_string(blip.bytes.size()),
                           "the bytes there are kept"});
    return blip;
  }

  // Returns nullopt so that a caller can note the problem and give up on the picture in one return
  // statement.
  std::nullopt_t fail(size_t slot, std::string found) {
    problems_.push_back({"blip " + std::to_string(slot) + ": " + std::move(found),
                         "pictures showing it are not read"});
    return std::nullopt;
  }

  std::vector<Problem>& problems_;
  InflateLimits limits_;
  size_t inflated_ = 0;
};

// The children of the container whose data is `data`: calls each(header, at) per child.
template <class Each>
void children(Bytes data, std::vector<Problem>& problems, const char* what, Each each) {
  size_t at = 0;
  while (at + kHeader <= data.size()) {
    Header h = headerAt(data, at);
    // Called before the length is checked, so a last child that is cut short is still offered. The
    // callback must therefore clamp the child's data itself, which dataOf does.
    each(h, at);
    // The loop condition guarantees a full header here, so the subtraction cannot wrap.
    if (h.length > data.size() - at - kHeader) {
      problems.push_back({std::string(what) + ": a record declares " + std::to_string(h.length) +
                              " bytes, " + std::to_string(data.size() - at - kHeader) + " left",
                          "read as far as it goes"});
      return;
    }
    // Moves on by at least the 8 header bytes, so records of length 0 cannot stall the loop.
    at += kHeader + h.length;
  }
  if (at < data.size())
    problems.push_back({std::string(what) + ": " + std::to_string(data.size() - at) +
                            " bytes after the last record",
                        "ignored"});
}

}  // namespace

std::vector<std::optional<StoredBlip>> readBlipStore(Bytes group, std::vector<Problem>& problems,
                                                     const InflateLimits& limits) {
  std::vector<std::optional<StoredBlip>> slots;
  Header top = headerAt(group, 0);
  // A group shorter than a header reads as zeros in headerAt and is turned away here together with
  // a wrong first record.
  if (group.size() < kHeader || top.type != kDggContainer) {
    problems.push_back({"a drawing group that does not start with its container", "not read"});
    return slots;
  }
  bool whole = false;
  Bytes dgg = dataOf(group, 0, top, whole);
  if (!whole)
    problems.push_back({"the drawing group declares " + std::to_string(top.length) + " bytes, " +
                            std::to_string(dgg.size()) + " there",
                        "read as far as it goes"});
  BlipReader blips(problems, limits);
  children(dgg, problems, "the drawing group", [&](const Header& h, size_t at) {
    if (h.type != kBStoreContainer) return;
    bool all = false;
    Bytes store = dataOf(dgg, at, h, all);
    children(store, problems, "the blip store", [&](const Header& e, size_t entryAt) {
      // Numbered before the slot is added, so the first entry is 1. Numbering continues over a
      // further blip store in the same group.
      const size_t slot = slots.size() + 1;
      // The slot is added empty whatever the entry turns out to be; otherwise later pictures would
      // move down and shapes would show the wrong ones. The reference stays valid because nothing
      // else is added to slots during this call.
      auto& out = slots.emplace_back();
      if (e.type >= kBlipFirst && e.type <= kBlipLast) {  // a blip without its entry
        out = blips.read(store, entryAt, slot);
        return;
      }
      if (e.type != kBse) {
        problems.push_back(
            {"blip store entry " + std::to_string(slot) + " is a record " + hex(e.type),
             "pictures showing it are not read"});
        return;
      }
      bool complete = false;
      Bytes bse = dataOf(store, entryAt, e, complete);
      // Byte 33 is the length of the name after the 36 fixed bytes: a name of 10 bytes puts the
      // blip at 46. An entry too short to hold its size field at 20 reads as size 0 there and
      // becomes an empty slot.
      const size_t blipAt = kBseFixed + (bse.size() > 33 ? bse[33] : 0);  // after the name
      // An entry that holds no picture (size 0) is an empty slot.
      if (u32(bse, 20) == 0) return;
      if (blipAt + kHeader > bse.size()) {
        problems.push_back({"blip store entry " + std::to_string(slot) +
                                " holds no picture record (" + std::to_string(bse.size()) +
                                " bytes)",
                            "pictures showing it are not read"});
        return;
      }
      // Reading is confined to this entry's data, so a blip that declares too much is refused
      // rather than running into the next entry.
      out = blips.read(bse, blipAt, slot);
    });
  });
  return slots;
}

namespace {

// The shape whose records the walk is in.
struct Shape {
  // Collected from separate records in whatever order they come, and judged only in finish. blip
  // stays unset until an option record names one.
  uint16_t type = 0;
  bool group = false, child = false, anchored = false, childAnchored = false;
  std::optional<uint32_t> blip;
  std::u16string name, fileName;
  Picture placement;
};

// Two bytes per character, low byte first; an odd last byte is dropped, so 5 bytes give 2
// characters. Zeros at the end are removed.
std::u16string utf16(Bytes b) {
  std::u16string s(b.size() / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char16_t(u16(b, 2 * i));
  while (!s.empty() && s.back() == u'\0') s.pop_back();
  return s;
}

// The properties of a shape's option records that pictures need.
void readOptions(Bytes data, uint16_t count, Shape& shape, std::vector<Problem>& problems) {
  // A property takes 6 bytes, a 2-byte id and a 4-byte value. If 10 are declared in 48 bytes, only
  // 8 are read.
  size_t fixed = std::min<size_t>(count, data.size() / 6);
  if (fixed < count)
    problems.push_back({"a shape's options declare " + std::to_string(count) + " properties, " +
                            std::to_string(fixed) + " there",
                        "the others ignored"});
  size_t complexAt = 6 * fixed;  // complex values follow the table, in its order
  for (size_t i = 0; i < fixed; ++i) {
    const uint16_t id = u16(data, 6 * i);
    const uint32_t value = u32(data, 6 * i + 2);
    // The top two bits of the id are flags, so 0x4104 is property 0x0104, the blip. With 0x8000
    // set, the value is the byte length of data stored after the table.
    const uint16_t number = id & 0x3FFF;
    if (!(id & 0x8000)) {
      if (number == kPib) shape.blip = value;
      continue;
    }
    // complexAt never passes the end of the data, since the table fits and each length is tested
    // here before it is added, so the subtraction cannot wrap. After a bad length the place of
    // later values is unknown, hence the return.
    if (value > data.size() - complexAt) {
      problems.push_back({"a shape's property " + hex(number) + " declares " +
                              std::to_string(value) + " bytes, " +
                              std::to_string(data.size() - complexAt) + " left",
                          "it and the properties after it ignored"});
      return;
    }
    Bytes complex = data.subspan(complexAt, value);
    // Moves past the data of unused properties too; otherwise a name that follows one would be
    // read from the wrong place.
    complexAt += value;
    if (number == kShapeName) shape.name = utf16(complex);
    if (number == kPibName) shape.fileName = utf16(complex);
  }
}

void anchorOf(Bytes data, Shape& shape, std::vector<Problem>& problems) {
  // A short anchor leaves `anchored` false, so finish later reports a picture in this shape as
  // having no cell anchor.
  if (data.size() < kAnchor) {
    problems.push_back({"a shape's cell anchor of " + std::to_string(data.size()) + " bytes, " +
                            std::to_string(kAnchor) + " expected",
                        "the shape is not placed"});
    return;
  }
  Picture& p = shape.placement;
  p.anchorFlags = u16(data, 0);
  p.leftCol = u16(data, 2);
  p.leftOffset = u16(data, 4);
  p.topRow = u16(data, 6);
  p.topOffset = u16(data, 8);
  p.rightCol = u16(data, 10);
  p.rightOffset = u16(data, 12);
  p.bottomRow = u16(data, 14);
  p.bottomOffset = u16(data, 16);
  shape.anchored = true;
}

// Ends the shape the walk was in: a picture anchored to cells joins `out`.
void finish(Shape& shape, std::vector<PictureShape>& out, std::vector<Problem>& problems) {
  if (shape.blip && !shape.group) {
    if (shape.anchored && !shape.child) {
      Picture p = shape.placement;
      // The shape's own name comes first; the picture's file name stands in only when that is
      // empty.
      p.name = shape.name.empty() ? shape.fileName : shape.name;
      out.push_back({*shape.blip, std::move(p)});
    } else {
      problems.push_back({std::string("a picture ") + (shape.child || shape.childAnchored
                                                           ? "inside a group shape"
                                                           : "without a cell anchor"),
                          "not read"});
    }
  }
  if (!shape.blip && shape.type == kPictureFrame && !shape.group)
    problems.push_back({"a picture frame without a stored picture (a linked picture)", "not read"});
  // Clearing the shape makes a second call harmless: after client data has ended a shape, the next
  // shape container or the end of the drawing calls this again and finds nothing to add.
  shape = Shape{};
}

}  // namespace

std::vector<PictureShape> readPictureShapes(Bytes drawing, std::vector<Problem>& problems) {
  // The records are walked in order, containers entered as they come: a picture's
  // records all lie inside its shape container, which ends with its client data.
  std::vector<PictureShape> out;
  Shape shape;
  size_t at = 0;
  while (at + kHeader <= drawing.size()) {
    const Header h = headerAt(drawing, at);
    if (isContainer(h)) {
      // Ends the shape before it, for the case that it had no client data record to end it.
      if (h.type == kSpContainer) finish(shape, out, problems);
      // Stepping over the header alone is what enters the container: its children come next in the
      // same loop. Its declared length is not used.
      at += kHeader;
      continue;
    }
    bool whole = false;
    Bytes data = dataOf(drawing, at, h, whole);
    // Unlike a container, a record cut short ends the walk. The shape gathered so far still goes
    // through finish after the loop.
    if (!whole) {
      problems.push_back({"a drawing record " + hex(h.type) + " declares " +
                              std::to_string(h.length) + " bytes, " + std::to_string(data.size()) +
                              " left",
                          "the drawing is read up to it"});
      break;
    }
    switch (h.type) {
      case kSp: {
        // The flags follow the 4-byte shape id, while the shape type is in the header's instance.
        const uint32_t flags = u32(data, 4);
        shape.type = h.instance;
        shape.group = (flags & kGroupOrPatriarch) != 0;
        shape.child = (flags & kChild) != 0;
        break;
      }
      case kOpt:
      case kSecondaryOpt:
      case kTertiaryOpt:
        // For option records the instance is the number of properties.
        readOptions(data, h.instance, shape, problems);
        break;
      case kClientAnchor:
        anchorOf(data, shape, problems);
        break;
      case kChildAnchor:
        // Noted so that finish can say a picture lies inside a group; the position itself is not
        // kept, as it is not given in cells.
        shape.childAnchored = true;
        break;
      case kClientData:
        finish(shape, out, problems);
        break;
      default:
        break;
    }
    at += kHeader + h.length;
  }
  // The last shape has no container after it to end it.
  finish(shape, out, problems);
  // True only for 1 to 7 bytes left at the end. A break at a record cut short leaves `at` on a
  // full header, so that trouble is not reported twice.
  if (at < drawing.size() && at + kHeader > drawing.size())
    problems.push_back({"the drawing ends inside a record header", "ignored"});
  return out;
}

}  // namespace kelda::biff::art
