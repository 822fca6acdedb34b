/*
 * Gathers facts about a workbook that has already been read into a plain WorkbookSummary, then
 * prints that summary as indented text or as one JSON object. summarize() is the one step that
 * touches the control and the read result; both printers work from the summary alone, so it has to
 * run first. The closed flag it sets decides how far they go: an encrypted file that stayed closed
 * is reported with its container, version, encryption and diagnostics, and without tables or
 * sheets. Per sheet, one pass over the stored cells gives the used range and the cell counts, and
 * a second pass over the formulas finds those that cannot be rendered.
 */
#include "tools/workbook_summary.h"

#include "kelda/control/control.h"
#include "kelda/model/formula_renderer.h"
#include "kelda/platform/automation/bstr.h"
#include "tools/json.h"
#include "tools/number_text.h"
#include "tools/workbook_file.h"

namespace kelda::tools {

// None leaves the switch and shares the last return with values outside the enumerators. Without a
// default label, a compiler that checks switches can point at a container kind added later.
std::string containerName(XLSContainer container) {
  switch (container) {
    case XLSContainer::CompoundWorkbook:
      return "compound document, stream Workbook";
    case XLSContainer::CompoundBook:
      return "compound document, stream Book";
    case XLSContainer::Plain:
      return "plain BIFF file";
    case XLSContainer::XmlSpreadsheet:
      return "XML Spreadsheet 2003 file";
    case XLSContainer::None:
      break;
  }
  return "compound document without a workbook stream";
}

// Values other than the two hidden ones read as "visible". summaryText compares against that exact
// word to leave out the suffix, so the two must change together.
std::string visibilityName(int32_t visible) {
  switch (visible) {
    case xlSheetHidden:
      return "hidden";
    case xlSheetVeryHidden:
      return "very hidden";
    default:
      return "visible";
  }
}

// Call this once per result: a second call would find its diagnostics already moved away. The
// control is only read, through a const reference to its workbook.
WorkbookSummary summarize(const std::string& path, CKeldaCtrl& ctl, biff::ReadResult& result) {
  const CXLSReadWrite& book = ctl.workbook();
  WorkbookSummary s;
  s.file = path;
  s.container = containerName(result.container);
  s.version = biffName(book.fileFormat);
  s.encryption = result.encryption;
  // Only these three outcomes count as closed. The code below still runs for such a file, and the
  // printers then skip what it fills in.
  s.closed = result.outcome == biff::ReadOutcome::NeedsPassword ||
             result.outcome == biff::ReadOutcome::WrongPassword ||
             result.outcome == biff::ReadOutcome::EncryptionUnsupported;
  s.diagnostics = std::move(result.diagnostics);
  s.dateSystem1904 = book.dateSystem1904;
  // The table's placeholder at index 4, which no font record uses, is not counted.
  s.fonts = book.fonts.size() > 4 ? book.fonts.size() - 1 : book.fonts.size();
  s.cellFormats = book.cellFormats.size();
  s.styles = book.styles.size();
  s.selectedSheet = book.window.fields().selectedWorksheet;
  // Entries without text are passed over, so the figure can be lower than the length of the list.
  for (const auto& format : book.numberFormats.formats()) s.numberFormats += format.empty() ? 0 : 1;
  s.names = book.names.size();
  s.unkept = book.unkept;
  // One summary is pushed per worksheet, in workbook order, which lets selectedSheet serve as an
  // index into s.sheets.
  for (size_t i = 0; i < book.worksheets.size(); ++i) {
    const CWorksheet& sheet = *book.worksheets.at(i);
    SheetSummary sheetSummary;
    sheetSummary.name = toUtf8(sheet.Name());
    sheetSummary.visibility = visibilityName(sheet.Visible());
    // The bounds start outside the grid of 65536 rows and 256 columns, so the first cell replaces
    // all four. A lastRow still at -1 means no cell was visited.
    int firstRow = 65536, lastRow = -1, firstCol = 256, lastCol = -1;
    sheet.cells().store().forEach([&](const StoredCellRef& cell) {
      int row = cell.place().row, col = cell.place().col;
      if (row < firstRow) firstRow = row;
      // Taken without a comparison, which relies on forEach visiting rows in ascending order.
      // Columns start again on each row and need both tests: cells at D1 and then A3 give rows 0
      // to 2 and columns 0 to 3, so "A1:D3".
      lastRow = row;
      if (col < firstCol) firstCol = col;
      if (col > lastCol) lastCol = col;
      switch (cell.type()) {
        // Blank cells have already widened the bounds above, so a sheet with nothing but formatted
        // blanks still has a used range.
        case xlCellTypeBlank:
          ++sheetSummary.blanks;
          break;
        case xlCellTypeInteger:
        case xlCellTypeFloat:
          ++sheetSummary.numbers;
          break;
        case xlCellTypeString:
          ++sheetSummary.texts;
          break;
        case xlCellTypeBoolean:
          ++sheetSummary.booleans;
          break;
        case xlCellTypeError:
          ++sheetSummary.errors;
          break;
        // A formula is counted here whatever its result type, and not also as a number, text,
        // boolean or error, so no cell is counted twice.
        case xlCellTypeNumberFormula:
        case xlCellTypeStringFormula:
        case xlCellTypeBooleanFormula:
        case xlCellTypeErrorFormula:
          ++sheetSummary.formulas;
          break;
        // Other types widen the used range without appearing in a count.
        default:
          break;
      }
    });
    // Both corners are written even for a single cell, as in "B2:B2". Without cells the string
    // stays empty, which the printers show as "no cells" or null.
    if (lastRow >= 0)
      sheetSummary.usedRange =
          cellReference(firstRow, firstCol) + ":" + cellReference(lastRow, lastCol);
    // These figures come from the formula table, independently of the count by cell type above.
    const SheetFormulas& formulas = sheet.cells().store().formulas();
    sheetSummary.formulaCells = formulas.size();
    sheetSummary.sharedFormulas = formulas.groupCount(FormulaSource::Kind::Shared);
    sheetSummary.arrayFormulas = formulas.groupCount(FormulaSource::Kind::Array);
    sheetSummary.tables = formulas.groupCount(FormulaSource::Kind::Table);
    // Without a renderer nothing is checked, and unreadable stays 0.
    if (const FormulaRenderer* renderer = book.formulaLinks.renderer)
      for (const auto& [key, entry] : formulas.cells()) {
        // The key holds the row above the low 8 bits and the column in them: 1537 is 6 * 256 + 1,
        // so row 6 and column 1, cell B7.
        const uint16_t row = uint16_t(key >> 8);
        const uint8_t col = uint8_t(key);
        // Rendered only to learn whether it works; the text of a readable formula is dropped.
        const FormulaText text = renderer->cellFormula(book, formulas, row, col, FormulaStyle::A1);
        if (text.ok) continue;
        // The increment comes before the test, so each failure is counted but only the first three
        // are described: five failures give a count of 5 and three entries.
        if (++sheetSummary.unreadable <= 3)
          sheetSummary.unreadableCells.push_back(cellReference(row, col) + ": " + text.diagnostic);
      }
    sheetSummary.mergedRanges = sheet.mergedCells().size();
    sheetSummary.hyperlinks = sheet.hyperlinks().size();
    sheetSummary.comments = sheet.comments().size();
    sheetSummary.pictures = sheet.pictures().size();
    s.sheets.push_back(std::move(sheetSummary));
  }
  return s;
}

namespace {

std::string count(size_t n) {
  return integerText(int64_t(n));
}

// "no", or the kind and key size, whether the default password opens the file and whether
// it was read.
std::string encryptionText(const WorkbookSummary& s) {
  const biff::crypto::Encryption& e = s.encryption;
  if (!e.encrypted()) return "no";
  std::string text = "yes, " + e.description;
  // Returns before the password clause, so an unsupported scheme gets no statement about the
  // default password.
  if (e.kind == biff::crypto::EncryptionKind::Unsupported) return text + " (not read further)";
  text += e.opensWithDefaultPassword ? "; the default password opens it"
                                     : "; the default password does not open it";
  // A file opened with another password says that the default one does not open it, and lacks this
  // ending.
  return text + (s.closed ? " (not read further)" : "");
}

std::string diagnosticJson(const Diagnostic& d) {
  // A negative number stands for an unknown position and becomes null, while 0 is a real position
  // and stays 0.
  auto orNull = [](int64_t n) { return n < 0 ? std::string("null") : integerText(n); };
  return "{\"severity\": " + jsonString(severityName(d.severity)) +
         ", \"stream\": " + jsonString(d.stream) +
         ", \"record\": " + (d.recordName.empty() ? "null" : jsonString(d.recordName)) +
         ", \"recordNumber\": " + orNull(d.recordNumber) + ", \"offset\": " + orNull(d.offset) +
         ", \"found\": " + jsonString(d.found) + ", \"done\": " + jsonString(d.done) +
         ", \"text\": " + jsonString(d.sentence()) + "}";
}

}  // namespace

std::string summaryText(const WorkbookSummary& s) {
  std::string out = s.file + "\n";
  out += "  container:      " + s.container + "\n";
  out += "  version:        " + s.version + "\n";
  out += "  encrypted:      " + encryptionText(s) + "\n";
  out += "  diagnostics:    " + count(s.diagnostics.total()) + "\n";
  // Ends here for a closed file, since zeros below would look like real counts.
  if (s.closed) return out;
  out += std::string("  date system:    ") + (s.dateSystem1904 ? "1904" : "1900") + "\n";
  out += "  fonts:          " + count(s.fonts) + "\n";
  out += "  cell formats:   " + count(s.cellFormats) + "\n";
  out += "  number formats: " + count(s.numberFormats) + "\n";
  out += "  styles:         " + count(s.styles) + "\n";
  out += "  defined names:  " + count(s.names) + "\n";
  out += "  not kept:       " + (s.unkept.empty() ? "nothing" : s.unkept.summary()) + "\n";
  out += "  sheets:         " + count(s.sheets.size()) + "\n";
  // The line is left out when the index falls outside the list. The sign is tested before the cast
  // to size_t.
  if (s.selectedSheet >= 0 && size_t(s.selectedSheet) < s.sheets.size())
    out += "  selected sheet: " + s.sheets[size_t(s.selectedSheet)].name + "\n";
  for (const SheetSummary& sheet : s.sheets) {
    out += "  - " + sheet.name + ": " + (sheet.usedRange.empty() ? "no cells" : sheet.usedRange) +
           (sheet.visibility == "visible" ? "" : " (" + sheet.visibility + ")") + "\n";
    out += "      cells: " + count(sheet.numbers) + " numbers, " + count(sheet.texts) + " texts, " +
           count(sheet.booleans) + " booleans, " + count(sheet.errors) + " errors, " +
           count(sheet.formulas) + " formulas, " + count(sheet.blanks) + " blanks\n";
    // A sheet without formulas gets no such line, rather than a row of zeros.
    if (sheet.formulaCells)
      out += "      formulas: " + count(sheet.formulaCells) + " cells, " +
             count(sheet.sharedFormulas) + " shared, " + count(sheet.arrayFormulas) + " array, " +
             count(sheet.tables) + " data tables, " + count(sheet.unreadable) + " unreadable\n";
    // Holds three cells at most; the unreadable count above gives the full number.
    for (const std::string& cell : sheet.unreadableCells)
      out += "        unreadable " + cell + "\n";
    out += "      merged ranges " + count(sheet.mergedRanges) + ", hyperlinks " +
           count(sheet.hyperlinks) + ", comments " + count(sheet.comments) + ", pictures " +
           count(sheet.pictures) + "\n";
  }
  return out;
}

// Each part after the first brings its own leading comma, so optional parts can be left out
// without breaking the JSON. Keys that do not apply to a closed file are absent, not null.
std::string summaryJson(const WorkbookSummary& s) {
  std::string out = "{\"file\": " + jsonString(s.file) + ", \"readable\": true" +
                    ", \"container\": " + jsonString(s.container) +
                    ", \"version\": " + jsonString(s.version) +
                    ", \"encrypted\": " + (s.encryption.encrypted() ? "true" : "false");
  if (s.encryption.encrypted()) {
    out += ", \"encryption\": {\"kind\": " + jsonString(s.encryption.description) +
           ", \"keyBits\": " + count(s.encryption.keyBits) +
           ", \"defaultPassword\": " + (s.encryption.opensWithDefaultPassword ? "true" : "false") +
           ", \"opened\": " + (s.closed ? "false" : "true") + "}";
  }
  // Every diagnostic met is counted; the list holds those kept (see Diagnostics::kMaxKept).
  out += ", \"diagnosticCount\": " + count(s.diagnostics.total()) + ", \"diagnostics\": [";
  for (size_t i = 0; i < s.diagnostics.items().size(); ++i)
    out += (i ? ", " : "") + diagnosticJson(s.diagnostics.items()[i]);
  out += "]";
  if (!s.closed) {
    out += std::string(", \"dateSystem\": ") + (s.dateSystem1904 ? "1904" : "1900");
    // selectedSheet is written as stored, without the range test of the text form, so a consumer
    // has to check it against the sheets array.
    out += ", \"fonts\": " + count(s.fonts) + ", \"cellFormats\": " + count(s.cellFormats) +
           ", \"numberFormats\": " + count(s.numberFormats) + ", \"styles\": " + count(s.styles) +
           ", \"names\": " + count(s.names) +
           ", \"selectedSheet\": " + integerText(s.selectedSheet);
    // Every kind, met or not, so that a reader of the JSON finds each key.
    out += ", \"notKept\": {";
    // The cast needs the enumerators to run from 0 to kUnkeptFeatureCount - 1 without gaps. Their
    // keys are written between quotes unescaped, so they must stay plain identifiers.
    for (size_t i = 0; i < kUnkeptFeatureCount; ++i) {
      const auto kind = UnkeptFeature(i);
      out += std::string(i ? ", " : "") + "\"" + unkeptFeatureName(kind).key +
             "\": " + integerText(int64_t(s.unkept.count(kind)));
    }
    out += "}, \"notKeptText\": " + jsonString(s.unkept.summary()) + ", \"sheets\": [";
    for (size_t i = 0; i < s.sheets.size(); ++i) {
      const SheetSummary& sheet = s.sheets[i];
      out += i ? ", " : "";
      out += "{\"name\": " + jsonString(sheet.name) + ", \"usedRange\": " +
             (sheet.usedRange.empty() ? std::string("null") : jsonString(sheet.usedRange)) +
             ", \"cells\": {\"number\": " + count(sheet.numbers) +
             ", \"text\": " + count(sheet.texts) + ", \"boolean\": " + count(sheet.booleans) +
             ", \"error\": " + count(sheet.errors) + ", \"formula\": " + count(sheet.formulas) +
             ", \"blank\": " + count(sheet.blanks) +
             "}, \"formulas\": {\"cells\": " + count(sheet.formulaCells) +
             ", \"shared\": " + count(sheet.sharedFormulas) +
             ", \"array\": " + count(sheet.arrayFormulas) + ", \"table\": " + count(sheet.tables) +
             ", \"unreadable\": " + count(sheet.unreadable) +
             "}, \"mergedRanges\": " + count(sheet.mergedRanges) +
             ", \"hyperlinks\": " + count(sheet.hyperlinks) +
             ", \"comments\": " + count(sheet.comments) +
             ", \"pictures\": " + count(sheet.pictures) +
             ", \"visibility\": " + jsonString(sheet.visibility) + "}";
    }
    out += "]";
  }
  return out + "}";
}

}  // namespace kelda::tools
