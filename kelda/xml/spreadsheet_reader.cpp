/*
 * Recognizes an XML Spreadsheet 2003 document and fills a workbook from it. readXml empties the
 * workbook, checks the root element and hands each child to the function for its name; they share
 * one ImportContext, which carries the input cursor, the workbook, the styles and the skipped
 * elements. Each function loops over the children of the element the cursor is on, so it must be
 * called while the cursor is still there. Defaults are set before the reading, since many elements
 * state only a departure from them.
 */
#include "kelda/xml/spreadsheet_reader.h"

#include <algorithm>

#include "kelda/format/palette.h"
#include "kelda/model/workbook.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/xml/import_context.h"
#include "kelda/xml/lookup_tables.h"

namespace kelda::xml {

namespace {

// Both names are collected first, so that LastAuthor wins over Author whichever comes first in the
// document. With neither, userName stays.
void importProperties(ImportContext& ctx) {
  std::optional<std::u16string> author, lastAuthor;
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);) {
    const std::string_view name = ctx.in.name();
    if (name == "LastAuthor")
      lastAuthor = fromUtf8(ctx.in.text());
    else if (name == "Author")
      author = fromUtf8(ctx.in.text());
  }
  if (lastAuthor)
    ctx.book.userName = *lastAuthor;
  else if (author)
    ctx.book.userName = *author;
}

void importPalette(ImportContext& ctx) {
  CPalette& palette = CPalette::process();
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);) {
    if (ctx.in.name() != "Color") continue;
    std::optional<int64_t> index;
    std::optional<int32_t> rgb;
    for (const int d = ctx.in.depth(); ctx.in.nextChild(d);) {
      const std::string_view name = ctx.in.name();
      const std::string text = ctx.in.text();
      if (name == "Index") {
        index = integerOf(text);
      } else if (name == "RGB") {
        rgb = rgbOf(text);
      }
    }
    // Index and RGB may come in either order, so the slot is set only after the whole Color is
    // read. A Color lacking either, or with an index outside 0 to kSlots - 1, changes nothing.
    if (index && rgb && *index >= 0 && *index < CPalette::kSlots)
      palette.setSlot(int32_t(*index), *rgb);
  }
}

void importDocumentSettings(ImportContext& ctx) {
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);) {
    const std::string_view name = ctx.in.name();
    if (name == "ReadOnlyRecommended")
      ctx.book.readOnlyRecommended = true;
    else if (name == "Colors")
      importPalette(ctx);
  }
}

// Many settings are bare elements that switch a value by their presence, so an absent one leaves
// what the workbook already held.
void importWorkbookSettings(ImportContext& ctx) {
  CXLSReadWrite& book = ctx.book;
  CWorkbookWindow::Fields& w = book.window.fields();
  book.calculateBeforeSave = true;  // unless the settings say otherwise
  auto number = [&](int64_t& into) {
    if (std::optional<int64_t> n = integerOf(ctx.in.text())) into = *n;
  };
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);) {
    const std::string_view name = ctx.in.name();
    int64_t n = 0;
    // The text is in twentieths of the field's unit: 9000 gives 450. Starting n from the field
    // times 20 makes text that is no integer give the old value back, and the clamp keeps the
    // narrowing to 32 bits in range.
    auto twips = [&](int32_t& field) {
      n = int64_t(field) * 20;
      number(n);
      field = int32_t(std::clamp<int64_t>(n / 20, INT32_MIN, INT32_MAX));
    };
    if (name == "HideHorizontalScrollBar")
      w.displayHorizontalScrollBar = false;
    else if (name == "HideVerticalScrollBar")
      w.displayVerticalScrollBar = false;
    else if (name == "HideWorkbookTabs")
      w.displayWorkbookTabs = false;
    else if (name == "WindowHeight")
      twips(w.height);
    else if (name == "WindowWidth")
      twips(w.width);
    else if (name == "WindowTopX")
      twips(w.left);
    else if (name == "WindowTopY")
      twips(w.top);
    else if (name == "TabRatio") {
      // Thousandths of the window width.
      n = -1;
      // The -1 survives text that is no integer and then fails the range test, so tabRatio stays;
      // 600 gives 0.6.
      number(n);
      if (n >= 0 && n <= 1000) w.tabRatio = double(n) / 1000;
    } else if (name == "ActiveSheet") {
      number(n);
      if (n >= 0 && n <= INT32_MAX) w.selectedWorksheet = int32_t(n);
    } else if (name == "DisplayDrawingObjects") {
      const std::string text = ctx.in.text();
      // The position in kDrawingObjects is the stored value, so the table's order matters; text it
      // does not hold leaves the setting alone.
      for (size_t i = 0; i < kDrawingObjects.size(); ++i)
        if (kDrawingObjects[i] == text) book.displayDrawingObjects = int32_t(i);
    } else if (name == "Calculation") {
      const std::string text = ctx.in.text();
      // Text other than the two names gives 1, so an unknown mode does not keep the earlier
      // setting.
      book.calculation = text == "ManualCalculation"          ? 0
                         : text == "SemiAutomaticCalculation" ? 65535
                                                              : 1;
    } else if (name == "DoNotCalculateBeforeSave")
      book.calculateBeforeSave = false;
    else if (name == "MaxIterations") {
      n = book.maxIterations;
      number(n);
      if (n >= 0 && n <= 32767) book.maxIterations = int32_t(n);
    } else if (name == "MaxChange") {
      if (std::optional<double> v = numberOf(ctx.in.text())) book.maxChange = *v;
    } else if (name == "Date1904")
      book.dateSystem1904 = true;
    else if (name == "RefModeR1C1")
      book.referenceStyle = 0;
    else if (name == "Iteration")
      book.iteration = true;
    else if (name == "PrecisionAsDisplayed")
      book.precisionAsDisplayed = true;
    else if (name == "DoNotSaveLinkValues")
      book.saveLinkValues = false;
    else if (name == "AcceptLabelsInFormulas")
      book.acceptLabelsInFormulas = true;
  }
}

