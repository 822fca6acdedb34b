// One "Worksheet": the table of columns, rows and cells, then the view options.
#include <algorithm>
#include <charconv>
#include <vector>

#include "kelda/model/workbook.h"
#include "kelda/platform/machine/screen.h"
#include "kelda/xml/export_context.h"
#include "kelda/xml/lookup_tables.h"
#include "kelda/xml/merge_map.h"

namespace kelda::xml {

namespace {

constexpr size_t kFirstStyleFormat = 21;

// The integer a cell value holds, converted as a host's value would be; false when it
// holds none.
bool integerOf(const VARIANT& v, int64_t& out) {
  switch (v.vt) {
    case VT_UI1:
      out = v.bVal;
      return true;
    case VT_I2:
      out = v.iVal;
      return true;
    case VT_UI2:
      out = v.uiVal;
      return true;
    case VT_I4:
      out = v.lVal;
      return true;
    case VT_UI4:
      out = v.ulVal;
      return true;
    default: {
      int32_t n;
      if (automation::tryToInt32(v, n) != S_OK) return false;
      out = n;
      return true;
    }
  }
}

bool doubleOf(const VARIANT& v, double& out) {
  if (v.vt == VT_R8) {
    out = v.dblVal;
    return true;
  }
  VARIANT d;
  VariantInit(&d);
  if (VariantChangeType(&d, &v, 0, VT_R8) != S_OK) return false;
  out = d.dblVal;
  return true;
}

// The "Data" of a cell, by kind, inside the cell's open element. Blank cells, cells of
// no kind and formula cells have none; nor has a cell whose value is not of its kind's form.
void exportData(const ExportContext& ctx, xmldom::Document::Run& run, const StoredCellRef& ref,
                const CSST& strings) {
  const VARIANT& v = ref.value();
  int64_t n;
  double x;
  auto data = [&](std::string_view type, const Value& text) {
    run.start(ctx.data);
    run.attribute(ctx.type, type);
    run.text(text);
    run.end();
  };
  switch (ref.type()) {
    case xlCellTypeInteger:
      if (integerOf(v, n)) data("Number", uint16_t(n));
      break;
    case xlCellTypeFloat:
      if (doubleOf(v, x)) data("Number", x);
      break;
    case xlCellTypeString:
      if (integerOf(v, n)) data("String", strings.Get(n));
      break;
    case xlCellTypeBoolean:
      if (integerOf(v, n)) data("Boolean", int16_t(n));
      break;
    case xlCellTypeError:
      // Readers refuse an error without its text; a code that names no error has none.
      if (integerOf(v, n) && !errorText(n).empty()) data("Error", errorText(n));
      break;
    default:
      break;
  }
}

void exportColumns(ExportContext& ctx, NodeId table, const CWorksheet& sheet, int zeroWidth) {
  const CColumnFormats& columns = sheet.columnFormats();
  int64_t lastCol = sheet.UsedLastCol();
  if (!columns.empty()) lastCol = std::max<int64_t>(lastCol, columns.elements().back()->LastCol());
  ctx.set(table, "ss:ExpandedColumnCount", lastCol + 1);
  for (const Ref<CColumnFormat>& c : columns.elements()) {
    const CColumnFormat::Fields& f = c->fields();
    NodeId column = ctx.add(table, "Column");
    ctx.set(column, ctx.index, int64_t(f.firstCol) + 1);
    if (f.hidden) ctx.set(column, ctx.hidden, 1);
    ctx.set(column, "ss:AutoFitWidth", 0);
    // Characters to points through the pixel width of "0" on the screen.
    ctx.set(column, "ss:Width", f.width * zeroWidth * 72 / machine::screenDpiY());
    const int64_t span = int64_t(f.lastCol) - f.firstCol;
    if (span >= 1) ctx.set(column, "ss:Span", span);
  }
}

// One "Row" per row format in collection order, each with the cells of its row within its
// column span, written straight from the cell store.
void writeRows(const ExportContext& ctx, xmldom::Document::Run& run, const CWorksheet& sheet,
               const CXLSReadWrite& book) {
  const size_t formatCount = book.cellFormats.size();
  const CSST& strings = book.worksheets.sharedStrings();
  const CCellStorage& store = sheet.cells().store();
  MergeMap merges(sheet.mergedCells());
  char styleId[16] = {'s'};
  for (const Ref<CRowFormat>& r : sheet.rowFormats().elements()) {
    const CRowFormat::Fields& f = r->fields();
    run.start(ctx.row);
    run.attribute(ctx.index, uint32_t(f.row) + 1);
    run.attribute(ctx.autoFitHeight, 0);
    run.attribute(ctx.height, f.height);
    if (f.hidden) run.attribute(ctx.hidden, 1);
    if (!merges.empty()) merges.seek(f.row);
    store.forEachInRow(f.row, [&](const StoredCellRef& ref) {
      const uint8_t col = ref.place().col;
      if (col < f.firstCol || col > f.lastCol) return;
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
      const int32_t format = ref.formatIndex();
      if (format >= int32_t(kFirstStyleFormat) && size_t(format) < formatCount) {
        char* end = std::to_chars(styleId + 1, std::end(styleId), format).ptr;
        run.attribute(ctx.styleId, std::string_view(styleId, size_t(end - styleId)));
      }
      exportData(ctx, run, ref, strings);
      run.end();
    });
    run.end();
  }
}

void exportRows(ExportContext& ctx, NodeId table, const CWorksheet& sheet,
                const CXLSReadWrite& book) {
  const CRowFormats& rows = sheet.rowFormats();
  int64_t lastRow = sheet.UsedLastRow();
  if (!rows.empty()) lastRow = std::max<int64_t>(lastRow, rows.elements().back()->Row());
  ctx.set(table, "ss:ExpandedRowCount", lastRow + 1);
  ctx.set(table, "x:FullColumns", 1);
  ctx.set(table, "x:FullRows", 1);
  // The rows are written when the document is: a large sheet's cells are never held as
  // elements or text.
  if (!rows.empty())
    ctx.doc.appendRun(table, [&ctx, &sheet, &book](xmldom::Document::Run& run) {
      writeRows(ctx, run, sheet, book);
    });
}

void exportOptions(ExportContext& ctx, NodeId worksheet, const CWorksheet& sheet) {
  NodeId options = ctx.add(worksheet, "WorksheetOptions");
  ctx.set(options, "xmlns", "urn:schemas-microsoft-com:office:excel");
  const CWorksheetWindow::Fields& w = sheet.worksheetWindow().fields();
  if (sheet.TransitionExpEval()) ctx.add(options, "TransitionExpressionEvaluation");
  if (sheet.TransitionFormEntry()) ctx.add(options, "TransitionFormulaEntry");
  ctx.add(options, "Selected");
  if (w.displayFormulas) ctx.add(options, "DisplayFormulas");
  if (!w.displayGridlines) ctx.add(options, "DoNotDisplayGridlines");
  if (!w.displayZeros) ctx.add(options, "DoNotDisplayZeros");
  if (!w.displayHeadings) ctx.add(options, "DoNotDisplayHeadings");
  if (!w.displayOutline) ctx.add(options, "DoNotDisplayOutline");
  if (w.gridlineColorIndex != 64) ctx.addText(options, "GridlineColorIndex", w.gridlineColorIndex);
  if (w.scrollRow != 0) ctx.addText(options, "TopRowVisible", w.scrollRow);
  if (w.scrollColumn != 0) ctx.addText(options, "LeftColumnVisible", w.scrollColumn);
  ctx.addText(options, "ProtectObjects", "FALSE");
  ctx.addText(options, "ProtectScenarios", "FALSE");
}

}  // namespace

void exportWorksheet(ExportContext& ctx, NodeId workbook, CWorksheet& sheet,
                     const CXLSReadWrite& book, int zeroWidth) {
  sheet.CalcDimensions();
  NodeId worksheet = ctx.add(workbook, "Worksheet");
  ctx.set(worksheet, "ss:Name", sheet.Name());
  NodeId table = ctx.add(worksheet, "Table");
  exportColumns(ctx, table, sheet, zeroWidth);
  exportRows(ctx, table, sheet, book);
  exportOptions(ctx, worksheet, sheet);
}

}  // namespace kelda::xml
