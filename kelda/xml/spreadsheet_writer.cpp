/*
 * Turns a workbook into an XML Spreadsheet 2003 document by building the whole DOM tree first and
 * turning it into text afterwards. Each public write function makes its own ExportContext, has
 * build() fill it, then takes the text out as UTF-8, in pieces, or as UTF-16. The context carries
 * the document, the prepared names and the date parts of the cell formats from step to step, so
 * the order inside build() matters. What the export leaves out is counted separately, from the
 * workbook and not from the tree.
 */
#include "kelda/xml/spreadsheet_writer.h"

#include <algorithm>
#include <cmath>

#include "kelda/format/date_parts.h"
#include "kelda/format/palette.h"
#include "kelda/model/unkept_features.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/machine/clock.h"
#include "kelda/platform/machine/screen.h"
#include "kelda/platform/machine/text_metrics.h"
#include "kelda/xml/cell_notes.h"
#include "kelda/xml/export_context.h"
#include "kelda/xml/lookup_tables.h"
#include "kelda/xml/number_format_text.h"

namespace kelda::xml {

namespace {

constexpr std::string_view kSpreadsheetNs = "urn:schemas-microsoft-com:office:spreadsheet";
constexpr std::string_view kOfficeNs = "urn:schemas-microsoft-com:office:office";
constexpr std::string_view kExcelNs = "urn:schemas-microsoft-com:office:excel";

// The xmlns attribute makes the office namespace the default for this element and its children, so
// they need no prefix.
void exportProperties(ExportContext& ctx, NodeId workbook, const CXLSReadWrite& book) {
  NodeId props = ctx.add(workbook, "DocumentProperties");
  ctx.set(props, "xmlns", kOfficeNs);
  ctx.addText(props, "LastAuthor", book.userName);
  // The clock is read at each export, so two exports of an unchanged workbook can differ here.
  ctx.addText(props, "Created", machine::formatUtcTime(machine::currentUtcTime()));
  ctx.addText(props, "Version", "11.5606");
  ctx.addText(props, "MorvVersion", "5.1.4.520");
}

// The colours come from the palette of the process, not from the workbook, which gives only the
// read-only flag. Every slot is written, with its index counted from 0.
void exportPalette(ExportContext& ctx, NodeId workbook, const CXLSReadWrite& book) {
  NodeId settings = ctx.add(workbook, "OfficeDocumentSettings");
  ctx.set(settings, "xmlns", kOfficeNs);
  if (book.readOnlyRecommended) ctx.add(settings, "ReadOnlyRecommended");
  NodeId colors = ctx.add(settings, "Colors");
  const CPalette& palette = CPalette::process();
  for (int32_t s = 0; s < CPalette::kSlots; ++s) {
    NodeId color = ctx.add(colors, "Color");
    ctx.addText(color, "Index", s);
    ctx.addText(color, "RGB", std::string_view(ColorText(palette.slot(s))));
  }
}

// Most settings are written only when they differ from a default. A flag is an empty element whose
// presence is its value, so a default flag must leave no element at all.
void exportWorkbookSettings(ExportContext& ctx, NodeId workbook, const CXLSReadWrite& book) {
  NodeId wb = ctx.add(workbook, "ExcelWorkbook");
  ctx.set(wb, "xmlns", kExcelNs);
  const CWorkbookWindow::Fields& w = book.window.fields();
  if (!w.displayHorizontalScrollBar) ctx.add(wb, "HideHorizontalScrollBar");
  if (!w.displayVerticalScrollBar) ctx.add(wb, "HideVerticalScrollBar");
  if (!w.displayWorkbookTabs) ctx.add(wb, "HideWorkbookTabs");
  // The window's place in twips.
  ctx.addText(wb, "WindowHeight", int64_t(w.height) * 20);
  // The cast comes before the multiplication, so the product is formed in 64 bits: a width of
  // 200,000,000 gives 4,000,000,000, which a signed 32-bit number cannot hold.
  ctx.addText(wb, "WindowWidth", int64_t(w.width) * 20);
  ctx.addText(wb, "WindowTopX", int64_t(w.left) * 20);
  ctx.addText(wb, "WindowTopY", int64_t(w.top) * 20);
  // The sheet tabs' share of the window in thousandths.
  if (w.tabRatio >= 0 && w.tabRatio <= 1)
    ctx.addText(wb, "TabRatio", std::lround(w.tabRatio * 1000));
  if (w.selectedWorksheet != 0) ctx.addText(wb, "ActiveSheet", w.selectedWorksheet);
  // Two cases write nothing: the value 0, and a value for which the table has no text.
  if (book.displayDrawingObjects != 0) {
    std::string_view text = lookup(kDrawingObjects, book.displayDrawingObjects);
    if (!text.empty()) ctx.addText(wb, "DisplayDrawingObjects", text);
  }
  // Automatic calculation (1) is the format's default; a mode it has no word for is
  // left out like one beyond any other table.
  if (book.calculation == 0)
    ctx.addText(wb, "Calculation", "ManualCalculation");
  else if (book.calculation == 65535)
    ctx.addText(wb, "Calculation", "SemiAutomaticCalculation");
  if (!book.calculateBeforeSave) ctx.add(wb, "DoNotCalculateBeforeSave");
  if (book.maxIterations != 100) ctx.addText(wb, "MaxIterations", book.maxIterations);
  // The comparison is exact: the double 0.001 is left out, and a value that differs from it even
  // in the last bit is written.
  if (book.maxChange != 0.001) ctx.addText(wb, "MaxChange", book.maxChange);
  if (book.dateSystem1904) ctx.add(wb, "Date1904");
  if (book.referenceStyle == 0) ctx.add(wb, "RefModeR1C1");
  if (book.iteration) ctx.add(wb, "Iteration");
  if (book.precisionAsDisplayed) ctx.add(wb, "PrecisionAsDisplayed");
  if (!book.saveLinkValues) ctx.add(wb, "DoNotSaveLinkValues");
  if (book.acceptLabelsInFormulas) ctx.add(wb, "AcceptLabelsInFormulas");
  ctx.addText(wb, "ProtectStructure", "False");
  ctx.addText(wb, "ProtectWindows", "False");
}

// Fills the context's document in the order the elements appear in the text. The worksheets come
// last because they need the date parts, the zero width and the active position worked out before
// them.
void build(ExportContext& ctx, CXLSReadWrite& book) {
  xmldom::Document& doc = ctx.doc;
  doc.appendChild(doc.document(), doc.createProcessingInstruction("xml", "version=\"1.0\""));
  doc.appendChild(doc.document(),
                  doc.createProcessingInstruction("mso-application", "progid=\"Excel.Sheet\""));
  // The element stays detached while its children are added and joins the document at the end,
  // after the two processing instructions.
  NodeId workbook = doc.createElement("Workbook");
  ctx.set(workbook, "xmlns", kSpreadsheetNs);
  ctx.set(workbook, "xmlns:o", kOfficeNs);
  ctx.set(workbook, "xmlns:x", kExcelNs);
  // The same namespace is bound twice: as the default for elements, and to a prefix for
  // attributes, because in XML an attribute without a prefix belongs to no namespace.
  ctx.set(workbook, "xmlns:ss", kSpreadsheetNs);
  ctx.set(workbook, "xmlns:html", "http://www.w3.org/TR/REC-html40");

  exportProperties(ctx, workbook, book);
  exportPalette(ctx, workbook, book);
  exportWorkbookSettings(ctx, workbook, book);

  ctx.setDates(book);
  // font0 may refer to this object, so it has to live until the styles are written and the zero
  // width is measured.
  Ref<CXFont> fallback = make<CXFont>();
  const CXFont& font0 = baseFont(book, *fallback);
  exportStyles(ctx, workbook, book, font0);
  const int zeroWidth = machine::zeroWidthPixels(font0.Name(), font0.pointSize());
  // The active sheet, or the first when the window names none of them.
  const auto& sheets = book.worksheets.elements();
  // With three sheets, 2 stays 2, while -1 and 3 both end as 0. A workbook without sheets also
  // gives 0, but then the loop below does not run.
  size_t active = size_t(std::max(0, book.window.fields().selectedWorksheet));
  if (active >= sheets.size()) active = 0;
  for (size_t i = 0; i < sheets.size(); ++i)
    exportWorksheet(ctx, workbook, *sheets[i], book, zeroWidth, i == active);

  doc.appendChild(doc.document(), workbook);
}

}  // namespace

// Red is in the lowest byte and blue in the third, the reverse of the text's order: 0x336699
// becomes "#996633". The top byte is ignored.
ColorText::ColorText(int32_t bgr) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const uint32_t v = uint32_t(bgr);
  const uint8_t channels[3] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};  // red, green, blue
  text_[0] = '#';
  for (int i = 0; i < 3; ++i) {
    // Channel i fills positions 1 + 2i and 2 + 2i, high digit first, so blue ends at position 6.
    text_[1 + 2 * i] = kHex[channels[i] >> 4];
    text_[2 + 2 * i] = kHex[channels[i] & 15];
  }
}

