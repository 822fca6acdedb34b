/*
 * Writes the globals first, with one name record per sheet, then for each sheet a 0x008F header
 * and its complete substream. sheetStream() builds a sheet into its own RecordBuilder, because the
 * header in front has to state the length of what follows. One EOF closes each sheet and another
 * the whole stream.
 */
#include "tests/support/bundled_workbook.h"

#include <string_view>

namespace kelda::test {

namespace {

// Appends to the record the caller has begun and leaves it open for end(). Length and characters
// are one byte each, so it suits up to 255 Latin-1 characters.
RecordBuilder& text8(RecordBuilder& b, std::u16string_view text) {
  b.u8(uint8_t(text.size()));
  for (char16_t c : text) b.u8(uint8_t(c));
  return b;
}

RecordBuilder sheetStream(const BundledSheet& s) {
  RecordBuilder b;
  b.bofOld(0x0409, 0x0400, 0x0010);
  b.begin(0x0092).u16(1).u32(s.paletteFirst).end();
  for (const auto& font : s.fonts) text8(b.begin(0x0231).u16(200).u16(0).u16(0x7FFF), font).end();
  for (const auto& format : s.formats) text8(b.begin(0x041E).u16(0), format).end();
  for (const auto& xf : s.xfs)
    b.begin(0x0443).u8(xf.font).u8(xf.format).u16(xf.type).u8(0).u8(0).u16(0).u32(0).end();
  b.begin(0x0293).u16(1).u8(5).bytes("Money").end();  // every sheet repeats the styles
  b.begin(0x007D).u16(0).u16(0).u16(10 * 256).u16(s.columnXf).u16(0).u16(0).end();
  b.begin(0x0208).u16(10).u16(0).u16(1).u16(300).u16(0).u16(0).u16(0x80).u16(s.rowXf).end();
  for (const auto& c : s.cells) b.begin(0x0203).u16(c.row).u16(c.col).u16(c.xf).f64(1).end();
  b.eof();
  return b;
}

}  // namespace

RecordBuilder bundledWorkbook(const std::vector<BundledSheet>& sheets) {
  RecordBuilder b;
  b.bofOld(0x0409, 0x0400, 0x0100);
  for (const auto& s : sheets)
    b.begin(0x0085).u8(uint8_t(std::string(s.name).size())).bytes(s.name).end();
  // The globals' own window record for the sheets, which the sheets repeat.
  b.begin(0x023E).zeros(10).end();
  for (const auto& s : sheets) {
    RecordBuilder body = sheetStream(s);
    // The size covers the substream from its BOF through its EOF, without this header.
    b.begin(0x008F)
        .u32(uint32_t(body.size()))
        .u8(uint8_t(std::string(s.name).size()))
        .bytes(s.name)
        .end();
    b.bytes(body.str());
  }
  b.eof();
  return b;
}

}  // namespace kelda::test
