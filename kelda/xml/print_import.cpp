// A worksheet's print settings (PageSetup, FitToPage, Print in its options) and manual page
// breaks (PageBreaks) read back: what the options leave out keeps the format's defaults
// (kelda/xml/page_defaults.h), which each sheet starts from.
#include <algorithm>

#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/xml/import_context.h"
#include "kelda/xml/page_defaults.h"

namespace kelda::xml {

namespace {

// A margin in inches as points; nullopt for text that is no margin.
std::optional<double> marginOf(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::optional<double> inches = numberOf(*text);
  // The negated test also turns away NaN, for which both comparisons are false. "0.75" gives 54
  // points; "100" and "-1" give nullopt, so the callers keep the margin they had.
  if (!inches || !(*inches >= 0 && *inches < 100)) return std::nullopt;
  return *inches * kPointsPerInch;
}

// A 16-bit field from the current element's text, when it is a number in range.
template <class Field>
void numberInto(ImportContext& ctx, Field& field, int64_t lowest, int64_t highest) {
  // Text that is no integer or lies outside the bounds leaves the field as it was: "40000" for
  // FitWidth changes nothing. The bounds must fit Field, since the cast does not check.
  if (std::optional<int64_t> n = integerOf(ctx.in.text()); n && *n >= lowest && *n <= highest)
    field = Field(*n);
}

}  // namespace

// Has to run before a sheet's options are read: it replaces the whole set of fields, so running it
// later would wipe what importPageSetup and importPrint had stored.
void startPageSetup(CWorksheet& sheet) {
  CPageSetup::Fields& p = sheet.pageSetup().fields();
  p = xmlPageDefaults();
  // Until a ValidPrinterInfo says otherwise.
  p.printerSettingsValid = false;
}

void importPageSetup(ImportContext& ctx, CWorksheet& sheet) {
  CPageSetup::Fields& p = sheet.pageSetup().fields();
  // The depth is taken once, while the cursor is still on the PageSetup element, because
  // ctx.in.depth() follows the cursor as it moves into the children.
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);) {
    const std::string_view name = ctx.in.name();
    if (name == "Layout") {
      if (ctx.x("Orientation") == "Landscape") p.printOrientation = xlLandscape;
      // A missing attribute compares unequal to "1", so a Layout sets both centerings, off
      // included, while the orientation changes only for Landscape.
      p.centerHorizontally = ctx.x("CenterHorizontal") == "1";
      p.centerVertically = ctx.x("CenterVertical") == "1";
      if (auto start = ctx.x("StartPageNumber"))
        if (auto n = integerOf(*start); n && *n >= INT16_MIN && *n <= INT16_MAX) {
          // A start number that parses and fits 16 bits also turns automatic numbering off;
          // otherwise both fields stay as they were.
          p.autoPageNumber = false;
          p.firstPageNumber = int16_t(*n);
        }
    } else if (name == "Header" || name == "Footer") {
      const bool header = name == "Header";
      if (auto m = marginOf(ctx.x("Margin"))) (header ? p.headerMargin : p.footerMargin) = *m;
      // When Data is present the three sections are replaced together; without it the text already
      // there stays.
      if (auto data = ctx.x("Data")) {
        HeaderSections s = headerSections(fromUtf8(*data));
        (header ? p.leftHeader : p.leftFooter) = std::move(s.left);
        (header ? p.centerHeader : p.centerFooter) = std::move(s.center);
        (header ? p.rightHeader : p.rightFooter) = std::move(s.right);
      }
    } else if (name == "PageMargins") {
      if (auto m = marginOf(ctx.x("Bottom"))) p.bottomMargin = *m;
      if (auto m = marginOf(ctx.x("Left"))) p.leftMargin = *m;
      if (auto m = marginOf(ctx.x("Right"))) p.rightMargin = *m;
      if (auto m = marginOf(ctx.x("Top"))) p.topMargin = *m;
    } else {
      ctx.skip(name);
    }
  }
}