// The panes of the options: counts of rows and columns when frozen, twips when split.
struct PaneOptions {
  // Acted on only after the loop, because FreezePanes may come after the split sizes whose unit it
  // decides.
  bool frozen = false;
  // across is the size above a horizontal split and down the size left of a vertical one; both at
  // 0 means no panes.
  int32_t across = 0, down = 0;
};

void importOptions(ImportContext& ctx, CWorksheet& sheet) {
  CWorksheetWindow::Fields& w = sheet.worksheetWindow().fields();
  CPane2::Fields& pane = sheet.worksheetWindow().pane().fields();
  PaneOptions panes;
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);) {
    const std::string_view name = ctx.in.name();
    auto number = [&](int32_t& field, int64_t lowest, int64_t highest) {
      if (std::optional<int64_t> n = integerOf(ctx.in.text()); n && *n >= lowest && *n <= highest)
        field = int32_t(*n);
    };
    if (name == "TransitionExpressionEvaluation")
      sheet.SetTransitionExpEval(true);
    else if (name == "TransitionFormulaEntry")
      sheet.SetTransitionFormEntry(true);
    else if (name == "DisplayFormulas")
      w.displayFormulas = true;
    else if (name == "DoNotDisplayGridlines")
      w.displayGridlines = false;
    else if (name == "DoNotDisplayZeros")
      w.displayZeros = false;
    else if (name == "DoNotDisplayHeadings")
      w.displayHeadings = false;
    else if (name == "DoNotDisplayOutline")
      w.displayOutline = false;
    else if (name == "GridlineColorIndex") {
      number(w.gridlineColorIndex, INT32_MIN, INT32_MAX);
      w.useAutomaticGridlineColor = false;
    } else if (name == "TopRowVisible")
      number(w.scrollRow, 0, 65535);
    else if (name == "LeftColumnVisible")
      number(w.scrollColumn, 0, 255);
    else if (name == "Zoom") {
      // Goes through a local because the zoom is set by a method. It starts from the present zoom,
      // so 500, outside 10 to 400, sets the same value again.
      int32_t zoom = sheet.Zoom();
      number(zoom, 10, 400);
      sheet.SetZoom(zoom);
    } else if (name == "PageSetup")
      importPageSetup(ctx, sheet);
    else if (name == "Print")
      importPrint(ctx, sheet);
    else if (name == "FitToPage")
      sheet.pageSetup().fields().printZoom = xlFitToPages;
    else if (name == "FreezePanes")
      panes.frozen = true;
    else if (name == "SplitHorizontal")
      number(panes.across, 0, 65535 * 20);
    else if (name == "SplitVertical")
      number(panes.down, 0, 65535 * 20);
    else if (name == "TopRowBottomPane")
      number(pane.scrollRow, 0, 65535);
    else if (name == "LeftColumnRightPane")
      number(pane.scrollColumn, 0, 255);
    else if (name == "ActivePane")
      number(pane.activePaneID, 0, 3);
    else if (name != "Selected" && name != "ProtectObjects" && name != "ProtectScenarios" &&
             name != "FrozenNoSplit")
      ctx.skip(name);
  }
  // With FreezePanes, a SplitHorizontal of 2 freezes two rows. Without it the same element is in
  // twips, 20 to a point, and 1440 becomes 72. FreezePanes with no size above 0 leaves the pane
  // type untouched.
  if (panes.across > 0 || panes.down > 0) {
    pane.type = panes.frozen ? xlPaneFrozen : xlPaneSplit;
    if (panes.frozen) {
      pane.frozenRows = panes.across;
      pane.frozenColumns = panes.down;
    } else {
      pane.splitHorizontalY = panes.across / 20;
      pane.splitVerticalX = panes.down / 20;
    }
  }
}

