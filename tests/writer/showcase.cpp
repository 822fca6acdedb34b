/*
 * Builds a workbook in memory that uses many writer features at once, together with the list of
 * cell values and formats a reader should find in it. Cells go through one helper that adds the
 * cell and its expectation in the same step, so the two lists stay in line. Layout, links,
 * pictures and protection are set directly on the sheets and leave no entry in the result. Fonts,
 * formats and sheets have to be appended before the cells that refer to them by index. Nothing is
 * written to disk here; the caller does that through the returned control.
 */
#include "tests/writer/showcase.h"

#include "kelda/format/cell_format.h"
#include "kelda/format/font.h"
#include "kelda/layout/column_format.h"
#include "kelda/layout/merged_cell.h"
#include "kelda/layout/page_break.h"
#include "kelda/layout/row_format.h"

namespace kelda::test {

using automation::Variant;

Showcase makeShowcase() {
  Showcase s;
  s.ctl = make<CKeldaCtrl>();
  CKeldaCtrl& ctl = *s.ctl;
  ctl.InitContent();
  CXLSReadWrite& book = ctl.workbook();
  book.userName = u"Kelda tests";

  // A bold font and a cell format with it and a custom number format.
  auto bold = make<CXFont>();
  bold->SetName(u"Arial");
  bold->SetSize(11);
  bold->SetStyle(xlFontStyleBold);
  int32_t boldFont = book.fonts.append(bold);
  int32_t threeDecimals = book.numberFormats.append(u"0.000");
  auto xf = make<CXFormat>();
  xf->SetFontIndex(boldFont);
  xf->SetNumberFormatIndex(threeDecimals);
  int32_t boldFormat = book.cellFormats.append(xf);

  // The names and their order must match the worksheets appended on the next line, since cells
  // refer to sheets by position. The third sheet gets no cells, so a reader has to report it by
  // name alone.
  s.sheetNames = {"Numbers", "文字 text", "Empty"};
  for (const char16_t* name : {u"Numbers", u"文字 text", u"Empty"}) book.worksheets.appendNew(name);

  // Rows and columns count from 0. The helper does not check the expected text against the value,
  // so change both together. Use each position once: the tests key cells by sheet, row and column
  // and compare the totals, so a duplicate would make the counts differ.
  auto put = [&](int sheet, int row, int col, uint8_t type, Variant value, int32_t format,
                 std::string expected, std::string formatText, bool isBold) {
    CellFields f;
    f.row = row;
    f.col = col;
    f.type = type;
    f.value = std::move(value);
    f.formatIndex = format;
    book.worksheets.at(size_t(sheet))->cells().add(f);
    s.cells.push_back({sheet, row, col, std::move(expected), std::move(formatText), isBold});
  };
  put(0, 0, 0, xlCellTypeFloat, Variant::fromDouble(1.5), 15, "n:1.5", "General", false);
  put(0, 0, 1, xlCellTypeFloat, Variant::fromDouble(1.23), 15, "n:1.23", "General", false);
  put(0, 0, 2, xlCellTypeFloat, Variant::fromDouble(1.0 / 3), boldFormat, "n:0.3333333333333333",
      "0.000", true);
  put(0, 1, 0, xlCellTypeFloat, Variant::fromDouble(12345678.0), 15, "n:1.2345678E7", "General",
      false);
  put(0, 1, 1, xlCellTypeFloat, Variant::fromDouble(-1e20), 15, "n:-1.0E20", "General", false);
  // Stored as an integer but expected with the number prefix, because the tests compare numbers by
  // value.
  put(0, 1, 2, xlCellTypeInteger, Variant::fromInt32(65535), 15, "n:65535.0", "General", false);
  put(0, 2, 0, xlCellTypeBoolean, Variant::fromInt32(1), 15, "b:true", "General", false);
  put(0, 2, 1, xlCellTypeError, Variant::fromInt32(7), 15, "e:7", "General", false);
  // A blank cell has no value but still carries its format, so it counts as a cell that readers
  // must report.
  put(0, 2, 2, xlCellTypeBlank, Variant(), boldFormat, "blank", "0.000", true);
  // Lies far from the other cells, with a long run of rows without cells before it.
  put(0, 300, 200, xlCellTypeFloat, Variant::fromDouble(7), 15, "n:7.0", "General", false);
  // Enough text to carry the shared string table over a CONTINUE record.
  for (int i = 0; i < 600; ++i) {
    // The row number makes each string different, so none can share a table entry. For i = 8 the
    // text is 第行行 row 8. Even the shortest has 8 UTF-16 units, so 600 of them exceed the 8224
    // bytes of one record.
    std::u16string text = u"第" + std::u16string(size_t(i % 7 + 1), u'行') + u" row ";
    for (char c : std::to_string(i)) text += char16_t(c);
    std::string utf8 = "s:" + toUtf8(text);
    put(1, i, 0, xlCellTypeString, Variant::fromInt32(ctl.AddSSTString(text)), 15, utf8, "General",
        false);
  }
  // The POI tests expect the hash cc1a for this password, so a new password needs a new value
  // there.
  book.worksheets.at(1)->SetSheetProtect(true, u"abc");

  // A cell with four borders and a solid fill.
  auto framed = make<CXFormat>();
  // Gives each side its own colour and line style, so that swapped sides show up: the third
  // border, i = 2, gets colour 12 and style 3.
  for (size_t i = 0; i < 4; ++i) framed->borders().at(i).setLine({int32_t(10 + i), uint8_t(1 + i)});
  framed->interior().setFill({1, 64, 13});  // solid yellow (the pattern colour)
  int32_t framedFormat = book.cellFormats.append(framed);
  put(0, 3, 0, xlCellTypeFloat, Variant::fromDouble(42), framedFormat, "n:42.0", "General", false);

  CWorksheet& first = *book.worksheets.at(0);
  auto merge = make<CMergedCell>();
  // The numbers are first row, first column, last row and last column, counted from 0.
  merge->fields() = {u"", 9, 0, 10, 2};  // A10:C11
  first.mergedCells().append(merge);
  auto wide = make<CColumnFormat>();
  // Width is in characters; POI reports it in 1/256 of one, so 20 comes back as 5120.
  wide->fields().width = 20;
  wide->fields().firstCol = 3;
  wide->fields().lastCol = 4;
  wide->fields().outlineLevels = 1;
  first.columnFormats().append(wide);
  auto hidden = make<CColumnFormat>();
  hidden->fields().width = 8;
  hidden->fields().firstCol = hidden->fields().lastCol = 6;
  hidden->fields().hidden = true;
  first.columnFormats().append(hidden);
  auto tall = make<CRowFormat>();
  tall->fields().row = 5;
  tall->fields().height = 30;
  tall->fields().outlineLevels = 2;
  first.rowFormats().append(tall);
  first.outlineSettings().fields().rowOutlinesWidth = 40;
  first.outlineSettings().fields().visibleRowLevels = 3;

  auto& page = first.pageSetup().fields();
  page.printOrientation = xlLandscape;
  page.pageSize = 9;
  page.leftHeader = u"Kelda";
  page.centerHeader = u"Showcase &P";
  page.rightFooter = u"文字";
  // Margins are in points: 36 / 72 is the 0.5 inch that POI reports.
  page.leftMargin = 36;
  page.printGridlines = true;
  auto hBreak = make<CHPageBreak>();
  hBreak->fields().row = 20;
  first.hPageBreaks().append(hBreak);
  auto vBreak = make<CVPageBreak>();
  vBreak->fields().col = 5;
  first.vPageBreaks().append(vBreak);
  auto& frozen = first.worksheetWindow().pane().fields();
  frozen.type = xlPaneFrozen;
  frozen.frozenRows = 2;
  frozen.frozenColumns = 1;
  // Scrolling starts right after the two frozen rows and the one frozen column, so no cell is
  // skipped between the panes.
  frozen.scrollRow = 2;
  frozen.scrollColumn = 1;
  first.SetZoom(75);
  auto& split = book.worksheets.at(1)->worksheetWindow().pane().fields();
  split.type = xlPaneSplit;
  // Split positions are in points and reach the file in twips, 20 to the point: 60 becomes 1200
  // and 90 becomes 1800.
  split.splitHorizontalY = 60;
  split.splitVerticalX = 90;
  split.activePaneID = 3;

  // Links of all four kinds, each with a tip.
  auto link = [&](uint8_t type, int32_t row, int32_t col, std::u16string address,
                  std::u16string sub, std::u16string text, std::u16string tip) {
    HyperlinkFields f;
    f.type = type;
    f.firstRow = f.lastRow = row;
    f.firstCol = f.lastCol = col;
    f.address = std::move(address);
    f.subAddress = std::move(sub);
    f.textToDisplay = std::move(text);
    f.screenTip = std::move(tip);
    first.hyperlinks().append(make<CHyperlink>(f));
  };
  link(xlHyperlinkURL, 4, 0, u"http://example.com/kelda", u"", u"Kelda site", u"Open the site");
  link(xlHyperlinkFile, 4, 1, u"C:\\data\\report.xls", u"", u"Report", u"The report");
  link(xlHyperlinkUNC, 4, 2, u"\\\\server\\share\\book.xls", u"", u"Share", u"On the server");
  link(xlHyperlinkWorkbook, 4, 3, u"", u"'文字 text'!A1", u"Go to text", u"The second sheet");
  // Has characters outside Latin-1 in its path and neither text nor tip; POI is expected to report
  // the missing text as null.
  link(xlHyperlinkFile, 4, 4, u"C:\\données\\文字.xls", u"", u"", u"");

  // A JPEG and a PNG on the first sheet, the JPEG again on the second.
  std::string data = std::string(KELDA_SOURCE_DIR) + "/tests/writer/data/";
  std::u16string jpeg = fromUtf8(data + "noise.jpg"), png = fromUtf8(data + "gradient.png");
  // The first four numbers place the picture and the last four are offsets; POI's line for this
  // picture repeats the 512 and 128.
  first.AddImage(jpeg, 6, 8, 9, 16, 0, 0, 512, 128);
  first.AddImage(png, 1, 20, 3, 26, 100, 0, 0, 0);
  book.worksheets.at(1)->AddImage(jpeg, 2, 2, 5, 10, 0, 0, 0, 0);
  return s;
}

}  // namespace kelda::test