// Asks the document once for each name used on rows, cells and their notes, and keeps the results
// for reuse. The names come from doc, so doc has to be constructed before them.
ExportContext::ExportContext()
    : row(doc.name("Row")),
      cell(doc.name("Cell")),
      data(doc.name("Data")),
      index(doc.name("ss:Index")),
      styleId(doc.name("ss:StyleID")),
      type(doc.name("ss:Type")),
      mergeAcross(doc.name("ss:MergeAcross")),
      mergeDown(doc.name("ss:MergeDown")),
      formula(doc.name("ss:Formula")),
      arrayRange(doc.name("ss:ArrayRange")),
      autoFitHeight(doc.name("ss:AutoFitHeight")),
      height(doc.name("ss:Height")),
      hidden(doc.name("ss:Hidden")),
      href(doc.name("ss:HRef")),
      hrefScreenTip(doc.name("ss:HRefScreenTip")),
      comment(doc.name("Comment")),
      author(doc.name("ss:Author")),
      showAlways(doc.name("ss:ShowAlways")),
      commentData(doc.name("ss:Data")),
      xmlns(doc.name("xmlns")) {}

void ExportContext::setDates(const CXLSReadWrite& book) {
  system1904 = book.dateSystem1904;
  // One entry per cell format, at the same position. Entries the loop passes over stay None, and
  // assign() clears what an earlier call left.
  dateFormats.assign(book.cellFormats.size(), DateParts::None);
  // Only the formats that become styles: a cell of any other format has the Default style,
  // which shows numbers as numbers. The parts are those of the format as the style writes it
  // (Excel's name of a built-in format stands for its code), so a reader sees the same.
  std::string buffer;
  for (size_t i = kFirstStyleFormat; i < dateFormats.size(); ++i) {
    const int32_t id = book.cellFormats.at(i)->NumberFormatIndex();
    // Id 0, a negative id and one past the table keep None. The sign is tested before the cast,
    // which would turn a negative id into a huge position.
    if (id <= 0 || size_t(id) >= book.numberFormats.size()) continue;
    const std::string_view text = formatText(book.numberFormats, size_t(id), buffer);
    const std::optional<std::u16string_view> named = namedFormatCode(text);
    // A name is replaced by the code it stands for before the parts are looked for; any other text
    // is taken as the code itself.
    dateFormats[i] = numberFormatDateParts(id, named ? std::u16string(*named) : fromUtf8(text));
  }
}