void importWorksheet(ImportContext& ctx) {
  const std::u16string name = fromUtf8(ctx.ss("Name").value_or(""));
  // An unnamed sheet is named by its place: with two sheets already there it becomes Sheet3, as
  // the size is read before appendNew adds the new one.
  CWorksheet& sheet = ctx.book.worksheets.appendNew(
      name.empty()
          ? u"Sheet" + std::u16string(fromUtf8(std::to_string(ctx.book.worksheets.size() + 1)))
          : name);
  // Comes before the loop so that a sheet without WorksheetOptions still gets the format's print
  // defaults.
  startPageSetup(sheet);
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);) {
    const std::string_view element = ctx.in.name();
    if (element == "Table")
      importTable(ctx, sheet);
    else if (element == "WorksheetOptions")
      importOptions(ctx, sheet);
    else if (element == "PageBreaks")
      importPageBreaks(ctx, sheet);
    else
      ctx.skip(element);
  }
}

}  // namespace

// A quick test on the first 4096 bytes, without parsing: after a UTF-8 byte order mark and white
// space the text must open with "<", then hold the namespace or the Excel.Sheet progid. Passing it
// does not mean readXml will accept the document, which needs a Workbook root in that namespace.
bool looksLikeXmlSpreadsheet(std::string_view bytes) {
  std::string_view head = bytes.substr(0, 4096);
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  while (!head.empty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' ||
                           head.front() == '\n'))
    head.remove_prefix(1);
  if (head.substr(0, 1) != "<") return false;
  return head.find(kSpreadsheetNs) != std::string_view::npos ||
         head.find("progid=\"Excel.Sheet\"") != std::string_view::npos;
}

XmlReadResult readXml(std::string_view bytes, CXLSReadWrite& book) {
  XmlReadResult result;
  // The workbook's earlier content is gone from here on, even when the read then fails.
  book.ResetContent();
  book.InitContent();
  book.fileFormat = 0;
  XmlInput in(bytes);
  ImportContext ctx{in, book, result.diagnostics, {}, {}};
  if (!in.nextChild(-1) || in.name() != "Workbook" || in.ns() != kSpreadsheetNs) {
    result.message = !in.error().empty()
                         ? in.error()
                         : "the XML document is not an XML Spreadsheet 2003 workbook "
                           "(its root is not a Workbook of that format)";
    return result;
  }
  // Put in before the children are read, so the name is known even when the document has no
  // Styles.
  ctx.styles["Default"] = kDefaultCellFormat;
  for (const int depth = in.depth(); in.nextChild(depth);) {
    const std::string_view name = in.name();
    if (name == "DocumentProperties")
      importProperties(ctx);
    else if (name == "OfficeDocumentSettings")
      importDocumentSettings(ctx);
    else if (name == "ExcelWorkbook")
      importWorkbookSettings(ctx);
    else if (name == "Styles")
      importStyles(ctx);
    else if (name == "Worksheet")
      importWorksheet(ctx);
    else
      ctx.skip(name);
  }
  // A parse error also ends the loop, so it has to be asked for here. The workbook then keeps what
  // was read up to that point, and the result is not marked as read.
  if (!in.error().empty()) {
    result.message = in.error();
    return result;
  }
  // Sorted by element name so that the notes come in the same order whatever order ctx.skipped
  // yields.
  std::vector<std::pair<std::string, size_t>> skipped(ctx.skipped.begin(), ctx.skipped.end());
  std::sort(skipped.begin(), skipped.end());
  for (const auto& [element, count] : skipped)
    result.diagnostics.add(
        {Severity::Note, "XML", -1, "", -1,
         std::to_string(count) + " " + element + " element" + (count == 1 ? "" : "s"), "not kept"});
  result.read = true;
  return result;
}

}  // namespace kelda::xml
