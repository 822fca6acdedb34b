/*
 * Assembles Office Art records as byte strings from the inside out: each builder returns a
 * finished record, and its caller concatenates such strings as the data of the next record. Since
 * a record's length is taken from data already complete, children have to be built before their
 * container. Nearly everything passes through record(), which writes the header. The last
 * functions wrap the result in BIFF records through RecordBuilder, and pictureWorkbook() joins
 * both halves into one stream.
 */
#include "tests/support/art_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace kelda::test::art {

namespace {

// Low byte first: 0xF01E is appended as 1E F0. put32 builds on this, so its low half comes first
// too.
void put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
void put32(std::string& s, uint32_t v) {
  put16(s, uint16_t(v));
  put16(s, uint16_t(v >> 16));
}

// The lowest instance bit picks one id or two: 0x6E0 gives 16 bytes, 0x6E1 gives 32.
std::string ids(uint16_t instance) {
  return std::string(16 * (1 + (instance & 1)), '\x11');
}

}  // namespace

std::string record(uint16_t version, uint16_t instance, uint16_t type, std::string_view data) {
  std::string s;
  // The version takes the low 4 bits and the instance the 12 above, so version 2 with instance 75
  // (0x4B) gives 0x04B2. Instance bits above 0xFFF are lost in the cast.
  put16(s, uint16_t((version & 0xF) | instance << 4));
  put16(s, type);
  put32(s, uint32_t(data.size()));
  s += data;
  return s;
}

std::string container(uint16_t type, const std::vector<std::string>& children, uint16_t instance) {
  std::string data;
  for (const auto& c : children) data += c;
  return record(0xF, instance, type, data);
}

std::string bitmapBlip(uint16_t type, uint16_t instance, std::string_view picture) {
  return record(0, instance, type, ids(instance) + '\xFF' + std::string(picture));
}

std::string metafileBlip(uint16_t type, uint16_t instance, uint32_t size, std::string_view stored,
                         uint8_t compression, std::initializer_list<int32_t> frame) {
  std::string data = ids(instance);
  put32(data, size);
  for (int32_t v : frame) put32(data, uint32_t(v));  // bounds, then width and height
  put32(data, uint32_t(stored.size()));
  data += char(compression);
  data += '\xFE';
  data += stored;
  return record(0, instance, type, data);
}

std::string deflated(std::string_view bytes) {
  // compressBound() gives the worst case, so the buffer can't be too small. compress() reads this
  // capacity from `size` and replaces it with the length really written, which the resize below
  // needs.
  uLongf size = compressBound(uLong(bytes.size()));
  std::string out(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(out.data()), &size,
               reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size())) != Z_OK)
    throw std::runtime_error("compress failed");
  out.resize(size);
  return out;
}

std::string bse(std::string_view blip) {
  // Byte 2 is the low byte of the blip's type, as the version and instance fill bytes 0 and 1. A
  // PNG blip (0xF01E) gives 0x1E - 0x18 = 6. The argument must therefore be a whole record, header
  // included.
  const uint8_t kind = uint8_t(uint8_t(blip[2]) - 0x18);  // record type 0xF018 + kind
  std::string data;
  data += char(kind);
  data += char(kind);
  data += std::string(16, '\x11');
  put16(data, 0x00FF);
  // Counts the embedded blip with its 8-byte header, not just the picture.
  put32(data, uint32_t(blip.size()));
  put32(data, 1);                // references
  put32(data, 0);                // delay offset
  data += std::string(4, '\0');  // usage, name length, unused
  data += blip;
  return record(2, kind, 0xF007, data);
}

std::string emptyBse() {
  // The 36 bytes are the fixed part that bse() writes before the blip: 1 + 1 + 16 + 2 + 4 + 4 + 4
  // + 4.
  return record(2, 0, 0xF007, std::string(36, '\0'));
}

std::string drawingGroup(const std::vector<std::string>& entries) {
  std::string dgg;
  // These values are the same for every group; they don't follow the number of entries.
  for (uint32_t v : {1025u, 2u, 2u, 1u, 1u, 2u}) put32(dgg, v);
  return container(
      0xF000, {record(0, 0, 0xF006, dgg), container(0xF001, entries, uint16_t(entries.size()))});
}

