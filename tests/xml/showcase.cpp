/*
 * Builds workbooks in memory by filling the model's field structures and appending them to their
 * collections. newWorkbook supplies the initial tables, the add and put helpers each store one
 * item, and showcaseWorkbook combines them into one richly filled workbook. Formats and fonts are
 * referred to by position, so they must be appended before use and in a fixed order. oneTagPerLine
 * stands apart and only reshapes exported text.
 */
#include "tests/xml/showcase.h"

#include "kelda/platform/machine/clock.h"

namespace kelda::test {

using automation::Variant;

machine::UtcTime fixedTime() {
  return {2004, 3, 5, 7, 8, 9};
}

// InitContent has to run before the other helpers are used on the control: addFormat copies cell
// format 15, which must already exist.
Ref<CKeldaCtrl> newWorkbook() {
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  return ctl;
}

CRowFormat& addRow(CWorksheet& sheet, uint16_t row, uint16_t firstCol, uint16_t lastCol,
                   double height) {
  Ref<CRowFormat> r = make<CRowFormat>();
  r->fields().row = row;
  r->fields().firstCol = firstCol;
  r->fields().lastCol = lastCol;
  r->fields().height = height;
  // The reference is taken before the move because r no longer holds the object afterwards. The
  // sheet's collection then keeps the row format, and callers use the reference to set further
  // fields.
  CRowFormat& stored = *r;
  sheet.rowFormats().append(std::move(r));
  return stored;
}

CColumnFormat& addColumns(CWorksheet& sheet, int32_t firstCol, int32_t lastCol, double width) {
  Ref<CColumnFormat> c = make<CColumnFormat>();
  c->fields().firstCol = firstCol;
  c->fields().lastCol = lastCol;
  c->fields().width = width;
  CColumnFormat& stored = *c;
  sheet.columnFormats().append(std::move(c));
  return stored;
}

void addMerge(CWorksheet& sheet, int32_t firstRow, int32_t firstCol, int32_t lastRow,
              int32_t lastCol) {
  Ref<CMergedCell> m = make<CMergedCell>();
  m->fields() = {u"", firstRow, firstCol, lastRow, lastCol};
  sheet.mergedCells().append(std::move(m));
}

CXFormat& addFormat(CKeldaCtrl& ctl, int32_t* position) {
  // Cloning keeps later changes away from format 15 itself. After the 21 initial formats the first
  // copy lands at position 21, the next at 22; a caller that does not need the position passes
  // null.
  Ref<CXFormat> f = ctl.workbook().cellFormats.at(15)->clone();
  CXFormat& stored = *f;
  int32_t at = ctl.workbook().cellFormats.append(std::move(f));
  if (position) *position = at;
  return stored;
}

void putCell(CWorksheet& sheet, int32_t row, int32_t col, uint8_t type, Variant value,
             int32_t format) {
  // The type and the kind of value are stored as given, so the caller has to pair them correctly.
  // No row format is created here, which lets a cell exist in a row that has none.
  sheet.cells().add({format, row, col, type, std::move(value)});
}

void putFloat(CWorksheet& sheet, int32_t row, int32_t col, double value, int32_t format) {
  putCell(sheet, row, col, xlCellTypeFloat, Variant::fromDouble(value), format);
}

void putString(CKeldaCtrl& ctl, CWorksheet& sheet, int32_t row, int32_t col,
               std::u16string_view text, int32_t format) {
  // The cell stores an index into the control's string table, not the text itself, so ctl must be
  // the control that owns the sheet.
  int32_t index = ctl.AddSSTString(std::u16string(text));
  putCell(sheet, row, col, xlCellTypeString, Variant::fromUInt32(uint32_t(index)), format);
}

Ref<CKeldaCtrl> showcaseWorkbook() {
  Ref<CKeldaCtrl> ctl = newWorkbook();
  CXLSReadWrite& book = ctl->workbook();
  ctl->SetUserName(u"Ada <Lovelace> & Co");
  ctl->SetReadOnlyRecommended(true);
  ctl->SetDisplayDrawingObjects(1);
  // These values avoid the ones the export leaves out: calculation mode 1, 100 iterations, a
  // maximum change of 0.001 and reference style 1 write no element.
  ctl->SetCalculation(0);
  ctl->SetMaxIterations(50);
  ctl->SetMaxChange(0.002);
  // The date cell further down depends on this setting: its serial 39304 counts from 1904, and the
  // same day would be 40766 in the 1900 system, 1462 more.
  ctl->SetDateSystem1904(true);
  ctl->SetReferenceStyle(0);
  ctl->SetIteration(true);
  ctl->SetPrecisionAsDisplayed(true);
  ctl->SetSaveLinkValues(false);
  ctl->SetAcceptLabelsInFormulas(true);
  CWorkbookWindow::Fields& window = book.window.fields();
  window.displayHorizontalScrollBar = false;
  window.displayVerticalScrollBar = false;
  window.displayWorkbookTabs = false;
  // Window positions and sizes are in points and exported in twips, 20 to the point, so 15 becomes
  // 300.
  window.left = 15;
  window.top = 30;
  window.width = 600;
  window.height = 400;
  window.selectedWorksheet = 1;
  window.tabRatio = 0.75;

  // Font 7: Arial at 10.25 points in palette colour 10 (slot 2), bold and underlined.
  Ref<CXFont> arial = make<CXFont>();
  arial->SetName(u"Arial");
  arial->SetSize(10);
  // This size counts quarter points: 41 / 4 = 10.25.
  arial->SetSize2(41);
  arial->SetColorIndex(10);
  arial->SetStyle(xlFontStyleBold | xlFontStyleUnderline);
  arial->SetUnderline(1);
  const int32_t arialIndex = book.fonts.append(std::move(arial));

  // s21: centred at the top, every border, Arial, solid fill.
  CXFormat& boxed = addFormat(*ctl);
  boxed.SetHorizAlignment(2);
  boxed.SetVertAlignment(0);
  const uint8_t styles[6] = {2, 7, 5, 1, 9, 13};  // left, top, right, bottom, down, up
  // Palette colours start at 8, so 8 is slot 0 and 63 is slot 55, the two ends of the palette; 64
  // stands for the automatic colour.
  const int32_t colors[6] = {64, 0, 12, 8, 20, 63};
  for (size_t b = 0; b < 6; ++b) boxed.borders().at(b).setLine({colors[b], styles[b]});
  boxed.SetFontIndex(arialIndex);
  // In a solid fill the last number gives the visible colour, here 10. In a patterned fill, as in
  // the next format, the second number gives the fill colour and the last the pattern's.
  boxed.interior().setFill({1, 64, 10});
  // s22: a Gray50 fill, a number format, hidden formulas and unlocked.
  CXFormat& shaded = addFormat(*ctl);
  shaded.interior().setFill({2, 13, 65});
  shaded.SetNumberFormatIndex(2);  // 0.00
  // The value combines two bits: 1 locks the cell and 2 hides its formula. So 2 is hidden but
  // unlocked, and the 3 used below is both.
  shaded.SetCellProtection(2);
  // s23: formula hidden, still locked; right-aligned, vertical justify.
  CXFormat& locked = addFormat(*ctl);
  locked.SetCellProtection(3);
  locked.SetHorizAlignment(3);
  locked.SetVertAlignment(3);
  // s24: the built-in short date, wrapped.
  CXFormat& dated = addFormat(*ctl);
  dated.SetNumberFormatIndex(14);
  dated.SetTextControl(1);

  CWorksheet& data = ctl->Worksheets()->appendNew(u"Data & more");
  data.SetTransitionExpEval(true);
  data.SetTransitionFormEntry(true);
  data.SetZoom(85);
  data.SetStandardColWidth(10);
  data.SetStandardRowHeight(15);
  CWorksheetWindow::Fields& view = data.worksheetWindow().fields();
  view.displayFormulas = true;
  view.displayGridlines = false;
  view.displayZeros = false;
  view.displayHeadings = false;
  view.displayOutline = false;
  view.gridlineColorIndex = 10;
  view.useAutomaticGridlineColor = false;
  view.scrollRow = 5;
  view.scrollColumn = 2;
  addColumns(data, 0, 0, 10).fields().cellFormatIndex = 23;
  // One record covers columns 1 to 3, so all three are hidden together.
  addColumns(data, 1, 3, 8.43).fields().hidden = true;

  addRow(data, 0, 0, 5, 15);
  // The text mixes characters that markup must escape with U+0001, which XML 1.0 cannot hold even
  // as a character reference.
  putString(*ctl, data, 0, 0, u"Name <&> \"q\"\x01", 21);
  putFloat(data, 0, 1, 1.5, 22);
  putCell(data, 0, 2, xlCellTypeInteger, Variant::fromInt32(70000), 23);
  putCell(data, 0, 3, xlCellTypeBoolean, Variant::fromUInt8(1));
  putCell(data, 0, 4, xlCellTypeError, Variant::fromUInt8(0x07));
  putCell(data, 0, 5, xlCellTypeBlank, Variant());
  putFloat(data, 0, 6, 99);  // beyond the row's span
  addRow(data, 1, 0, 255, 0.1).fields().hidden = true;
  putCell(data, 1, 0, xlCellTypeNumberFormula, Variant::fromDouble(3));
  // The sum is 0.30000000000000004 and needs 17 significant digits to survive a round trip; the
  // next value needs an exponent.
  putFloat(data, 1, 1, 0.1 + 0.2);
  putFloat(data, 1, 2, 1e-300);
  // B3:C4 merged over the stored cells B3, C3 and B4.
  addRow(data, 2, 1, 2).fields().cellFormatIndex = 22;
  addRow(data, 3, 1, 2);
  // Rows and columns count from 0, so row 2, column 1 is B3. C4 lies in the range but gets no cell
  // of its own.
  addMerge(data, 2, 1, 3, 2);
  putString(*ctl, data, 2, 1, u"merged");
  putFloat(data, 2, 2, 2);
  putFloat(data, 3, 1, 3);
  putFloat(data, 9, 0, 10);         // a row without a row format: written all the same
  putFloat(data, 9, 1, 39304, 24);  // 2011-08-11 in the 1904 system

  // A comment on a cell with a value and one on an empty place; a link out, with a tip, and
  // one inside the workbook on an empty place.
  auto note = make<CComment>(u"first line\nsecond", 0, 0);
  // The author is set before the append, since note is empty once it has been moved.
  note->setAuthor(u"Ada & Co");
  data.comments().append(std::move(note));
  data.comments().append(make<CComment>(u"on nothing", 4, 4));
  HyperlinkFields out{xlHyperlinkURL, 0, 0, 1, 1, u"https://example.org/a?b=1&c", u"", u"", u"",
                      u"a tip"};
  data.hyperlinks().append(make<CHyperlink>(out));
  // The target names the second sheet as text before that sheet is appended, so renaming it below
  // means changing this string too.
  HyperlinkFields inside{xlHyperlinkWorkbook, 9, 9, 3, 3, u"", u"'Empty'!A1", u"", u"", u""};
  data.hyperlinks().append(make<CHyperlink>(inside));
  // Frozen first row and column; landscape on A4 at 2 by 3 pages, centred, from page 3.
  CPane2::Fields& frozen = data.worksheetWindow().pane().fields();
  frozen = {xlPaneFrozen, 0, 1, 1, 0, 0, 1, 1};
  CPageSetup::Fields& page = data.pageSetup().fields();
  page.printOrientation = xlLandscape;
  page.printZoom = xlFitToPages;
  page.fitToPagesWide = 2;
  page.fitToPagesTall = 3;
  page.centerHorizontally = true;
  // sheetParts prints "auto" while this flag is on, so the page number 3 shows only with it off.
  page.autoPageNumber = false;
  page.firstPageNumber = 3;
  page.leftHeader = u"&F";
  page.rightFooter = u"Page &P of &N";
  // Margins are in points: 36 is half an inch.
  page.topMargin = 36;
  page.printGridlines = true;
  page.printHeadings = true;
  page.printOrder = xlOverThenDown;
  // The place chosen for printed comments shows in sheetParts only while this is on; otherwise it
  // reports "none".
  page.printNotes = true;
  page.printComments = xlPrintWorksheetEnd;
  auto rowBreak = make<CHPageBreak>();
  // The two breaks span the full grid of 256 columns and 65536 rows, with inclusive ends counted
  // from 0.
  rowBreak->fields() = {5, {}, 0, 255};
  data.hPageBreaks().append(std::move(rowBreak));
  auto colBreak = make<CVPageBreak>();
  colBreak->fields() = {2, {}, 0, 65535};
  data.vPageBreaks().append(std::move(colBreak));

  CWorksheet& empty = ctl->Worksheets()->appendNew(u"Empty");
  // Split 30 points down and 40 across, the bottom-left pane active.
  empty.worksheetWindow().pane().fields() = {xlPaneSplit, 2, 0, 0, 30, 40, 4, 2};
  return ctl;
}

std::string oneTagPerLine(const std::string& xml) {
  std::string out;
  // The extra eighth is only an estimate of the added line breaks; the string still grows if there
  // are more.
  out.reserve(xml.size() + xml.size() / 8);
  for (size_t i = 0; i < xml.size(); ++i) {
    out += xml[i];
    // A break goes in only where one tag directly follows another, so text content is not altered:
    // "<a><b>x</b></a>" becomes "<a>", "<b>x</b>" and "</a>" on three lines. The length test keeps
    // the look ahead inside the string at its last character.
    if (xml[i] == '>' && i + 1 < xml.size() && xml[i + 1] == '<') out += '\n';
  }
  return out;
}

}  // namespace kelda::test
