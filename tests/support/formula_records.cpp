/*
 * Writes BIFF8 records through RecordBuilder. formulaRecord needs a builder with no record open
 * and leaves it closed again, while linkedGlobals returns one that stands just after the first
 * sheet's BOF, so the caller goes on with that sheet's cells and ends it with eof().
 */
#include "tests/support/formula_records.h"

namespace kelda::test {

void formulaRecord(RecordBuilder& b, uint16_t row, uint16_t col, double value,
                   std::string_view tokens, uint16_t flags) {
  b.begin(0x0006).u16(row).u16(col).u16(15).f64(value).u16(flags).u32(0);
  b.u16(uint16_t(tokens.size())).bytes(tokens).end();
}

RecordBuilder linkedGlobals() {
  RecordBuilder b;
  b.bof8(0x0005);
  b.begin(0x0085).u32(0).u8(0).u8(0).string8(u"Data", true).end();
  b.begin(0x0085).u32(0).u8(0).u8(0).string8(u"My Sheet", true).end();
  b.begin(0x01AE).u16(2).u16(0x0401).end();
  b.begin(0x01AE).u16(1).u16(0x3A01).end();
  b.begin(0x0023).u16(0).u16(0).u16(0).u8(7).chars(u"BIN2DEC", true).u16(2).u8(0x1C).u8(0x17).end();
  b.begin(0x01AE)
      .u16(1)
      .string16(
          u"\x01"
          u"Book.xls",
          true)
      .string16(u"S", true)
      .end();
  // Each of the four entries is a triple of SUPBOOK index, first sheet and last sheet: {0,0,0},
  // {0,1,1}, {1,0xFFFE,0xFFFE}, {2,0,0}.
  b.begin(0x0017).u16(4);
  for (uint16_t xti : {0, 0, 0, 0, 1, 1, 1, 0xFFFE, 0xFFFE, 2, 0, 0}) b.u16(xti);
  b.end();
  b.begin(0x0018).u16(0).u8(0).u8(3).u16(7).u16(0).u16(0).u32(0).chars(u"Tax", true);
  b.bytes({0x3A, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}).end();  // 'My Sheet'!$A$1
  b.begin(0x0018).u16(1).u8(0).u8(5).u16(7).u16(0).u16(1).u32(0).chars(u"Local", true);
  b.bytes({0x3A, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}).end();  // Data!$B$1
  b.eof();
  b.bof8(0x0010);
  return b;
}

}  // namespace kelda::test