std::string pictureShape(uint32_t blip, const Anchor& a, std::u16string_view name) {
  std::string sp;
  put32(sp, 1025);
  put32(sp, 0x0A00);
  std::string opt;
  put16(opt, 0x4104);
  put32(opt, blip);
  // Becomes the instance of the 0xF00B record below, so it has to grow with each property added.
  uint16_t count = 1;
  if (!name.empty()) {
    put16(opt, 0xC380);
    // The length is in bytes and includes the closing zero: "Logo" gives 2 * (4 + 1) = 10. The
    // characters follow the property headers, and with one such property they can be written
    // directly after its length.
    put32(opt, uint32_t(2 * (name.size() + 1)));
    for (char16_t c : name) put16(opt, uint16_t(c));
    put16(opt, 0);
    ++count;
  }
  std::string anchor;
  for (uint16_t v : {a.flags, a.leftCol, a.leftOffset, a.topRow, a.topOffset, a.rightCol,
                     a.rightOffset, a.bottomRow, a.bottomOffset})
    put16(anchor, v);
  return container(0xF004, {record(2, 75, 0xF00A, sp), record(3, count, 0xF00B, opt),
                            record(0, 0, 0xF010, anchor), record(0, 0, 0xF011, "")});
}

std::string sheetDrawing(const std::vector<std::string>& shapes) {
  std::string dg, groupSp;
  // One more than the pictures, for the group shape built below.
  put32(dg, uint32_t(shapes.size() + 1));
  put32(dg, 1025);
  put32(groupSp, 1024);
  put32(groupSp, 0x0005);
  std::vector<std::string> children = {container(
      0xF004, {record(1, 0, 0xF009, std::string(16, '\0')), record(2, 0, 0xF00A, groupSp)})};
  // The shapes go last, so their bytes end the whole drawing. pictureWorkbook() relies on this
  // when it cuts them off.
  children.insert(children.end(), shapes.begin(), shapes.end());
  return container(0xF002, {record(0, 1, 0xF008, dg), container(0xF003, children)});
}

void continued(RecordBuilder& b, uint16_t number, std::string_view data, size_t chunk) {
  // Testing `at == 0` writes one record even for empty data. With the default chunk, 20000 bytes
  // become records of 8224, 8224 and 3552. `chunk` must be above zero, as it is the loop's step.
  for (size_t at = 0; at == 0 || at < data.size(); at += chunk)
    b.record(at == 0 ? number : 0x003C, data.substr(at, chunk));
}

RecordBuilder bookWithGroup(std::string_view group) {
  RecordBuilder g;
  if (!group.empty()) continued(g, 0x00EB, group);
  RecordBuilder b;
  // The stream position of the sheet's BOF, stored in BOUNDSHEET before that BOF is written. Each
  // term includes a 4-byte record header, so without a group it is 37. A record added to the
  // globals, or a longer sheet name, has to change this sum.
  const size_t at = 20 + 13 + g.size() + 4;  // BOF, BOUNDSHEET, the group, EOF
  b.bof8(0x0005).begin(0x0085).u32(uint32_t(at)).u8(0).u8(0).string8(u"S", true).end();
  b.bytes(g.str()).eof();
  b.bof8(0x0010);
  return b;
}

std::string pictureWorkbook(const std::vector<std::string>& blips) {
  std::vector<std::string> entries, shapes;
  size_t shapeBytes = 0;
  for (uint16_t i = 0; i < blips.size(); ++i) {
    entries.push_back(bse(blips[i]));
    // Each picture starts four rows below the one before and ends three rows below its own top:
    // the third covers rows 8 to 11.
    const uint16_t top = uint16_t(4 * i);
    shapes.push_back(pictureShape(i + 1u, {2, 0, 0, top, 0, 2, 0, uint16_t(top + 3), 0}));
    shapeBytes += shapes.back().size();
  }
  RecordBuilder b = bookWithGroup(drawingGroup(entries));
  // The drawing and its group shape lead the first picture's record; each picture's
  // record is followed by its OBJ.
  const std::string drawing = sheetDrawing(shapes);
  // What precedes the shapes: the drawing record, the container headers and the group shape. The
  // container lengths in it still count all the shapes, though these are spread over later
  // records.
  std::string head = drawing.substr(0, drawing.size() - shapeBytes);
  for (uint16_t i = 0; i < shapes.size(); ++i) {
    b.record(0x00EC, (i == 0 ? head : std::string()) + shapes[i]);
    // The 18 counts the bytes after it in this part: three 16-bit values and 12 zeros. The object
    // number starts at 1, like the store entry the shape refers to.
    b.begin(0x005D).u16(0x0015).u16(18).u16(8).u16(uint16_t(i + 1)).u16(0x6011).zeros(12);
    b.u32(0).end();
  }
  b.eof();
  return b.str();
}

}  // namespace kelda::test::art
