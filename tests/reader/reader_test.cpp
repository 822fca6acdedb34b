// The read driver and the cell handlers on small streams built in the tests.
#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "kelda/layout/column_format.h"
#include "kelda/layout/merged_cell.h"
#include "kelda/layout/row_format.h"
#include "tests/reader/biff_bytes.h"

namespace kelda::test {
namespace {

using biff::ReadOutcome;

// The whole read runs in the constructor, with the file name set first because a file without
// BOUNDSHEET records takes its sheet name from it. An Error from the read leaves the constructor
// and fails the test.
struct Reading {
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  biff::ReadResult result;
  CXLSReadWrite& book() { return ctl->workbook(); }
  explicit Reading(const std::string& stream, std::u16string fileName = {}) {
    book().fileName = std::move(fileName);
    biff::CXLSRead reader(book());
    result = reader.readBytes(stream);
  }
  size_t sheets() { return book().worksheets.size(); }
  std::u16string name(size_t i) { return book().worksheets.at(i)->Name(); }
  CellFields at(size_t sheet, int row, int col) {
    CellFields f;
    EXPECT_TRUE(book().worksheets.at(sheet)->cells().store().get(row, col, f)) << row << "," << col;
    return f;
  }
  bool has(size_t sheet, int row, int col) {
    return book().worksheets.at(sheet)->cells().store().contains(row, col);
  }
  // A text cell holds an index into the workbook's shared strings in ulVal, so this is for cells
  // of a string type.
  std::u16string text(const CellFields& f) {
    return std::u16string(book().worksheets.sharedStrings().Get(f.value.get().ulVal));
  }
};

// ---- version and substreams ----

TEST(ReadDriver, VersionComesFromTheFirstBof) {
  // fileFormat runs from 1 for BIFF2 to 6 for BIFF8, with 0 for unrecognised. BIFF5 and BIFF7
  // share a BOF layout, so build and year tell them apart: build 3218 of 1995 still gives 4, build
  // 3500 gives 5.
  struct Case {
    const char* what;
    std::string first;
    int version;
  } cases[] = {
      {"BIFF2", bofOld(0x0009), 1},
      {"BIFF3", bofOld(0x0209), 2},
      {"BIFF4", bofOld(0x0409), 3},
      {"BIFF5 built in 1993", bof5(0x0005, 1000, 1993), 4},
      {"BIFF5 build 3218", bof5(0x0005, 3218, 1995), 4},
      {"BIFF7", bof5(0x0005, 3500, 1995), 5},
      {"BIFF8", bof8(0x0005), 6},
      {"unknown BOF version", rec(0x0809, u16(0x0400) + u16(5)), 0},
      {"not a BOF", rec(0x0203, zeros(14)), 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    Reading r(c.first);
    EXPECT_EQ(r.book().fileFormat, c.version) << c.what;
    EXPECT_EQ(r.result.outcome == ReadOutcome::UnrecognisedBof, c.version == 0) << c.what;
  }
}

TEST(ReadDriver, SheetsAreNamedInOrderAndTheReadStopsAtTheLastSheet) {
  std::string s = book8({{"One", ""}, {"Two", ""}, {"Three", rec(0x0203, cell(0, 0) + f64(1))}});
  // Three BOUNDSHEETs announce three sheets, so this substream has no name. Its cell would turn up
  // in a sheet if the read went on.
  s += bof8(0x0010) + rec(0x0203, cell(5, 5) + f64(2)) + eof();  // after the last sheet
  Reading r(s);
  ASSERT_TRUE(r.result);
  ASSERT_EQ(r.sheets(), 3u);
  EXPECT_EQ(r.name(0), u"One");
  EXPECT_EQ(r.name(1), u"Two");
  EXPECT_EQ(r.name(2), u"Three");
  EXPECT_TRUE(r.has(2, 0, 0));
  EXPECT_FALSE(r.has(2, 5, 5));
}

TEST(ReadDriver, ChartSheetsAreEmptyWorksheetsAndEmbeddedChartsAreSkipped) {
  // The embedded chart has a BOF and EOF of its own inside the sheet. Taking its EOF for the
  // sheet's would lose the cell at 1,1 behind it.
  std::string embedded = bof8(0x0020) + rec(0x0203, cell(9, 9) + f64(9)) + eof();
  // The 2 marks a chart sheet. It keeps its place although its cells are dropped; otherwise the
  // third substream would not land at index 2.
  std::string s = bof8(0x0005) + boundSheet8("Data") + boundSheet8("Chart", 2) +
                  boundSheet8("More") + eof() + bof8(0x0010) + embedded +
                  rec(0x0203, cell(1, 1) + f64(1)) + eof() +         //
                  bof8(0x0020) + rec(0x0203, cell(0, 0) + f64(7)) +  // the series cache
                  rec(0x0204, cell(1, 0) + u16(1) + "x") + eof() +   //
                  bof8(0x0010) + rec(0x0203, cell(2, 2) + f64(2)) + eof();
  Reading r(s);
  ASSERT_EQ(r.sheets(), 3u);
  EXPECT_EQ(r.name(1), u"Chart");
  EXPECT_TRUE(r.has(0, 1, 1));
  EXPECT_FALSE(r.has(0, 9, 9));
  EXPECT_EQ(r.book().worksheets.at(1)->cells().store().cellCount(), 0u);
  EXPECT_TRUE(r.has(2, 2, 2));
}

// BOUNDSHEET's state byte: its low two bits, in BIFF5 and BIFF8; BIFF4's has none.
TEST(ReadDriver, SheetsAreVisibleHiddenOrVeryHiddenAsBoundSheetSays) {
  auto biff5Sheet = [](std::string_view name, uint8_t state) {
    return rec(0x0085, u32(0) + u8(state) + u8(0) + u8(uint8_t(name.size())) + std::string(name));
  };
  // Sheet D tests the mask twice. In BIFF8 its state 0x03 matches no known state and falls back to
  // visible; in BIFF5 0x04 & 3 = 0, which is visible too.
  std::string biff8 = bof8(0x0005) + boundSheet8("A", 0, 0) + boundSheet8("B", 0, 1) +
                      boundSheet8("C", 0, 2) + boundSheet8("D", 0, 0x03) + eof();
  std::string biff5 = bof5(0x0005, 3500, 1995) + biff5Sheet("A", 0) + biff5Sheet("B", 1) +
                      biff5Sheet("C", 2) + biff5Sheet("D", 0x04) + eof();
  for (int i = 0; i < 4; ++i) {
    biff8 += bof8(0x0010) + eof();
    biff5 += bof5(0x0010, 3500, 1995) + eof();
  }
  for (const std::string& stream : {biff8, biff5}) {
    Reading r(stream);
    ASSERT_EQ(r.sheets(), 4u);
    const int32_t expected[] = {xlSheetVisible, xlSheetHidden, xlSheetVeryHidden, xlSheetVisible};
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(r.book().worksheets.at(i)->Visible(), expected[i]) << r.book().fileFormat << i;
  }
}

TEST(ReadDriver, SingleSheetFilesAreNamedAfterTheFile) {
  // The folder and the last extension are cut off, and a forbidden character becomes one
  // underscore. The name with the emoji has 32 UTF-16 units; a cut at 31 would leave half a
  // surrogate pair, so the whole pair goes and 30 units remain.
  struct Case {
    std::u16string path, name;
  } cases[] = {
      {u"C:\\data\\q1.xls", u"q1"},
      {u"C:\\data\\report", u"report"},
      {u"/tmp/a.b.xls", u"a.b"},
      // A name a workbook may hold: none of [ ] : ? * / \, at most 31 characters, never empty.
      {u"/tmp/[draft]: what? *all*.xls", u"_draft__ what_ _all_"},
      {u"/tmp/a quarterly report of every branch office.xls", u"a quarterly report of every bra"},
      {u"/tmp/.xls", u"Sheet1"},
      {u"", u"Sheet1"},
      {u"/tmp/" + std::u16string(30, u'x') + u"\U0001F600.xls", std::u16string(30, u'x')},
  };
  for (const auto& c : cases) {
    Reading r(bofOld(0x0409) + eof(), c.path);
    ASSERT_EQ(r.sheets(), 1u);
    EXPECT_EQ(r.name(0), c.name);
  }
}

TEST(ReadDriver, Biff4WorkbookNamesItsSheetsFromBoundSheet) {
  // BIFF4 workbooks nest their sheets inside the workbook's BOF and EOF, with a 0x008F record
  // before each. Its name is empty here, so S1 and S2 must come from BOUNDSHEET.
  auto sheet = [](std::string body) {
    return rec(0x008F, u32(0) + u8(0)) + bofOld(0x0409) + body + eof();
  };
  std::string s = bofOld(0x0409, 0x0100) + rec(0x0085, u8(2) + "S1") + rec(0x0085, u8(2) + "S2") +
                  sheet(rec(0x0203, cell(0, 0) + f64(1))) +
                  sheet(rec(0x0203, cell(1, 1) + f64(2))) + eof();
  Reading r(s, u"/x/book.xlw");
  ASSERT_EQ(r.sheets(), 2u);
  EXPECT_EQ(r.name(0), u"S1");
  EXPECT_EQ(r.name(1), u"S2");
  EXPECT_TRUE(r.has(1, 1, 1));
}

TEST(ReadDriver, EncryptedWorkbookEndsAtFilePass) {
  // BOUNDSHEET follows FILEPASS in plain form, so a read that went on would find sheet S. The
  // version is already set from the BOF.
  Reading r(bof8(0x0005) + rec(0x002F, zeros(6)) + boundSheet8("S") + eof() + bof8(0x0010) + eof());
  EXPECT_EQ(r.result.outcome, ReadOutcome::NeedsPassword);
  EXPECT_EQ(r.book().fileFormat, 6);
  EXPECT_EQ(r.sheets(), 0u);
}

TEST(ReadDriver, GlobalsWithoutSheetsEndAtTheirEof) {
  Reading r(bof8(0x0005) + eof() + bof8(0x0010) + eof());
  EXPECT_TRUE(r.result);
  EXPECT_EQ(r.sheets(), 0u);
}

TEST(ReadDriver, ErrorsNameTheRecordAndItsOffset) {
  // A BIFF8 BOF has 4 bytes of header and 16 of data, so the next record starts at offset 20. In
  // the second case a BOF arrives while the globals are still open; after an EOF the read would
  // have ended without an error, as in the test above.
  struct Case {
    const char* what;
    std::string stream;
    std::string message;
  } cases[] = {
      {"cell in the globals", bof8(0x0005) + rec(0x0203, cell(0, 0) + f64(1)),
       "record 0x0203 at offset 20"},
      {"sheet without a name", bof8(0x0005) + bof8(0x0010), "record 0x0809 at offset 20"},
  };
  for (const auto& c : cases) {
    auto ctl = make<CKeldaCtrl>();
    biff::CXLSRead reader(ctl->workbook());
    try {
      reader.readBytes(c.stream);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), E_INVALIDARG) << c.what;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

TEST(ReadDriver, MalformedRecordsAreSkippedNotTrusted) {
  std::string tooLong = u16(0x0203) + u16(9000) + zeros(9000);      // beyond 8224
  std::string tooShort = rec(0x0203, cell(3, 3));                   // no value
  // States 14 bytes and holds 8. Even a 4-byte EOF behind it leaves the record short.
  std::string cut = u16(0x0203) + u16(14) + cell(4, 4) + zeros(2);  // stream ends inside
  // The good cell comes after two bad records, so it is found only if the reader skips them by
  // their stated lengths and stays on a record boundary.
  Reading r(book8({{"S", tooLong + tooShort + rec(0x0203, cell(1, 1) + f64(1)) + cut}}));
  EXPECT_TRUE(r.has(0, 1, 1));
  EXPECT_FALSE(r.has(0, 3, 3));
  EXPECT_FALSE(r.has(0, 4, 4));
}

TEST(ReadDriver, DvalPassesOverItsDvRecordsOnly) {
  std::string dv = rec(0x01BE, zeros(20));
  // DVAL announces five DV records but two follow. Skipping by count alone would swallow the
  // NUMBER, so the skip must also look at the record type.
  std::string body = rec(0x01B2, zeros(14) + u32(5)) + dv + dv + rec(0x0203, cell(2, 0) + f64(4));
  Reading r(book8({{"S", body}}));
  EXPECT_TRUE(r.has(0, 2, 0));
}

TEST(ReadDriver, WorkbookSettings) {
  // Two settings are stored inverted: 0 in 0x000E turns precisionAsDisplayed on, and 1 in 0x00DA
  // turns saveLinkValues off. The calculation mode stays unsigned, 65535 and not -1, and the
  // padding of the user name is trimmed.
  std::string globals = rec(0x000D, u16(0xFFFF)) + rec(0x000E, u16(0)) + rec(0x000C, u16(7)) +
                        rec(0x0010, f64(0.5)) + rec(0x0022, u16(1)) + rec(0x00DA, u16(1)) +
                        rec(0x005C, u16(3) + u8(0) + "Ann" + std::string(20, ' '));
  Reading r(book8({}, globals), u"/x/y.xls");
  EXPECT_EQ(r.book().calculation, 65535);
  EXPECT_TRUE(r.book().precisionAsDisplayed);
  EXPECT_EQ(r.book().maxIterations, 7);
  EXPECT_EQ(r.book().maxChange, 0.5);
  EXPECT_TRUE(r.book().dateSystem1904);
  EXPECT_FALSE(r.book().saveLinkValues);
  EXPECT_EQ(r.book().userName, u"Ann");
  EXPECT_EQ(r.book().fileName, u"/x/y.xls");
}

// ---- cells ----

TEST(CellRecords, ValuesAndKinds) {
  // Bit 1 of an RK value means integer and bit 0 means divided by 100, so 1234 << 2 | 3 is 1234 /
  // 100 = 12.34. With bit 1 clear the upper 30 bits are the top of a double, so 0x3FF00000 is 1.0.
  auto rk = [](uint32_t v) { return rec(0x027E, cell(0, 0, 20) + u32(v)); };
  struct Case {
    const char* what;
    std::string record;
    uint8_t type;
    double number;  // for the numeric kinds
  } cases[] = {
      {"RK integer", rk(5 << 2 | 2), xlCellTypeFloat, 5.0},
      {"RK integer / 100", rk(1234 << 2 | 3), xlCellTypeFloat, 12.34},
      {"RK double", rk(0x3FF00000), xlCellTypeFloat, 1.0},
      {"NUMBER", rec(0x0203, cell(0, 0, 20) + f64(-2.5)), xlCellTypeFloat, -2.5},
      {"formula number", rec(0x0006, cell(0, 0, 20) + f64(3.5) + zeros(6)), xlCellTypeNumberFormula,
       3.5},
  };
  for (const auto& c : cases) {
    Reading r(book8({{"S", c.record}}));
    CellFields f = r.at(0, 0, 0);
    EXPECT_EQ(f.type, c.type) << c.what;
    EXPECT_EQ(f.formatIndex, 20) << c.what;
    EXPECT_DOUBLE_EQ(f.value.get().dblVal, c.number) << c.what;
  }
}

TEST(CellRecords, BooleansErrorsAndFormulaResults) {
  // A result that is not a number has its kind in byte 0, its value in byte 2 and 0xFFFF in the
  // last two of 8 bytes. As a double that is a NaN, so no ordinary number looks like it.
  auto result = [](uint8_t kind, uint8_t value) {
    return cell(0, 0) + u8(kind) + u8(0) + u8(value) + zeros(3) + u16(0xFFFF) + zeros(6);
  };
  // The last byte of BOOLERR tells an error code (1) from a boolean (0). A formula with an empty
  // text becomes a plain blank, not a formula type.
  struct Case {
    const char* what;
    std::string records;
    uint8_t type;
    uint8_t value;
  } cases[] = {
      {"BOOLERR error", rec(0x0205, cell(0, 0) + u8(0x07) + u8(1)), xlCellTypeError, 7},
      {"BOOLERR true", rec(0x0205, cell(0, 0) + u8(1) + u8(0)), xlCellTypeBoolean, 1},
      {"BOOLERR value 2 is false", rec(0x0205, cell(0, 0) + u8(2) + u8(0)), xlCellTypeBoolean, 0},
      {"formula boolean", rec(0x0006, result(1, 1)), xlCellTypeBooleanFormula, 1},
      {"formula error", rec(0x0006, result(2, 0x2A)), xlCellTypeErrorFormula, 0x2A},
      {"formula empty text", rec(0x0006, result(3, 0)), xlCellTypeBlank, 0},
  };
  for (const auto& c : cases) {
    Reading r(book8({{"S", c.records}}));
    CellFields f = r.at(0, 0, 0);
    EXPECT_EQ(f.type, c.type) << c.what;
    if (c.type != xlCellTypeBlank) {
      EXPECT_EQ(f.value.get().bVal, c.value) << c.what;
    }
  }
}

TEST(CellRecords, TextFormulaTakesItsStringRecord) {
  // Kind 0 with the 0xFFFF mark means a text that arrives in a later STRING record, so the reader
  // has to remember this cell until then.
  const std::string head = rec(0x0006, cell(0, 0) + zeros(6) + u16(0xFFFF) + zeros(6));
  const std::string string8 = rec(0x0207, u16(3) + u8(0) + "abc");
  const std::string next = rec(0x0203, cell(1, 0) + f64(8));
  struct Case {
    const char* what;
    std::string records;
    uint8_t type;
  } cases[] = {
      {"STRING follows", head + string8 + next, xlCellTypeStringFormula},
      {"SHRFMLA, then STRING", head + rec(0x04BC, zeros(10)) + string8 + next,
       xlCellTypeStringFormula},
      {"TABLE 0x0236, then STRING", head + rec(0x0236, zeros(16)) + string8 + next,
       xlCellTypeStringFormula},
      {"no STRING: blank, next record kept", head + next, xlCellTypeBlank},
      {"empty STRING", head + rec(0x0207, u16(0) + u8(0)) + next, xlCellTypeBlank},
  };
  for (const auto& c : cases) {
    Reading r(book8({{"S", c.records}}));
    CellFields f = r.at(0, 0, 0);
    EXPECT_EQ(f.type, c.type) << c.what;
    if (c.type == xlCellTypeStringFormula) {
      EXPECT_EQ(r.text(f), u"abc") << c.what;
    }
    // Where no STRING comes, this NUMBER is what ends the wait, and it must still be stored
    // itself.
    EXPECT_TRUE(r.has(0, 1, 0)) << c.what;
  }
}

TEST(CellRecords, MulRkAndMulBlankFillTheirColumns) {
  // The layout is row, first column, an XF and RK pair per column, last column. The RK values are
  // the integers 1, 2 and 3.
  std::string mulrk = rec(0x00BD, u16(10) + u16(2) + u16(21) + u32(1 << 2 | 2) + u16(22) +
                                      u32(2 << 2 | 2) + u16(23) + u32(3 << 2 | 2) + u16(4));
  std::string mulblank = rec(0x00BE, u16(11) + u16(254) + u16(30) + u16(31) + u16(32) + u16(256));
  Reading r(book8({{"S", mulrk + mulblank}}));
  for (int i = 0; i < 3; ++i) {
    CellFields f = r.at(0, 10, 2 + i);
    EXPECT_EQ(f.formatIndex, 21 + i);
    EXPECT_EQ(f.value.get().dblVal, 1.0 + i);
  }
  EXPECT_FALSE(r.has(0, 10, 5));
  EXPECT_EQ(r.at(0, 11, 255).type, xlCellTypeBlank);  // the column past 255 is not stored
  EXPECT_EQ(r.book().worksheets.at(0)->cells().store().cellCount(), 5u);
}

TEST(CellRecords, LabelsGoThroughTheSharedStrings) {
  // The s suffix keeps the zero bytes of the two-byte text; without it the literal would end at
  // the first one.
  std::string body = rec(0x0204, cell(0, 0) + u16(2) + u8(1) + "h\0i\0"s) +
                     rec(0x0204, cell(0, 1) + u16(2) + u8(0) + "hi") +
                     rec(0x00FD, cell(0, 2) + u32(77)) + rec(0x0203, cell(0, 3) + f64(1)) +
                     rec(0x0203, cell(0, 3) + f64(2));
  Reading r(book8({{"S", body}}));
  EXPECT_EQ(r.text(r.at(0, 0, 0)), u"hi");
  // Equal texts share one entry whatever their encoding in the record.
  EXPECT_EQ(r.at(0, 0, 1).value.get().ulVal, r.at(0, 0, 0).value.get().ulVal);
  EXPECT_EQ(r.at(0, 0, 2).value.get().ulVal, 77u);   // kept as read
  EXPECT_EQ(r.at(0, 0, 3).value.get().dblVal, 2.0);  // the later record wins
}

TEST(CellRecords, Biff2CellsAndTheirIxfe) {
  // The XF index of a BIFF2 cell has six bits in the first attribute byte. The largest value, 63,
  // refers to an IXFE record just before the cell for the real index.
  auto head2 = [](uint16_t row, uint16_t col, uint8_t xf) {
    return u16(row) + u16(col) + u8(xf) + u8(0) + u8(0);
  };
  // The IXFE value 70 serves one cell: the cell at 1,0 takes it, and the one at 1,1 keeps 63. The
  // STRING after the numeric formula must not change its 9.0.
  std::string body =
      rec(0x0002, head2(0, 0, 5) + u16(300)) + rec(0x0003, head2(0, 1, 6) + f64(1.5)) +
      rec(0x0004, head2(0, 2, 0) + u8(2) + "ok") + rec(0x0005, head2(0, 3, 0) + u8(0x17) + u8(1)) +
      rec(0x0044, u16(70)) + rec(0x0001, head2(1, 0, 63)) +  // IXFE right before
      rec(0x0001, head2(1, 1, 63)) +                         // no IXFE before
      rec(0x0006, head2(2, 0, 0) + f64(9) + zeros(3)) + rec(0x0207, u16(0));
  // One XF record: the cells' XF indexes count, not their attribute bytes.
  Reading r(bofOld(0x0009) + rec(0x0043, zeros(4)) + body + eof(), u"b2.xls");
  ASSERT_EQ(r.sheets(), 1u);
  EXPECT_EQ(r.at(0, 0, 0).type, xlCellTypeInteger);
  EXPECT_EQ(r.at(0, 0, 0).value.get().uiVal, 300);
  EXPECT_EQ(r.at(0, 0, 0).formatIndex, 5);
  EXPECT_EQ(r.at(0, 0, 1).value.get().dblVal, 1.5);
  EXPECT_EQ(r.text(r.at(0, 0, 2)), u"ok");
  EXPECT_EQ(r.at(0, 0, 3).type, xlCellTypeError);
  EXPECT_EQ(r.at(0, 0, 3).value.get().bVal, 0x17);
  EXPECT_EQ(r.at(0, 1, 0).formatIndex, 70);
  EXPECT_EQ(r.at(0, 1, 1).formatIndex, 63);
  EXPECT_EQ(r.at(0, 2, 0).type, xlCellTypeNumberFormula);
  EXPECT_EQ(r.at(0, 2, 0).value.get().dblVal, 9.0);
}

}  // namespace
}  // namespace kelda::test

namespace kelda::test {
namespace {

TEST(SheetRecords, SizesZoomRowsColumnsAndMergedRanges) {
  // DIMENSIONS holds the last row and column plus one. ROW describes row 7, and bit 0x0020 of its
  // flags means hidden. COLINFO runs to column 256, with the outline level in bits 8 to 10 of its
  // flags: 0x0201 gives level 2. A merged range is first row, last row, first column, last column.
  std::string body =
      rec(0x0200, u32(0) + u32(65536) + u16(0) + u16(256) + u16(0)) +
      rec(0x0225, u16(0) + u16(255)) + rec(0x0099, u16(2432)) + rec(0x00A0, u16(3) + u16(4)) +
      rec(0x00A0, u16(1) + u16(0)) +
      rec(0x0208, u16(7) + u16(0) + u16(0) + u16(300) + zeros(4) + u16(0x0021) + u16(20)) +
      rec(0x007D, u16(0) + u16(256) + u16(2560) + u16(15) + u16(0x0201) + u16(0)) +
      rec(0x00E5, u16(3) + u16(1) + u16(2) + u16(0) + u16(3) + u16(5) + u16(6) + u16(1) + u16(1));
  Reading r(book8({{"S", body}}));
  CWorksheet* s = r.book().worksheets.at(0);
  EXPECT_EQ(s->UsedLastRow(), 65535);
  EXPECT_EQ(s->UsedLastCol(), 255);
  EXPECT_EQ(s->StandardRowHeight(), 12.75);
  // Widths are in 1/256 of a character: 2432 / 256 = 9.5, which comes out as 10.
  EXPECT_EQ(s->StandardColWidth(), 10);
  EXPECT_EQ(s->Zoom(), 75);  // the denominator-0 record leaves it
  ASSERT_EQ(s->rowFormats().size(), 1u);
  // Index 0 is the first stored format, not row 0. The height is 300 twips / 20 = 15 points.
  EXPECT_EQ(s->rowFormats().at(0)->Height(), 15.0);
  EXPECT_TRUE(s->rowFormats().at(0)->Hidden());
  ASSERT_EQ(s->columnFormats().size(), 1u);
  // The 256 in the record is cut to the sheet's last column.
  EXPECT_EQ(s->columnFormats().at(0)->LastCol(), 255);
  EXPECT_EQ(s->columnFormats().at(0)->Width(), 10.0);
  EXPECT_EQ(s->columnFormats().at(0)->OutlineLevels(), 2);
  ASSERT_EQ(s->mergedCells().size(), 2u);  // the count claims three; the record holds two
  EXPECT_EQ(s->mergedCells().at(1)->FirstRow(), 5);
  EXPECT_EQ(s->mergedCells().at(1)->LastCol(), 1);
}

}  // namespace
}  // namespace kelda::test
