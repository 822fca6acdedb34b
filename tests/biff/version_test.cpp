// The BIFF version of a stream, from its first record.
#include <gtest/gtest.h>

#include "kelda/biff/version.h"
#include "tests/support/record_builder.h"

namespace kelda::biff {
namespace {

using test::RecordBuilder;

TEST(VersionTest, DecidesFromTheFirstRecord) {
  struct Case {
    const char* name;
    std::string bytes;
    XlExcelVersion version;
  };
  // The BIFF5 rows show that the year alone does not choose between xlExcel50 and xlExcel95. With
  // build 0x0F00, years 0 and 1993 give xlExcel50 and 1994 gives xlExcel95, yet builds 2412, 3218
  // and 3321 give xlExcel50 in 1994 to 1996, while build 3320 next to the last gives xlExcel95.
  // The three-byte case passes its length because a NUL inside the literal would otherwise end the
  // string.
  const Case cases[] = {
      {"BIFF2 BOF", RecordBuilder().bofOld(0x0009, 0x0002, 0x0010).str(), xlExcel21},
      {"BIFF3 BOF", RecordBuilder().bofOld(0x0209, 0x0000, 0x0010).str(), xlExcel30},
      {"BIFF4 worksheet BOF", RecordBuilder().bofOld(0x0409, 0x0000, 0x0010).str(), xlExcel40},
      {"BIFF4 workbook BOF", RecordBuilder().bofOld(0x0409, 0x0400, 0x0100).str(), xlExcel40},
      {"BIFF5 of 1993", RecordBuilder().bof5(0x0005, 0x0F00, 1993).str(), xlExcel50},
      {"BIFF5 of year 0", RecordBuilder().bof5(0x0005, 0x0F00, 0).str(), xlExcel50},
      {"BIFF5 build 2412", RecordBuilder().bof5(0x0005, 2412, 1994).str(), xlExcel50},
      {"BIFF5 build 3218", RecordBuilder().bof5(0x0005, 3218, 1995).str(), xlExcel50},
      {"BIFF5 build 3321", RecordBuilder().bof5(0x0005, 3321, 1996).str(), xlExcel50},
      {"BIFF5 of 1994", RecordBuilder().bof5(0x0005, 0x0F00, 1994).str(), xlExcel95},
      {"BIFF5 build 3320", RecordBuilder().bof5(0x0005, 3320, 1996).str(), xlExcel95},
      {"BIFF8 BOF", RecordBuilder().bof8(0x0005).str(), xlExcel97},
      {"BIFF8 BOF header only", RecordBuilder().header(0x0809, 16).u16(0x0600).str(), xlExcel97},
      {"BOF of version 0x0400", RecordBuilder().header(0x0809, 8).u16(0x0400).u16(5).str(),
       xlExcelUnknown},
      {"empty stream", "", xlExcelUnknown},
      {"one byte", "\x09", xlExcel21},                             // missing bytes count as zero
      {"three bytes", std::string("\x09\x00\x04", 3), xlExcel21},  // missing bytes are zero
      {"LABEL first", RecordBuilder().record(0x0204, {0, 0}).str(), xlExcelUnknown},
      {"text file", "Hello, world", xlExcelUnknown},
      {"compound file signature", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", xlExcelUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(versionFromFirstBytes(c.bytes), c.version);
    // The two functions must agree: a reason is given exactly when the version is unknown, so a
    // caller may test either one.
    EXPECT_EQ(unknownVersionReason(c.bytes).empty(), c.version != xlExcelUnknown);
  }
}

TEST(VersionTest, ExplainsAnUnknownFirstRecord) {
  // Being short is a reason only once the version is unknown: the single byte 0x09 above still
  // counts as BIFF2, while "ab" matches no BOF.
  EXPECT_EQ(unknownVersionReason("ab"), "the stream is too short for a record header (2 bytes)");
  EXPECT_EQ(unknownVersionReason(RecordBuilder().record(0x00FC, {}).str()),
            "the first record 0x00FC is not a BOF (expected 0x0009, 0x0209, 0x0409 or 0x0809)");
  // The payload is little-endian, so the bytes 0x00, 0x07 read as version 0x0700.
  EXPECT_EQ(unknownVersionReason(RecordBuilder().record(0x0809, {0x00, 0x07}).str()),
            "the first record is a BOF of unknown version 0x0700 (expected 0x0500 or 0x0600)");
}

}  // namespace
}  // namespace kelda::biff
