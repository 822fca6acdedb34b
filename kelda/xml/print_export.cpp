// A worksheet's print settings in its options (PageSetup, FitToPage, Print) and its manual
// page breaks (PageBreaks), written as Excel writes them: each value only where it differs
// from the format's default, margins in inches.
#include <optional>
#include <string>

#include "kelda/model/worksheet.h"
#include "kelda/xml/export_context.h"
#include "kelda/xml/page_defaults.h"

namespace kelda::xml {

namespace {

// A Header or Footer element: its margin when not the default, its text when there is one.
// Whether it was written.
bool exportHeader(ExportContext& ctx, NodeId setup, std::string_view element, double points,
                  double defaultInches, const std::u16string& text) {
  // Points become inches before the comparison, since the default is held in inches: a header
  // margin of 36 points gives 0.5, equals the default and is left out, while 54 gives 0.75 and is
  // written.
  const double inches = points / kPointsPerInch;
  if (inches == defaultInches && text.empty()) return false;
  NodeId e = ctx.add(setup, element);
  if (inches != defaultInches) ctx.set(e, "x:Margin", inches);
  if (!text.empty()) ctx.set(e, "x:Data", text);
  return true;
}

}  // namespace

// FitToPage goes straight under options rather than into PageSetup, so it is written even when
// PageSetup turns out empty and is not placed.
void exportPageSetup(ExportContext& ctx, NodeId options, const CWorksheet& sheet) {
  const CPageSetup::Fields& p = sheet.pageSetup().fields();
  // Made apart and placed only when it holds something.
  NodeId setup = ctx.doc.createElement("PageSetup");
  bool any = false;
  // This test has to name every condition used inside the block: an attribute added below but not
  // here would be lost on a sheet with no other layout setting.
  if (p.printOrientation == xlLandscape || p.centerHorizontally || p.centerVertically ||
      !p.autoPageNumber) {
    NodeId layout = ctx.add(setup, "Layout");
    if (p.printOrientation == xlLandscape) ctx.set(layout, "x:Orientation", "Landscape");
    if (p.centerHorizontally) ctx.set(layout, "x:CenterHorizontal", 1);
    if (p.centerVertically) ctx.set(layout, "x:CenterVertical", 1);
    // Written only when numbering is not automatic; importPageSetup takes the attribute's presence
    // as the sign that autoPageNumber is false.
    if (!p.autoPageNumber) ctx.set(layout, "x:StartPageNumber", p.firstPageNumber);
    any = true;
  }
  // The |= evaluates its right side each time. Written as any || exportHeader(...), the call would
  // be skipped once Layout had set any, and the header would be lost.
  any |= exportHeader(ctx, setup, "Header", p.headerMargin, kDefaultHeaderMargin,
                      headerText(p.leftHeader, p.centerHeader, p.rightHeader));
  any |= exportHeader(ctx, setup, "Footer", p.footerMargin, kDefaultFooterMargin,
                      headerText(p.leftFooter, p.centerFooter, p.rightFooter));
  const std::pair<const char*, double> margins[] = {{"x:Bottom", p.bottomMargin},
                                                    {"x:Left", p.leftMargin},
                                                    {"x:Right", p.rightMargin},
                                                    {"x:Top", p.topMargin}};
  // Paired with margins by index, so both arrays keep the order bottom, left, right, top. A bottom
  // margin of 54 points is 0.75 inches, differs from 1 and is written.
  const double defaults[] = {kDefaultBottomMargin, kDefaultLeftMargin, kDefaultRightMargin,
                             kDefaultTopMargin};
  // Empty until the first margin that differs, so PageMargins is created at most once, and not at
  // all when the four are defaults.
  std::optional<NodeId> pageMargins;
  for (size_t i = 0; i < 4; ++i) {
    const double inches = margins[i].second / kPointsPerInch;
    if (inches == defaults[i]) continue;
    if (!pageMargins) pageMargins = ctx.add(setup, "PageMargins");
    ctx.set(*pageMargins, margins[i].first, inches);
  }
  if (any || pageMargins) ctx.doc.appendChild(options, setup);
  if (p.printZoom == xlFitToPages) ctx.add(options, "FitToPage");
}

void exportPrint(ExportContext& ctx, NodeId options, const CWorksheet& sheet) {
  const CPageSetup::Fields& p = sheet.pageSetup().fields();
  // Made apart and placed only when it holds something.
  NodeId print = ctx.doc.createElement("Print");
  bool any = false;
  // Adds an element whose presence alone is the setting; importPrint does not look at its text.
  auto flag = [&](std::string_view name) {
    ctx.add(print, name);
    any = true;
  };
  auto value = [&](std::string_view name, const Value& v) {
    ctx.addText(print, name, v);
    any = true;
  };
  if (p.blackAndWhite) flag("BlackAndWhite");
  if (p.draftQuality) flag("DraftQuality");
  if (p.fitToPagesWide != 1) value("FitWidth", p.fitToPagesWide);
  if (p.fitToPagesTall != 1) value("FitHeight", p.fitToPagesTall);
  if (p.printOrder == xlOverThenDown) flag("LeftToRight");
  if (p.printNotes)
    value("CommentsLayout", p.printComments == xlPrintWorksheetEnd ? "SheetEnd" : "InPlace");
  // Indexed by printErrors itself, so the names must follow the order of the enum's values. The
  // test against 4 keeps larger values from indexing past the end.
  static constexpr std::string_view kErrors[] = {"", "Blank", "Dash", "NA"};
  if (p.printErrors != xlPrintErrorsAsDisplayed && p.printErrors < 4)
    value("PrintErrors", kErrors[p.printErrors]);
  // The printer's fields only when they hold its settings.
  if (p.printerSettingsValid) {
    flag("ValidPrinterInfo");
    if (p.pageSize != kDefaultPaperSize) value("PaperSizeIndex", p.pageSize);
    if (p.scalingFactor != 100) value("Scale", p.scalingFactor);
    // Both resolutions are written without comparing them to a default, unlike the paper size,
    // scale and copies around them.
    value("HorizontalResolution", p.printResolution);
    value("VerticalResolution", p.printVResolution);
    if (p.printCopies != 1) value("NumberofCopies", p.printCopies);
  }
  if (p.printGridlines) flag("Gridlines");
  if (p.printHeadings) flag("RowColHeadings");
  if (any) ctx.doc.appendChild(options, print);
}

// Column breaks go first, then row breaks, each list only when it has entries; a sheet with
// neither gets no PageBreaks element.
void exportPageBreaks(ExportContext& ctx, NodeId worksheet, const CWorksheet& sheet) {
  const CHPageBreaks& rows = sheet.hPageBreaks();
  const CVPageBreaks& columns = sheet.vPageBreaks();
  if (rows.empty() && columns.empty()) return;
  NodeId breaks = ctx.add(worksheet, "PageBreaks");
  ctx.set(breaks, "xmlns", "urn:schemas-microsoft-com:office:excel");
  if (!columns.empty()) {
    NodeId list = ctx.add(breaks, "ColBreaks");
    for (const Ref<CVPageBreak>& b : columns.elements()) {
      const CVPageBreak::Fields& f = b->fields();
      NodeId e = ctx.add(list, "ColBreak");
      ctx.addText(e, "Column", f.col);
      // A start of 0 can be left out because importPageBreaks begins from 0; the end is written
      // for each break.
      if (f.firstRow != 0) ctx.addText(e, "RowStart", f.firstRow);
      ctx.addText(e, "RowEnd", f.lastRow);
    }
  }
  if (!rows.empty()) {
    NodeId list = ctx.add(breaks, "RowBreaks");
    for (const Ref<CHPageBreak>& b : rows.elements()) {
      const CHPageBreak::Fields& f = b->fields();
      NodeId e = ctx.add(list, "RowBreak");
      ctx.addText(e, "Row", f.row);
      if (f.firstCol != 0) ctx.addText(e, "ColStart", f.firstCol);
      ctx.addText(e, "ColEnd", f.lastCol);
    }
  }
}

}  // namespace kelda::xml
