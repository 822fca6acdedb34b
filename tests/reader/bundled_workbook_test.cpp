// BIFF4 workbooks: sheets nested in the globals, each with its own fonts, number formats and
// cell formats, merged into the workbook's tables. Built with RecordBuilder; the Excel 4.0
// workbook of the corpus is compared with what xlrd reads of it in the corpus tests.
#include <gtest/gtest.h>

#include <string>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "kelda/layout/column_format.h"
#include "kelda/layout/row_format.h"
#include "tests/support/bundled_workbook.h"

namespace kelda::test {
namespace {

// Two sheets with different tables: the second holds the first's fonts and formats in another
// order, two new cell formats (one on a font past the missing index 4) and the first's two.
const BundledSheet kFirst{"First",
                          {u"Arial", u"Courier"},
                          {u"General", u"0.00"},
                          {{0, 0, 0x04}, {1, 1, 0}},
                          {{0, 0, 1}},
                          1,
                          0};
const BundledSheet kSecond{"Second",
                           {u"Times", u"Courier", u"Arial", u"Arial", u"Verdana"},
                           {u"0%", u"0.00", u"General"},
                           {{2, 2, 0x04}, {1, 1, 0}, {0, 0, 0}, {5, 1, 0}},
                           {{0, 0, 2}, {1, 0, 1}, {2, 0, 3}, {3, 0, 0}},
                           2,
                           3};

struct Reading {
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  biff::ReadResult result;
  CXLSReadWrite& book() { return ctl->workbook(); }
  explicit Reading(const RecordBuilder& stream) {
    book().fileName = u"/x/book.xlw";
    result = biff::CXLSRead(book()).readBytes(stream.str());
  }
  CWorksheet& sheet(size_t i) { return *book().worksheets.at(i); }
  uint16_t xfAt(size_t sheetIndex, int row, int col) {
    CellFields f;
    EXPECT_TRUE(sheet(sheetIndex).cells().store().get(row, col, f)) << row << "," << col;
    return f.formatIndex;
  }
  // The font name and number format of a cell format, as the workbook holds them.
  std::u16string fontOf(size_t xf) {
    return book().fonts.at(size_t(book().cellFormats.at(xf)->FontIndex()))->Name();
  }
  std::u16string formatOf(size_t xf) {
    return std::u16string(
        book().numberFormats.at(size_t(book().cellFormats.at(xf)->NumberFormatIndex())));
  }
};

TEST(BundledWorkbook, EachSheetsFormattingIsMergedIntoTheWorkbooksTables) {
  Reading r(bundledWorkbook({kFirst, kSecond}));
  ASSERT_TRUE(r.result) << r.result.message;
  ASSERT_EQ(r.book().worksheets.size(), 2u);
  EXPECT_EQ(r.sheet(0).Name(), u"First");
  EXPECT_EQ(r.sheet(1).Name(), u"Second");
  EXPECT_TRUE(r.result.diagnostics.empty());

  // Equal cell formats are shared: the second sheet adds two of its four.
  EXPECT_EQ(r.book().cellFormats.size(), 4u);
  EXPECT_EQ(r.book().numberFormats.size(), 3u);
  EXPECT_EQ(r.book().styles.size(), 11u);  // the user style once

  struct Case {
    size_t sheet;
    int row, col;
    const char16_t* font;
    const char16_t* format;
  } cases[] = {
      {0, 0, 0, u"Courier", u"0.00"},  {1, 0, 0, u"Times", u"0%"},
      {1, 1, 0, u"Courier", u"0.00"},  {1, 2, 0, u"Verdana", u"0.00"},
      {1, 3, 0, u"Arial", u"General"},
  };
  for (const auto& c : cases) {
    const uint16_t xf = r.xfAt(c.sheet, c.row, c.col);
    ASSERT_LT(xf, r.book().cellFormats.size()) << c.sheet << ":" << c.row;
    EXPECT_EQ(r.fontOf(xf), c.font) << c.sheet << ":" << c.row;
    EXPECT_EQ(r.formatOf(xf), c.format) << c.sheet << ":" << c.row;
  }
  EXPECT_EQ(r.xfAt(1, 1, 0), r.xfAt(0, 0, 0));  // the shared one
  EXPECT_EQ(r.xfAt(1, 3, 0), 0);                // shares the first sheet's style format

  // Column and row formats name the workbook's cell formats too.
  EXPECT_EQ(r.sheet(0).columnFormats().at(0)->CellFormatIndex(), r.xfAt(0, 0, 0));
  EXPECT_EQ(r.sheet(1).columnFormats().at(0)->CellFormatIndex(), r.xfAt(1, 0, 0));
  EXPECT_EQ(r.sheet(1).rowFormats().at(0)->CellFormatIndex(), r.xfAt(1, 2, 0));
}

TEST(BundledWorkbook, ASheetWithAnotherPaletteIsSaidSo) {
  BundledSheet a{"A", {u"Arial"}, {u"General"}, {{0, 0, 0}}, {{0, 0, 0}}};
  BundledSheet b = a;
  b.name = "B";
  b.paletteFirst = 0x0000FF00;
  Reading r(bundledWorkbook({a, b}));
  ASSERT_TRUE(r.result) << r.result.message;
  ASSERT_EQ(r.result.diagnostics.items().size(), 1u);
  EXPECT_NE(r.result.diagnostics.items()[0].sentence().find("palette differs"), std::string::npos)
      << r.result.diagnostics.items()[0].sentence();
  EXPECT_EQ(r.book().cellFormats.size(), 1u);
}

}  // namespace
}  // namespace kelda::test