// Returns a reference to one of its arguments' objects, never a copy, so the caller must keep the
// fallback alive as long as the result is used.
const CXFont& baseFont(const CXLSReadWrite& book, const CXFont& fallback) {
  const CXFont* font = book.fonts.at(0);
  return font ? *font : fallback;
}

void writeXml(CXLSReadWrite& book, std::string& out) {
  ExportContext ctx;
  build(ctx, book);
  ctx.doc.serialize(out);
}

// The tree is complete before the sink gets its first piece; only the text is handed over in
// parts.
void writeXml(CXLSReadWrite& book, const std::function<void(std::string_view)>& sink) {
  ExportContext ctx;
  build(ctx, book);
  xmldom::Output out(sink);
  ctx.doc.serialize(out);
  // Hands over what is still buffered; without it the end of the document could be missing.
  out.flush();
}

std::string writeXml(CXLSReadWrite& book) {
  std::string out;
  writeXml(book, out);
  return out;
}

std::string notWritten(const CXLSReadWrite& book) {
  // A copy, so that adding the pictures does not change the counts kept in the workbook.
  UnkeptFeatures left = book.unkept;
  NotesLeftOut notes;
  for (const Ref<CWorksheet>& sheet : book.worksheets.elements()) {
    left.add(UnkeptFeature::Picture, sheet->pictures().size());
    // Notes are summed over all sheets before any wording is chosen: one left-out comment on each
    // of two sheets counts as 2 and takes the plural.
    const NotesLeftOut n = notesLeftOut(*sheet);
    notes.comments += n.comments;
    notes.links += n.links;
    notes.linkRanges += n.linkRanges;
    notes.linkTexts += n.linkTexts;
    notes.linkFrames += n.linkFrames;
  }
  // The model's own summary comes first, then the notes in the order of the calls below, so that
  // order is the order of the text.
  std::string text = left.summary();
  auto add = [&](size_t n, const char* one, const char* many) {
    appendCounted(text, n, one, many);
  };
  add(notes.comments, "a comment that shares a cell or lies under a merged range",
      "comments that share a cell or lie under a merged range");
  add(notes.links, "a hyperlink that shares a cell or lies under a merged range",
      "hyperlinks that share a cell or lie under a merged range");
  add(notes.linkRanges, "a hyperlink over a range (written on its first cell)",
      "hyperlinks over ranges (written on their first cells)");
  add(notes.linkTexts, "a hyperlink's display text other than its cell's",
      "hyperlinks' display texts other than their cells'");
  add(notes.linkFrames, "a hyperlink's target frame", "hyperlinks' target frames");
  return text;
}

// What is left out does not stop an export, and the write functions above do not report it; a
// caller who wants the warning asks for it here.
Diagnostics exportDiagnostics(const CXLSReadWrite& book) {
  Diagnostics out;
  const std::string left = notWritten(book);
  if (!left.empty()) out.add({Severity::Warning, "", -1, "", -1, "not written: " + left, ""});
  return out;
}

// The text is made straight from the tree, not by converting the UTF-8 output.
std::u16string writeXmlUtf16(CXLSReadWrite& book) {
  ExportContext ctx;
  build(ctx, book);
  return ctx.doc.toUtf16();
}

}  // namespace kelda::xml