// Flags are set by an element's presence, whatever its text. The printer fields are stored whether
// or not ValidPrinterInfo is there, so its place among them does not matter; printerSettingsValid
// alone records it.
void importPrint(ImportContext& ctx, CWorksheet& sheet) {
  CPageSetup::Fields& p = sheet.pageSetup().fields();
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);) {
    const std::string_view name = ctx.in.name();
    if (name == "BlackAndWhite")
      p.blackAndWhite = true;
    else if (name == "DraftQuality")
      p.draftQuality = true;
    else if (name == "FitWidth")
      numberInto(ctx, p.fitToPagesWide, INT16_MIN, INT16_MAX);
    else if (name == "FitHeight")
      numberInto(ctx, p.fitToPagesTall, INT16_MIN, INT16_MAX);
    else if (name == "LeftToRight")
      p.printOrder = xlOverThenDown;
    else if (name == "CommentsLayout") {
      const std::string text = ctx.in.text();
      // Other text turns the notes off and leaves printComments alone.
      p.printNotes = text == "InPlace" || text == "SheetEnd";
      if (p.printNotes) p.printComments = text == "SheetEnd" ? xlPrintWorksheetEnd : xlPrintInPlace;
    } else if (name == "PrintErrors") {
      const std::string text = ctx.in.text();
      // The reverse of kErrors in exportPrint; text other than the three names means errors print
      // as displayed.
      p.printErrors = text == "Blank"  ? xlPrintErrorsNot
                      : text == "Dash" ? xlPrintErrorsAsDash
                      : text == "NA"   ? xlPrintErrorsAsNA
                                       : xlPrintErrorsAsDisplayed;
    } else if (name == "ValidPrinterInfo")
      p.printerSettingsValid = true;
    else if (name == "PaperSizeIndex")
      numberInto(ctx, p.pageSize, 0, 65535);
    else if (name == "Scale")
      numberInto(ctx, p.scalingFactor, INT16_MIN, INT16_MAX);
    else if (name == "HorizontalResolution")
      numberInto(ctx, p.printResolution, INT16_MIN, INT16_MAX);
    else if (name == "VerticalResolution")
      numberInto(ctx, p.printVResolution, INT16_MIN, INT16_MAX);
    else if (name == "NumberofCopies")
      numberInto(ctx, p.printCopies, INT16_MIN, INT16_MAX);
    else if (name == "Gridlines")
      p.printGridlines = true;
    else if (name == "RowColHeadings")
      p.printHeadings = true;
    else
      ctx.skip(name);
  }
}

void importPageBreaks(ImportContext& ctx, CWorksheet& sheet) {
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);) {
    const std::string_view list = ctx.in.name();
    if (list != "ColBreaks" && list != "RowBreaks") {
      ctx.skip(list);
      continue;
    }
    // One loop reads both lists. For a column break the place is a column and the span is rows;
    // for a row break it is the other way round.
    const bool columns = list == "ColBreaks";
    for (const int d = ctx.in.depth(); ctx.in.nextChild(d);) {
      if (ctx.in.name() != (columns ? "ColBreak" : "RowBreak")) {
        ctx.skip(ctx.in.name());
        continue;
      }
      // The place, and the first and last cell across it.
      std::optional<int32_t> at;
      const int32_t limit = columns ? 65535 : 255;
      int32_t first = 0, last = limit;
      for (const int e = ctx.in.depth(); ctx.in.nextChild(e);) {
        const std::string_view name = ctx.in.name();
        std::optional<int64_t> n = integerOf(ctx.in.text());
        if (!n) continue;
        // A place out of range is dropped but a span is clamped: Column 300 leaves at empty, so
        // the break is not added, while RowEnd 70000 becomes 65535.
        if (name == (columns ? "Column" : "Row") && *n >= 0 && *n <= (columns ? 255 : 65535))
          at = int32_t(*n);
        else if (name == (columns ? "RowStart" : "ColStart"))
          first = int32_t(std::clamp<int64_t>(*n, 0, limit));
        else if (name == (columns ? "RowEnd" : "ColEnd"))
          last = int32_t(std::clamp<int64_t>(*n, 0, limit));
      }
      if (!at) continue;
      if (columns) {
        auto b = make<CVPageBreak>();
        // Filled by position: the place, a value-initialized member, then the first and last cell,
        // so this depends on the order in which Fields declares them.
        b->fields() = {*at, {}, first, last};
        sheet.vPageBreaks().append(std::move(b));
      } else {
        auto b = make<CHPageBreak>();
        b->fields() = {*at, {}, first, last};
        sheet.hPageBreaks().append(std::move(b));
      }
    }
  }
}

}  // namespace kelda::xml
