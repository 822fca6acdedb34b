// What the reader skips, mends or cuts short is said in the read's diagnostics, naming the
// record and where it lies; what ends a read is a FormatError carrying the same facts.
#include <gtest/gtest.h>

#include <functional>

#include "kelda/biff/format_error.h"
#include "tests/reader/sheet_fixture.h"

namespace kelda::test {
namespace {

// What the one diagnostic of a case must hold. The test compares the fields with the item's
// recordName, recordNumber, found and done, so the wording of the messages is pinned down too.
struct Expected {
  const char* name;
  uint16_t number;
  const char* found;
  const char* done;
};

// Each case puts one fault into an otherwise well-formed sheet and expects exactly one warning. A
// record that is both too long and cut off must therefore not be reported twice.
TEST(ReadDiagnostics, SkippedAndShortenedRecordsAreReported) {
  struct Case {
    const char* what;
    int version;
    // Adds the faulty records to the sheet; returns the offset of the one reported.
    std::function<size_t(RecordBuilder&)> build;
    bool endsTheStream;  // no EOF after it
    Expected expected;
  } cases[] = {
      {"too long for its version",
       6,
       [](RecordBuilder& b) {
         // The size before the record is added is the offset of its header, which is where the
         // diagnostic must point. Taken after the append, it would give the record's end.
         size_t at = b.str().size();
         // header() states a length of its own, apart from the bytes that follow. Here all 9000
         // bytes are present, so a reader that skips them lands on the EOF record.
         b.header(0x0203, 9000).zeros(9000);
         return at;
       },
       false,
       {"NUMBER", 0x0203, "declares 9000 bytes, at most 8224 allowed", "skipped"}},
      {"too long before BIFF8",
       5,
       [](RecordBuilder& b) {
         size_t at = b.str().size();
         // 3000 bytes would pass under the BIFF8 limit of 8224. The fault exists because version 5
         // allows 2080.
         b.header(0x0204, 3000).zeros(3000);
         return at;
       },
       false,
       {"LABEL", 0x0204, "declares 3000 bytes, at most 2080 allowed", "skipped"}},
      {"too long, and cut off by the end of the stream",
       6,
       [](RecordBuilder& b) {
         size_t at = b.str().size();
         // Two faults at once: 9000 bytes declared and 100 present. The length limit is the one
         // reported, and the missing bytes add no second warning.
         b.header(0x00E0, 9000).zeros(100);
         return at;
       },
       true,
       {"XF", 0x00E0, "declares 9000 bytes, at most 8224 allowed", "skipped"}},
      {"a cell shorter than its fields",
       6,
       [](RecordBuilder& b) {
         size_t at = b.str().size();
         // A whole LABELSST has row, column and format (2 bytes each) and a 4-byte string index,
         // 10 in all. These 4 bytes stop after the column.
         b.begin(0x00FD).u32(0).end();
         return at;
       },
       false,
       {"LABELSST", 0x00FD, "is 4 bytes, 10 expected", "cell skipped"}},
      {"a row shorter than its fields",
       6,
       [](RecordBuilder& b) {
         size_t at = b.str().size();
         b.begin(0x0208).zeros(4).end();
         return at;
       },
       false,
       {"ROW", 0x0208, "is 4 bytes, 16 expected", "record skipped"}},
      {"cut off by the end of the stream",
       6,
       [](RecordBuilder& b) {
         size_t at = b.str().size();
         // The 8 bytes present cover row, column, format and the first 2 bytes of the 8-byte
         // number.
         b.header(0x0203, 14).zeros(8);
         return at;
       },
       true,
       {"NUMBER", 0x0203, "declares 14 bytes, the stream ends after 8", "read as far as it goes"}},
      {"a formula's text that ends early",
       6,
       [](RecordBuilder& b) {
         // The 0xFFFF at the end of the 8-byte result, with 0 in its first byte, says that the
         // result is text held in the STRING record that follows. The offset is taken after this
         // record because the fault lies in the STRING.
         b.begin(0x0006).u16(0).u16(0).u16(15).u8(0).zeros(5).u16(0xFFFF).zeros(8).end();
         size_t at = b.str().size();
         b.begin(0x0207).u16(5).u8(0).bytes("ab").end();
         return at;
       },
       false,
       {"STRING", 0x0207, "holds 2 of 5 characters", "the formula's text is cut short"}},
      {"a comment's text that ends early",
       6,
       [](RecordBuilder& b) {
         // The first part's length of 18 covers the two 2-byte fields and 14 zeros after it. The
         // next part declares 22 bytes and has them, so the OBJ record itself is well formed.
         b.begin(0x005D).u16(0x0015).u16(18).u16(0x0019).u16(1).zeros(14);
         b.u16(0x000D).u16(22).zeros(22).end();
         b.begin(0x00EC).zeros(8).end();
         size_t at = b.str().size();
         // The TXO promises 500 characters, but the text comes in the CONTINUE record after it,
         // which holds 3. The warning names the TXO and its offset, not the CONTINUE.
         b.begin(0x01B6).zeros(10).u16(500).zeros(6).end();
         b.begin(0x003C).chars(u"cut", true).end();
         return at;
       },
       false,
       {"TXO", 0x01B6, "holds 3 of 500 characters", "the comment's text is cut short"}},
      {"a BIFF5 note's text that ends early",
       5,
       [](RecordBuilder& b) {
         size_t at = b.str().size();
         // The length field says 10 and 4 bytes follow. The message counts bytes here, not
         // characters.
         b.begin(0x001C).u16(1).u16(1).u16(10).bytes("abcd").end();
         return at;
       },
       false,
       {"NOTE", 0x001C, "holds 4 of 10 bytes of text", "the comment's text is cut short"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBuilder b = sheetStream(c.version);
    const size_t at = c.build(b);
    // Cases cut off by the end of the stream must stay last in it. An EOF record would supply
    // bytes for the missing part of the body.
    if (!c.endsTheStream) b.eof();
    SheetRead r(b);
    const Diagnostics& d = r.result.diagnostics;
    // This must stop the test on failure, as items()[0] needs an item to exist.
    ASSERT_EQ(d.total(), 1u);
    const Diagnostic& item = d.items()[0];
    EXPECT_EQ(item.severity, Severity::Warning);
    EXPECT_EQ(item.stream, "Workbook");
    EXPECT_EQ(item.recordName, c.expected.name);
    EXPECT_EQ(item.recordNumber, c.expected.number);
    EXPECT_EQ(item.offset, int64_t(at));
    EXPECT_EQ(item.found, c.expected.found);
    EXPECT_EQ(item.done, c.expected.done);
  }
}

TEST(ReadDiagnostics, AnSstThatEndsEarlyKeepsItsWholeStrings) {
  RecordBuilder b;
  b.bof8(0x0005);
  // "one" is whole. The second string declares 9 characters and has 2, so it is dropped instead of
  // being kept as "tw", and the third never starts. One string is left of the 3 declared.
  b.begin(0x00FC).u32(3).u32(3).string16(u"one", true).u16(9).u8(0).bytes("tw").end();
  b.eof();
  SheetRead r(b);
  EXPECT_EQ(r.book().worksheets.sharedStrings().size(), 1u);
  ASSERT_EQ(r.result.diagnostics.total(), 1u);
  const Diagnostic& item = r.result.diagnostics.items()[0];
  EXPECT_EQ(item.recordName, "SST");
  // The BOF record takes the first 20 bytes, so the SST starts at 20, which the sentence below
  // prints as 0x0014.
  EXPECT_EQ(item.offset, 20);
  EXPECT_EQ(item.sentence(),
            "record SST (0x00FC) at 0x0014 in Workbook: holds 1 whole strings, 3 declared: the "
            "strings after them are missing");
}

TEST(ReadDiagnostics, AWellFormedStreamHasNone) {
  RecordBuilder b = sheetStream(6);
  // The guard against false alarms: 2 + 2 + 2 + 8 bytes make the full 14 of a NUMBER record, and
  // an EOF closes the sheet.
  b.begin(0x0203).u16(0).u16(0).u16(15).f64(1).end().eof();
  SheetRead r(b);
  EXPECT_TRUE(r.result.diagnostics.empty());
}

// Each case adds its fault straight after the 20-byte BOF of the globals, hence offset 20
// throughout. In the second case no sheet name was given before the sheet's BOF, so the limit in
// the message is 0.
TEST(ReadDiagnostics, ErrorsThatEndAReadCarryKindRecordOffsetAndValues) {
  struct Case {
    const char* what;
    std::function<void(RecordBuilder&)> build;
    biff::FormatError::Kind kind;
    uint16_t record;
    uint64_t offset;
    const char* expected;
    const char* found;
    const char* message;
  } cases[] = {
      {"a cell in the globals", [](RecordBuilder& b) { b.begin(0x0203).zeros(14).end(); },
       biff::FormatError::Kind::OutsideSheet, 0x0203, 20, "a sheet's substream",
       "the workbook globals", "NUMBER record 0x0203 at offset 20: a sheet record outside a sheet"},
      {"a sheet without a name", [](RecordBuilder& b) { b.bof8(0x0010); },
       biff::FormatError::Kind::UnnamedSheet, 0x0809, 20,
       "at most 0 sheets (the names in the globals)", "sheet 1",
       "BOF record 0x0809 at offset 20: a sheet BOF without a sheet name"},
      {"a built-in style out of range",
       [](RecordBuilder& b) { b.begin(0x0293).u16(0x8000).u8(200).u8(0).end(); },
       biff::FormatError::Kind::OutOfRange, 0x0293, 20, "0 to 9", "built-in style number 200",
       "STYLE record 0x0293 at offset 20: built-in style number 200 is out of range (0 to 9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBuilder b;
    b.bof8(0x0005);
    c.build(b);
    b.eof();
    try {
      SheetRead r(b);
      // Without this a read that succeeds would pass the test, since the checks sit in the catch
      // block.
      ADD_FAILURE() << "no error";
    } catch (const biff::FormatError& e) {
      EXPECT_EQ(e.code(), E_INVALIDARG);
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(e.record(), c.record);
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_EQ(e.expected(), c.expected);
      EXPECT_EQ(e.found(), c.found);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace kelda::test
