// Byte-level checks of the globals and sheet records that matter, and Write itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/writer/xls_write.h"
#include "kelda/layout/column_format.h"
#include "kelda/layout/merged_cell.h"
#include "kelda/layout/row_format.h"
#include "tests/support/paths.h"
#include "tests/writer/written.h"

namespace kelda::test {
namespace {

TEST(GlobalsRecords, WriteAccessHoldsTheNameItsZeroAndSpaces) {
  struct Case {
    std::u16string name;
    size_t units;  // written
  } cases[] = {{u"abcdefghij", 10}, {std::u16string(54, u'x'), 54}, {std::u16string(60, u'y'), 54}};
  for (const auto& c : cases) {
    auto ctl = newBook();
    ctl->workbook().userName = c.name;
    std::string data = only(streamOf(*ctl), 0x005C);
    ASSERT_EQ(data.size(), 112u);
    EXPECT_EQ(u16At(data, 0), c.units);  // cch
    EXPECT_EQ(data[2], 1);               // UTF-16
    size_t end = 3 + 2 * c.units;
    if (end + 2 <= 112) {
      EXPECT_EQ(u16At(data, end), 0);  // the zero unit
      EXPECT_EQ(data.substr(end + 2), std::string(112 - end - 2, ' '));
    }
  }
}

TEST(GlobalsRecords, StylesAndWindowAreTheFixedBytes) {
  auto ctl = newBook({u"A", u"B"});
  std::string stream = streamOf(*ctl);
  auto styles = recordsOf(stream, 0x0293);
  ASSERT_EQ(styles.size(), 6u);
  const char* expected[6] = {"\x10\x80\x05\xFF", "\x00\x80\x00\xFF", "\x11\x80\x04\xFF",
                             "\x12\x80\x07\xFF", "\x13\x80\x03\xFF", "\x14\x80\x06\xFF"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(styles[size_t(i)].data, std::string(expected[i], 4)) << i;
  EXPECT_EQ(only(stream, 0x003D), bytes({
                                      0x00, 0x00,  // xWn
                                      0x00, 0x00,  // yWn
                                      0xB4, 0x2D,  // dxWn 585 pt
                                      0x5C, 0x21,  // dyWn 427 pt
                                      0x38, 0x00,  // scroll bars and tabs shown
                                      0x00, 0x00,  // itabCur
                                      0x00, 0x00,  // itabFirst
                                      0x01, 0x00,  // ctabSel
                                      0x58, 0x02,  // wTabRatio 600
                                  }));
  EXPECT_EQ(only(stream, 0x0092).size(), 226u);
  // FORMAT of a new workbook: its strings at 5-8, 23-26, 30-33, 41-44 and 55-58.
  EXPECT_EQ(recordsOf(stream, 0x041E).size(), 20u);
  EXPECT_EQ(recordsOf(stream, 0x00E0).size(), 21u);  // XF
  EXPECT_EQ(recordsOf(stream, 0x0031).size(), 6u);   // FONT, position 4 has none
}

// A FORMAT record for every string a cell format can point at, except at the ids every
// reader knows and where the workbook only assumes the string (a read file did not
// define it): the ids of the written records, by what the workbook holds.
TEST(GlobalsRecords, FormatRecordsForEveryDefinedStringReadersDoNotKnowById) {
  auto ids = [](CXLSReadWrite& book) {
    std::vector<uint16_t> out;
    for (const Rec& r : recordsOf(CXLSWrite(book).buildStream(), 0x041E))
      out.push_back(u16At(r.data, 0));
    return out;
  };
  struct Case {
    const char* what;
    bool read;  // the strings a read starts from, assumed; else a new workbook's, defined
    std::vector<std::pair<size_t, std::u16string>> defined;
    std::vector<uint16_t> written;
  } cases[] = {
      {"a new workbook", false, {}, {5,  6,  7,  8,  23, 24, 25, 26, 30, 31,
                                     32, 33, 41, 42, 43, 44, 55, 56, 57, 58}},
      {"a read file without FORMAT records", true, {}, {}},
      {"a read file's own strings",
       true,
       {{5, u"\"$\"#,##0"},
        {14, u"m/d/yy"},
        {15, u"0.0"},
        {27, u"0.000"},
        {36, u"0.0"},
        {42, u"x"},
        {50, u"ge.m.d"},
        {58, u"0.0000"},
        {164, u"0 \"kg\""},
        {200, u""}},
       {5, 15, 27, 36, 42, 50, 58, 164}},
  };
  for (const Case& c : cases) {
    auto ctl = newBook();
    CNumberFormats& formats = ctl->workbook().numberFormats;
    if (c.read) formats.loadAssumedDefaults();
    for (const auto& [id, text] : c.defined) formats.setById(id, text);
    EXPECT_EQ(ids(ctl->workbook()), c.written) << c.what;
  }
}

TEST(GlobalsRecords, FormatsNamingMissingFontsNameFontZero) {
  // A damaged file can leave cell formats naming fonts it does not hold, or hold no
  // FONT record at all: readers refuse XF records whose font is not there.
  auto ctl = newBook();
  ctl->workbook().cellFormats.at(19)->SetFontIndex(6);
  ctl->workbook().cellFormats.at(20)->SetFontIndex(99);
  auto xfs = recordsOf(streamOf(*ctl), 0x00E0);
  ASSERT_EQ(xfs.size(), 21u);
  EXPECT_EQ(u16At(xfs[19].data, 0), 6);  // a font the workbook holds is kept
  EXPECT_EQ(u16At(xfs[20].data, 0), 0);

  ctl->workbook().fonts.Clear();
  std::string stream = streamOf(*ctl);
  EXPECT_EQ(recordsOf(stream, 0x0031).size(), 1u);
  for (const auto& xf : recordsOf(stream, 0x00E0)) EXPECT_EQ(u16At(xf.data, 0), 0);
}

TEST(GlobalsRecords, ABoldFontSetsTheBoldBitBesideItsWeight) {
  auto ctl = newBook();
  ctl->workbook().fonts.at(1)->SetStyle(xlFontStyleBold | xlFontStyleItalic);
  auto fonts = recordsOf(streamOf(*ctl), 0x0031);
  ASSERT_GE(fonts.size(), 2u);
  EXPECT_EQ(u16At(fonts[0].data, 2), 0x0000);  // grbit of a plain font
  EXPECT_EQ(u16At(fonts[0].data, 6), 400);
  EXPECT_EQ(u16At(fonts[1].data, 2), 0x0003);  // bold bit and italic
  EXPECT_EQ(u16At(fonts[1].data, 6), 700);     // bls
}

TEST(GlobalsRecords, BoundSheetsCarryTheOffsetsOfTheirSheets) {
  auto ctl = newBook({u"One", u"Two", u"Three"});
  std::string stream = streamOf(*ctl);
  auto sheets = recordsOf(stream, 0x0085);
  auto bofs = recordsOf(stream, 0x0809);
  ASSERT_EQ(sheets.size(), 3u);
  ASSERT_EQ(bofs.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(u32At(sheets[i].data, 0), bofs[i + 1].offset);
  EXPECT_EQ(only(stream, 0x013D), bytes({0x01, 0x00, 0x02, 0x00, 0x03, 0x00}));  // TABID
}

// Each sheet's state goes to its BOUNDSHEET and comes back from it; the file opens on the
// selected sheet when it is visible, else on the first visible one, which WINDOW1 names as
// the active and (when sheets before it are hidden) the first tab, and whose WINDOW2 alone
// is marked selected.
TEST(GlobalsRecords, SheetStatesAndTheSheetTheFileOpensOn) {
  struct Case {
    std::vector<int32_t> visible;
    int32_t selected;
    std::vector<uint8_t> states;  // BOUNDSHEET's state byte, by sheet
    uint16_t active, firstTab;
  } cases[] = {
      {{xlSheetVisible, xlSheetVisible, xlSheetVisible}, 1, {0, 0, 0}, 1, 0},
      {{xlSheetHidden, xlSheetVisible, xlSheetVisible}, 0, {1, 0, 0}, 1, 1},
      {{xlSheetHidden, xlSheetVeryHidden, xlSheetVisible}, 0, {1, 2, 0}, 2, 2},
      {{xlSheetVisible, xlSheetHidden, xlSheetVisible}, 1, {0, 1, 0}, 0, 0},
      {{xlSheetVisible, xlSheetVisible, xlSheetHidden}, 7, {0, 0, 1}, 0, 0},  // out of range
      {{xlSheetHidden, xlSheetVisible, xlSheetVisible}, 2, {1, 0, 0}, 2, 1},
  };
  for (const Case& c : cases) {
    auto ctl = newBook({u"One", u"Two", u"Three"});
    for (size_t i = 0; i < 3; ++i) ctl->workbook().worksheets.at(i)->SetVisible(c.visible[i]);
    ctl->workbook().window.fields().selectedWorksheet = c.selected;
    std::string stream = streamOf(*ctl);
    auto sheets = recordsOf(stream, 0x0085);
    auto windows = recordsOf(stream, 0x023E);
    ASSERT_EQ(sheets.size(), 3u);
    ASSERT_EQ(windows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(uint8_t(sheets[i].data[4]), c.states[i]) << c.selected << " sheet " << i;
      EXPECT_EQ((u16At(windows[i].data, 0) & 0x0200) != 0, i == c.active) << c.selected << i;
    }
    std::string window = only(stream, 0x003D);
    EXPECT_EQ(u16At(window, 10), c.active) << c.selected;
    EXPECT_EQ(u16At(window, 12), c.firstTab) << c.selected;

    auto back = make<CKeldaCtrl>();
    ASSERT_TRUE(biff::CXLSRead(back->workbook()).readBytes(stream));
    ASSERT_EQ(back->workbook().worksheets.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(back->workbook().worksheets.at(i)->Visible(), c.visible[i]) << i;
  }
}

TEST(Worksheet, VisibleTakesExcelsThreeValuesOnly) {
  auto ctl = newBook();
  CWorksheet& sheet = *ctl->workbook().worksheets.at(0);
  EXPECT_EQ(sheet.Visible(), xlSheetVisible);
  for (int32_t value : {xlSheetVeryHidden, xlSheetHidden, xlSheetVisible}) {
    sheet.SetVisible(value);
    EXPECT_EQ(sheet.Visible(), value);
  }
  for (int32_t value : {1, -2, 3}) EXPECT_THROW(sheet.SetVisible(value), Error) << value;
  EXPECT_EQ(sheet.Visible(), xlSheetVisible);
}

TEST(SheetRecords, EmptySheetHasAnEmptyRangeAndProtectionKeepsTheVerifier) {
  auto ctl = newBook();
  ctl->Worksheets()->at(0)->SetSheetProtect(true, u"abcdefghij");
  std::string stream = streamOf(*ctl);
  EXPECT_EQ(only(stream, 0x0200, 1), std::string(14, '\0'));  // DIMENSIONS 0, 0, 0, 0
  EXPECT_EQ(only(stream, 0x0012, 1), bytes({0x01, 0x00}));    // PROTECT
  EXPECT_EQ(only(stream, 0x0013, 1), bytes({0xF1, 0xFE}));    // PASSWORD verifier
}

TEST(SheetRecords, PasswordVerifiers) {
  struct Case {
    std::u16string password;
    uint16_t verifier;
  } cases[] = {{u"", 0},
               {u"abc", 0xCC1A},
               {u"password", 0x83AF},
               {u"admin", 0xC724},
               {u"1111.2222.3333.1234", 0xB86B}};
  for (const auto& c : cases) EXPECT_EQ(sheetPasswordVerifier(c.password), c.verifier);
}

TEST(SheetRecords, MergedRangesArePackedBy1023) {
  struct Case {
    size_t ranges;
    std::vector<size_t> counts;
  } cases[] = {{1024, {1023, 1}}, {2046, {1023, 1023, 0}}};
  for (const auto& c : cases) {
    auto ctl = newBook();
    auto& merged = ctl->Worksheets()->at(0)->mergedCells();
    for (size_t i = 0; i < c.ranges; ++i) {
      auto m = make<CMergedCell>();
      m->fields().firstRow = m->fields().lastRow = int32_t(i);
      m->fields().lastCol = 300;  // 8-bit columns: 44
      merged.append(m);
    }
    auto recs = recordsOf(streamOf(*ctl), 0x00E5);
    ASSERT_EQ(recs.size(), c.counts.size());
    for (size_t i = 0; i < recs.size(); ++i) {
      EXPECT_EQ(u16At(recs[i].data, 0), c.counts[i]);
      EXPECT_EQ(recs[i].data.size(), 2 + 8 * c.counts[i]);
    }
    EXPECT_EQ(u16At(recs[0].data, 2 + 6), 44);  // colLast of the first range
  }
}

// Past the 16 bits of one record's count, every range is still written.
TEST(SheetRecords, MoreThan65535MergedRangesAreAllWritten) {
  auto ctl = newBook();
  auto& merged = ctl->Worksheets()->at(0)->mergedCells();
  const size_t ranges = 70000;
  for (size_t i = 0; i < ranges; ++i) {
    auto m = make<CMergedCell>();
    m->fields().firstRow = m->fields().lastRow = int32_t(i % 65536);
    m->fields().firstCol = int32_t(i / 65536) * 2;
    m->fields().lastCol = m->fields().firstCol + 1;
    merged.append(m);
  }
  size_t written = 0;
  for (const auto& rec : recordsOf(streamOf(*ctl), 0x00E5)) written += u16At(rec.data, 0);
  EXPECT_EQ(written, ranges);
}

TEST(SheetRecords, SetupFlags) {
  struct Case {
    const char* name;
    void (*change)(CPageSetup::Fields&);
    uint16_t flags;
  } cases[] = {
      {"defaults: portrait, no comments, errors blank", [](CPageSetup::Fields&) {}, 0x0602},
      {"landscape", [](CPageSetup::Fields& p) { p.printOrientation = xlLandscape; }, 0x0600},
      {"over then down", [](CPageSetup::Fields& p) { p.printOrder = 1; }, 0x0603},
      {"black and white, draft",
       [](CPageSetup::Fields& p) { p.blackAndWhite = p.draftQuality = true; }, 0x061A},
      {"own first page number", [](CPageSetup::Fields& p) { p.autoPageNumber = false; }, 0x0682},
      {"comments as displayed", [](CPageSetup::Fields& p) { p.printComments = 1; }, 0x0402},
      {"errors as #N/A", [](CPageSetup::Fields& p) { p.printErrors = 3; }, 0x0E02},
  };
  for (const auto& c : cases) {
    auto ctl = newBook();
    c.change(ctl->Worksheets()->at(0)->pageSetup().fields());
    std::string setup = only(streamOf(*ctl), 0x00A1, 1);
    ASSERT_EQ(setup.size(), 34u);
    EXPECT_EQ(u16At(setup, 10), c.flags) << c.name;
  }
}

TEST(SheetRecords, RowAndColumnFormatBits) {
  auto ctl = newBook();
  CWorksheet& sheet = *ctl->Worksheets()->at(0);
  sheet.SetStandardRowHeight(14.25);
  auto atDefault = make<CRowFormat>();
  atDefault->fields().row = 3;
  atDefault->fields().height = 14.25;
  atDefault->fields().cellFormatIndex = 17;
  sheet.rowFormats().append(atDefault);
  auto tall = make<CRowFormat>();
  tall->fields().row = 4;
  tall->fields().height = 20;
  tall->fields().hidden = true;
  tall->fields().outlineLevels = 3;
  tall->fields().collapsedOutline = true;
  sheet.rowFormats().append(tall);
  auto column = make<CColumnFormat>();
  column->fields().firstCol = 2;
  column->fields().lastCol = 5;
  column->fields().width = 12.5;
  column->fields().cellFormatIndex = 16;
  column->fields().hidden = true;
  column->fields().outlineLevels = 2;
  column->fields().collapsedOutline = true;
  sheet.columnFormats().append(column);
  std::string stream = streamOf(*ctl);
  auto rows = recordsOf(stream, 0x0208);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].data, bytes({
                              0x03, 0x00,              // row 3
                              0x00, 0x00, 0x00, 0x01,  // columns 0 to 256 (one past 255)
                              0x1D, 0x81,              // 285 twips, at the default height
                              0x00, 0x00, 0x00, 0x00,  // reserved
                              0x00, 0x01,              // flags: the byte 0x01
                              0x11, 0x00,              // cell format 17
                          }));
  EXPECT_EQ(rows[1].data, bytes({
                              0x04, 0x00, 0x00, 0x00, 0x00, 0x01,  // row 4, columns 0 to 256
                              0x90, 0x01,                          // 400 twips
                              0x00, 0x00, 0x00, 0x00,              // reserved
                              0x73, 0x01,  // level 3, collapsed, hidden, own height; 0x01
                              0x00, 0x00,  // cell format 0
                          }));
  EXPECT_EQ(only(stream, 0x007D, 1), bytes({
                                         0x02, 0x00, 0x05, 0x00,  // columns 2 to 5
                                         0x80, 0x0C,              // 12.5 characters in 1/256
                                         0x10, 0x00,              // cell format 16
                                         0x01, 0x12,              // hidden, level 2, collapsed
                                         0x04, 0x00,              // the value 4
                                     }));
}

TEST(Write, FollowsTheFileNameRulesAndLeavesTheOldFileOnFailure) {
  auto dir = scratchDir("WriteRules");
  auto ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  EXPECT_FALSE(ctl->Write(automation::Variant::missing()));
  EXPECT_FALSE(ctl->Write(automation::Variant::fromString(u"   ")));
  auto path = dir / "out.xls";
  EXPECT_TRUE(ctl->Write(automation::Variant::fromString(u"  " + fromUtf8(path.string()) + u" ")));
  EXPECT_EQ(ctl->FileName(), fromUtf8(path.string()));
  ASSERT_EQ(ctl->Worksheets()->size(), 1u);
  EXPECT_EQ(ctl->Worksheets()->at(0)->Name(), u"Sheet1");
  EXPECT_EQ(ctl->FileFormat(), 7);
  auto before = std::filesystem::file_size(path);

  ctl->Worksheets()->at(0)->SetName(std::u16string(256, u'n'));
  try {
    ctl->write(fromUtf8(path.string()));
    ADD_FAILURE() << "a 256-character sheet name was written";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), E_INVALIDARG);
    EXPECT_NE(std::string(e.what()).find("worksheet name"), std::string::npos) << e.what();
  }
  EXPECT_EQ(std::filesystem::file_size(path), before);
  EXPECT_FALSE(ctl->write(fromUtf8((dir / "no such folder" / "x.xls").string())));
}

}  // namespace
}  // namespace kelda::test
