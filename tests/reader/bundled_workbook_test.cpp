// BIFF4 workbooks: sheets nested in the globals, each with its own fonts, number formats and
// cell formats, merged into the workbook's tables. Built with RecordBuilder; the Excel 4.0
// workbook of the corpus is compared with what xlrd reads of it in the corpus tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "kelda/layout/column_format.h"
#include "kelda/layout/row_format.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

// What one sheet of the fixture holds.
struct Sheet {
  const char* name;
  std::vector<std::u16string> fonts;    // FONT records, in order (index 4 is skipped)
  std::vector<std::u16string> formats;  // FORMAT records, in order
  struct Xf {
    uint8_t font, format, type;  // type 0x04: a style XF
  };
  std::vector<Xf> xfs;
  struct Cell {
    uint16_t row, col, xf;
  };
  std::vector<Cell> cells;
  uint16_t columnXf = 0;  // of the COLINFO of column A
  uint16_t rowXf = 0;     // of the ROW of row 10
  uint32_t paletteFirst = 0;
};

RecordBuilder sheetStream(const Sheet& s) {
  RecordBuilder b;
  b.bofOld(0x0409, 0x0400, 0x0010);
  b.begin(0x0092).u16(1).u32(s.paletteFirst).end();
  for (const auto& font : s.fonts) {
    b.begin(0x0231).u16(200).u16(0).u16(0x7FFF).u8(uint8_t(font.size()));
    for (char16_t c : font) b.u8(uint8_t(c));
    b.end();
  }
  for (const auto& format : s.formats) {
    b.begin(0x041E).u16(0).u8(uint8_t(format.size()));
    for (char16_t c : format) b.u8(uint8_t(c));
    b.end();
  }
  for (const auto& xf : s.xfs)
    b.begin(0x0443).u8(xf.font).u8(xf.format).u16(xf.type).u8(0).u8(0).u16(0).u32(0).end();
  b.begin(0x0293).u16(1).u8(5).bytes("Money").end();  // every sheet repeats the styles
  b.begin(0x007D).u16(0).u16(0).u16(10 * 256).u16(s.columnXf).u16(0).u16(0).end();
  b.begin(0x0208).u16(10).u16(0).u16(1).u16(300).u16(0).u16(0).u16(0x80).u16(s.rowXf).end();
  for (const auto& c : s.cells) b.begin(0x0203).u16(c.row).u16(c.col).u16(c.xf).f64(1).end();
  b.eof();
  return b;
}

RecordBuilder bundle(const std::vector<Sheet>& sheets) {
  RecordBuilder b;
  b.bofOld(0x0409, 0x0400, 0x0100);
  for (const auto& s : sheets) {
    b.begin(0x0085).u8(uint8_t(std::string(s.name).size())).bytes(s.name).end();
  }
  // The globals' own window records for each sheet, which the sheets repeat.
  b.begin(0x023E).zeros(10).end();
  for (const auto& s : sheets) {
    RecordBuilder body = sheetStream(s);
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
  const Sheet first{"First",
                    {u"Arial", u"Courier"},
                    {u"General", u"0.00"},
                    {{0, 0, 0x04}, {1, 1, 0}},
                    {{0, 0, 1}},
                    1,
                    0,
                    0x000000FF};
  // The same fonts and formats in another order, two new ones (one past the missing font
  // index 4), and the same palette colour.
  const Sheet second{"Second",
                     {u"Times", u"Courier", u"Arial", u"Arial", u"Verdana"},
                     {u"0%", u"0.00", u"General"},
                     {{2, 2, 0x04}, {1, 1, 0}, {0, 0, 0}, {5, 1, 0}},
                     {{0, 0, 2}, {1, 0, 1}, {2, 0, 3}, {3, 0, 0}},
                     2,
                     3,
                     0x000000FF};
  Reading r(bundle({first, second}));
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
  Sheet a{"A", {u"Arial"}, {u"General"}, {{0, 0, 0}}, {{0, 0, 0}}, 0, 0, 0x000000FF};
  Sheet b = a;
  b.name = "B";
  b.paletteFirst = 0x0000FF00;
  Reading r(bundle({a, b}));
  ASSERT_TRUE(r.result) << r.result.message;
  ASSERT_EQ(r.result.diagnostics.items().size(), 1u);
  EXPECT_NE(r.result.diagnostics.items()[0].sentence().find("palette differs"), std::string::npos)
      << r.result.diagnostics.items()[0].sentence();
  EXPECT_EQ(r.book().cellFormats.size(), 1u);
}

}  // namespace
}  // namespace kelda::test
