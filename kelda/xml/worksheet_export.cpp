// One "Worksheet": the table of columns, rows and cells (with their comments and hyperlinks),
// the print and view options, then the page breaks.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "kelda/model/cell_value.h"
#include "kelda/model/formula_renderer.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/machine/screen.h"
#include "kelda/xml/cell_notes.h"
#include "kelda/xml/date_time_text.h"
#include "kelda/xml/export_context.h"
#include "kelda/xml/lookup_tables.h"
#include "kelda/xml/merge_map.h"

namespace kelda::xml {

namespace {

// The DateTime text of a number under a format showing these parts of a date, when readers
// take it back as the same number: a whole day under a date format, a time of day (below one
// day, to the millisecond) under a time format. LibreOffice keeps only the date of a DateTime
// under a date format and only the time under a time format, so any other number (a date with
// its time, a time past a day, one between milliseconds) stays a Number, which every reader
// keeps; so does one without a date (negative, past 9999-12-31).
std::optional<DateTimeText> dateTimeOf(double serial, DateParts parts, bool system1904) {
  if (parts == DateParts::None) return std::nullopt;
  const bool time = parts == DateParts::Time || parts == DateParts::Elapsed;
  if (time) {
    const double ms = serial * 86400000.0;
    if (!(serial < 1) || std::fabs(ms - std::nearbyint(ms)) > 1e-6) return std::nullopt;
  } else if (serial != std::floor(serial)) {
    return std::nullopt;
  }
  return DateTimeText::of(serial, system1904);
}

// The "Data" of a cell, by kind (a formula cell's by its cached result), inside the cell's
// open element. A number under a date or time format is a DateTime, as Excel writes it, where
// readers take it back as the same number (dateTimeOf). Blank cells and cells of no kind have
// none; nor has an error code that names no error, which readers refuse without its text, nor has a
// value that is not of its kind's form (a number cell holding text that is no number): the cell is
// kept, without data.
void exportData(const ExportContext& ctx, xmldom::Document::Run& run, const StoredCellRef& ref,
                const CSST& strings, bool formula) {
  const CellValue v = CellValue::of(ref.type(), ref.value());
  auto data = [&](std::string_view type, const Value& text) {
    run.start(ctx.data);
    run.attribute(ctx.type, type);
    run.text(text);
    run.end();
  };
  switch (v.kind) {
    case CellValue::Kind::Number:
      if (const size_t format = size_t(ref.formatIndex()); format < ctx.dateFormats.size()) {
        if (auto text = dateTimeOf(v.number, ctx.dateFormats[format], ctx.system1904)) {
          data("DateTime", std::string_view(*text));
          break;
        }
      }
      if (v.wholeNumber)
        data("Number", uint16_t(v.number));
      else
        data("Number", v.number);
      break;
    case CellValue::Kind::Text:
      data("String", strings.Get(v.stringIndex));
      break;
    case CellValue::Kind::Boolean:
      data("Boolean", int16_t(v.flag));
      break;
    case CellValue::Kind::Error:
      if (!errorName(v.errorCode).empty()) data("Error", errorName(v.errorCode));
      break;
    case CellValue::Kind::None:
    case CellValue::Kind::Blank:
      // A formula whose result is the empty text: without its Data readers drop the formula.
      if (formula) data("String", std::string_view());
      break;
    case CellValue::Kind::Unreadable:
      break;
  }
}

// "R", "R[2]" ...: an offset in R1C1 style.
void appendOffset(std::string& out, char axis, int64_t offset) {
  out += axis;
  if (offset != 0) (out += '[') += std::to_string(offset) += ']';
}

// The formula of a formula cell in R1C1 style, as Excel's own XML Spreadsheet writes it:
// on every cell of its own, and on the first cell of an array or data table with the
// range it covers. Tokens that cannot be read give no formula: the cell keeps its value.
// Whether a formula was written.
bool exportFormula(const ExportContext& ctx, xmldom::Document::Run& run, const StoredCellRef& ref,
                   const CXLSReadWrite& book, const SheetFormulas& formulas) {
  const CellPlace place = ref.place();
  const FormulaSource* f = formulas.find(place.key());
  if (!f || !book.formulaLinks.renderer) return false;
  const bool grouped =
      f->kind == FormulaSource::Kind::Array || f->kind == FormulaSource::Kind::Table;
  if (grouped && (place.row != f->firstRow || place.col != f->firstCol)) return false;
  const FormulaText text = book.formulaLinks.renderer->cellFormula(book, formulas, place.row,
                                                                   place.col, FormulaStyle::R1C1);
  if (!text.ok) return false;
  if (grouped) {
    std::string range = "RC";
    if (f->lastRow != f->firstRow || f->lastCol != f->firstCol) {
      range += ':';
      appendOffset(range, 'R', int64_t(f->lastRow) - f->firstRow);
      appendOffset(range, 'C', int64_t(f->lastCol) - f->firstCol);
    }
    run.attribute(ctx.arrayRange, range);
  }
  run.attribute(ctx.formula, text.text);
  return true;
}

// "s" and the position of a cell format that became a style (21 on, within the table), in
// buffer; empty for any other format, which keeps the default style.
std::string_view styleName(char (&buffer)[16], int32_t format, size_t formatCount) {
  if (format < int32_t(kFirstStyleFormat) || size_t(format) >= formatCount) return {};
  buffer[0] = 's';
  char* end = std::to_chars(buffer + 1, std::end(buffer), format).ptr;
  return {buffer, size_t(end - buffer)};
}

void exportColumns(ExportContext& ctx, NodeId table, const CWorksheet& sheet, int zeroWidth,
                   size_t formatCount) {
  const CColumnFormats& columns = sheet.columnFormats();
  int64_t lastCol = std::max<int64_t>(sheet.UsedLastCol(), notesExtent(sheet).lastCol);
  for (const Ref<CColumnFormat>& c : columns.elements())
    lastCol = std::max<int64_t>(lastCol, c->LastCol());
  ctx.set(table, "ss:ExpandedColumnCount", lastCol + 1);
  for (const Ref<CColumnFormat>& c : columns.elements()) {
    const CColumnFormat::Fields& f = c->fields();
    NodeId column = ctx.add(table, "Column");
    ctx.set(column, ctx.index, int64_t(f.firstCol) + 1);
    char buffer[16];
    if (std::string_view style = styleName(buffer, f.cellFormatIndex, formatCount); !style.empty())
      ctx.set(column, ctx.styleId, style);
    if (f.hidden) ctx.set(column, ctx.hidden, 1);
    ctx.set(column, "ss:AutoFitWidth", 0);
    // Characters to points through the pixel width of "0" on the screen.
    ctx.set(column, "ss:Width", f.width * zeroWidth * 72 / machine::screenDpiY());
    const int64_t span = int64_t(f.lastCol) - f.firstCol;
    if (span >= 1) ctx.set(column, "ss:Span", span);
  }
}

// The HRef of a cell's hyperlink, among its attributes.
void linkAttributes(const ExportContext& ctx, xmldom::Document::Run& run, const CellNote& note) {
  if (!note.link) return;
  run.attribute(ctx.href, hrefOf(*note.link));
  if (!note.link->screenTip.empty()) run.attribute(ctx.hrefScreenTip, note.link->screenTip);
}

// The Comment of a cell, after its Data: the author, whether it is always shown, and the text.
void commentElement(const ExportContext& ctx, xmldom::Document::Run& run, const CellNote& note) {
  if (!note.comment) return;
  run.start(ctx.comment);
  if (!note.comment->author().empty()) run.attribute(ctx.author, note.comment->author());
  if (note.comment->visible()) run.attribute(ctx.showAlways, 1);
  run.start(ctx.commentData);
  run.attribute(ctx.xmlns, "http://www.w3.org/TR/REC-html40");
  run.text(note.comment->Text());
  run.end();
  run.end();
}

// One "Row" per row that has a row format, cells, comments or hyperlinks, in ascending order,
// each with every cell of its row, written straight from the cell store; a place with a
// comment or hyperlink and no cell gets a Cell of its own, without a style (its row's or
// column's applies, as to an empty place). A row with several row formats (a file may repeat
// ROW records) takes the last of them.
void writeRows(const ExportContext& ctx, xmldom::Document::Run& run, const CWorksheet& sheet,
               const CXLSReadWrite& book) {
  const size_t formatCount = book.cellFormats.size();
  const CSST& strings = book.worksheets.sharedStrings();
  const CCellStorage& store = sheet.cells().store();
  const SheetFormulas& formulas = store.formulas();
  std::vector<const CRowFormat::Fields*> formats;
  formats.reserve(sheet.rowFormats().size());
  for (const Ref<CRowFormat>& r : sheet.rowFormats().elements()) formats.push_back(&r->fields());
  std::stable_sort(formats.begin(), formats.end(),
                   [](const auto* a, const auto* b) { return a->row < b->row; });
  // Of equal rows the last in collection order stays.
  auto kept = std::unique(formats.rbegin(), formats.rend(),
                          [](const auto* a, const auto* b) { return a->row == b->row; });
  formats.erase(formats.begin(), kept.base());
  MergeMap merges(sheet.mergedCells());
  const std::vector<CellNote> notes = cellNotes(sheet);
  size_t nextNote = 0;
  // The columns with a style of their own: a cell there without one names the Default style,
  // or readers give it the column's.
  std::array<bool, 256> styledColumns{};
  for (const Ref<CColumnFormat>& c : sheet.columnFormats().elements()) {
    const CColumnFormat::Fields& f = c->fields();
    if (f.cellFormatIndex < int32_t(kFirstStyleFormat) || size_t(f.cellFormatIndex) >= formatCount)
      continue;
    for (int32_t col = std::max(f.firstCol, 0); col <= std::min(f.lastCol, 255); ++col)
      styledColumns[size_t(col)] = true;
  }
  bool styledRow = false;
  char styleId[16];
  size_t nextFormat = 0;
  auto startRow = [&](uint16_t row, const CRowFormat::Fields* f) {
    run.start(ctx.row);
    run.attribute(ctx.index, uint32_t(row) + 1);
    if (!f) return;
    run.attribute(ctx.autoFitHeight, 0);
    run.attribute(ctx.height, f->height);
    if (f->hidden) run.attribute(ctx.hidden, 1);
    if (std::string_view style = styleName(styleId, f->cellFormatIndex, formatCount);
        !style.empty())
      run.attribute(ctx.styleId, style);
  };
  // The rows with a format and no cells, up to (not including) a row.
  auto formatRowsBefore = [&](uint32_t row) {
    for (; nextFormat < formats.size() && formats[nextFormat]->row < row; ++nextFormat) {
      startRow(formats[nextFormat]->row, formats[nextFormat]);
      run.end();
    }
  };
  int32_t open = -1;
  auto openRow = [&](uint16_t row) {
    if (row == open) return;
    if (open >= 0) run.end();
    formatRowsBefore(row);
    const CRowFormat::Fields* f = nullptr;
    if (nextFormat < formats.size() && formats[nextFormat]->row == row) f = formats[nextFormat++];
    startRow(row, f);
    styledRow = f && f->cellFormatIndex >= int32_t(kFirstStyleFormat) &&
                size_t(f->cellFormatIndex) < formatCount;
    open = row;
    if (!merges.empty()) merges.seek(row);
  };
  // The cells that hold only a comment or hyperlink, before a place (row << 8 | column). One
  // inside a merged range, which the range's first cell covers, has no place of its own.
  auto noteCellsBefore = [&](uint32_t key) {
    for (; nextNote < notes.size() && notes[nextNote].key < key; ++nextNote) {
      const CellNote& note = notes[nextNote];
      openRow(uint16_t(note.key >> 8));
      const uint8_t col = uint8_t(note.key);
      if (!merges.empty() && merges.covered(col)) continue;
      run.start(ctx.cell);
      run.attribute(ctx.index, unsigned(col) + 1);
      if (!merges.empty())
        if (const CMergedCell::Fields* merge = merges.startsAt(col)) {
          const int64_t across = int64_t(merge->lastCol) - merge->firstCol;
          const int64_t down = int64_t(merge->lastRow) - merge->firstRow;
          if (across >= 1) run.attribute(ctx.mergeAcross, across);
          if (down >= 1) run.attribute(ctx.mergeDown, down);
        }
      linkAttributes(ctx, run, note);
      commentElement(ctx, run, note);
      run.end();
    }
  };
  store.forEach([&](const StoredCellRef& ref) {
    const uint16_t row = ref.place().row;
    const uint8_t col = ref.place().col;
    const uint32_t key = uint32_t(row) << 8 | col;
    noteCellsBefore(key);
    openRow(row);
    const CellNote* note = nullptr;
    if (nextNote < notes.size() && notes[nextNote].key == key) note = &notes[nextNote++];
    const CMergedCell::Fields* merge = nullptr;
    if (!merges.empty()) {
      if (merges.covered(col)) return;
      merge = merges.startsAt(col);
    }
    run.start(ctx.cell);
    run.attribute(ctx.index, unsigned(col) + 1);
    if (merge) {
      const int64_t across = int64_t(merge->lastCol) - merge->firstCol;
      const int64_t down = int64_t(merge->lastRow) - merge->firstRow;
      if (across >= 1) run.attribute(ctx.mergeAcross, across);
      if (down >= 1) run.attribute(ctx.mergeDown, down);
    }
    // Only formats that became styles are named; any other index keeps the default.
    if (std::string_view style = styleName(styleId, ref.formatIndex(), formatCount); !style.empty())
      run.attribute(ctx.styleId, style);
    else if (styledRow || styledColumns[col])
      run.attribute(ctx.styleId, "Default");
    if (note) linkAttributes(ctx, run, *note);
    const bool formula = !formulas.empty() && exportFormula(ctx, run, ref, book, formulas);
    exportData(ctx, run, ref, strings, formula);
    if (note) commentElement(ctx, run, *note);
    run.end();
  });
  noteCellsBefore(UINT32_MAX);
  if (open >= 0) run.end();
  formatRowsBefore(UINT32_MAX);
}

void exportRows(ExportContext& ctx, NodeId table, const CWorksheet& sheet,
                const CXLSReadWrite& book, int zeroWidth) {
  const CRowFormats& rows = sheet.rowFormats();
  const CCellStorage& store = sheet.cells().store();
  int64_t lastRow = std::max<int64_t>(sheet.UsedLastRow(), notesExtent(sheet).lastRow);
  for (const Ref<CRowFormat>& r : rows.elements()) lastRow = std::max<int64_t>(lastRow, r->Row());
  ctx.set(table, "ss:ExpandedRowCount", lastRow + 1);
  ctx.set(table, "x:FullColumns", 1);
  ctx.set(table, "x:FullRows", 1);
  // The width of a column without a format and the height of a row without one, in points.
  if (sheet.StandardColWidth() >= 0)
    ctx.set(table, "ss:DefaultColumnWidth",
            double(sheet.StandardColWidth()) * zeroWidth * 72 / machine::screenDpiY());
  if (sheet.StandardRowHeight() >= 0 && sheet.StandardRowHeight() <= 32767.0 / 20)
    ctx.set(table, "ss:DefaultRowHeight", sheet.StandardRowHeight());
  // The rows are written when the document is: a large sheet's cells are never held as
  // elements or text.
  if (!rows.empty() || store.cellCount() != 0 || !sheet.comments().empty() ||
      !sheet.hyperlinks().empty())
    ctx.doc.appendRun(table, [&ctx, &sheet, &book](xmldom::Document::Run& run) {
      writeRows(ctx, run, sheet, book);
    });
}

// Frozen panes count rows and columns, split ones place the split in twips; each with the
// first row and column of the pane past it and the active pane. A sheet without panes writes
// none of them. The model keeps no selection, so no Panes list is written.
void exportPanes(ExportContext& ctx, NodeId options, const CPane2::Fields& p) {
  if (p.type != xlPaneFrozen && p.type != xlPaneSplit) return;
  const bool frozen = p.type == xlPaneFrozen;
  const int64_t across = frozen ? p.frozenRows : int64_t(p.splitHorizontalY) * 20;
  const int64_t down = frozen ? p.frozenColumns : int64_t(p.splitVerticalX) * 20;
  if (across <= 0 && down <= 0) return;
  if (frozen) {
    ctx.add(options, "FreezePanes");
    ctx.add(options, "FrozenNoSplit");
  }
  if (across > 0) {
    ctx.addText(options, "SplitHorizontal", across);
    ctx.addText(options, "TopRowBottomPane", p.scrollRow);
  }
  if (down > 0) {
    ctx.addText(options, "SplitVertical", down);
    ctx.addText(options, "LeftColumnRightPane", p.scrollColumn);
  }
  if (p.activePaneID >= 0 && p.activePaneID <= 3)
    ctx.addText(options, "ActivePane", p.activePaneID);
}

void exportOptions(ExportContext& ctx, NodeId worksheet, const CWorksheet& sheet, bool selected) {
  NodeId options = ctx.add(worksheet, "WorksheetOptions");
  ctx.set(options, "xmlns", "urn:schemas-microsoft-com:office:excel");
  const CWorksheetWindow::Fields& w = sheet.worksheetWindow().fields();
  if (sheet.TransitionExpEval()) ctx.add(options, "TransitionExpressionEvaluation");
  if (sheet.TransitionFormEntry()) ctx.add(options, "TransitionFormulaEntry");
  exportPageSetup(ctx, options, sheet);
  exportPrint(ctx, options, sheet);
  // Only the active sheet is selected: selecting every sheet groups them, and an edit in
  // Excel would then change them all.
  if (sheet.Zoom() != 100) ctx.addText(options, "Zoom", sheet.Zoom());
  if (selected) ctx.add(options, "Selected");
  if (w.displayFormulas) ctx.add(options, "DisplayFormulas");
  if (!w.displayGridlines) ctx.add(options, "DoNotDisplayGridlines");
  if (!w.displayZeros) ctx.add(options, "DoNotDisplayZeros");
  if (!w.displayHeadings) ctx.add(options, "DoNotDisplayHeadings");
  if (!w.displayOutline) ctx.add(options, "DoNotDisplayOutline");
  // A colour of its own only when the gridlines do not take the automatic one.
  if (!w.useAutomaticGridlineColor && w.gridlineColorIndex != 64)
    ctx.addText(options, "GridlineColorIndex", w.gridlineColorIndex);
  if (w.scrollRow != 0) ctx.addText(options, "TopRowVisible", w.scrollRow);
  if (w.scrollColumn != 0) ctx.addText(options, "LeftColumnVisible", w.scrollColumn);
  exportPanes(ctx, options, sheet.worksheetWindow().pane().fields());
  ctx.addText(options, "ProtectObjects", "False");
  ctx.addText(options, "ProtectScenarios", "False");
}

}  // namespace

void exportWorksheet(ExportContext& ctx, NodeId workbook, CWorksheet& sheet,
                     const CXLSReadWrite& book, int zeroWidth, bool selected) {
  sheet.CalcDimensions();
  NodeId worksheet = ctx.add(workbook, "Worksheet");
  ctx.set(worksheet, "ss:Name", sheet.Name());
  NodeId table = ctx.add(worksheet, "Table");
  exportColumns(ctx, table, sheet, zeroWidth, book.cellFormats.size());
  exportRows(ctx, table, sheet, book, zeroWidth);
  exportOptions(ctx, worksheet, sheet, selected);
  exportPageBreaks(ctx, worksheet, sheet);
}

}  // namespace kelda::xml
