// `kelda cat FILE`: the cell values of sheets as CSV, TSV, JSON or JSON lines, on standard
// output or one file per sheet.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/storage/atomic_file.h"
#include "tools/command.h"
#include "tools/json.h"
#include "tools/number_text.h"
#include "tools/password_source.h"
#include "tools/sheet_file_name.h"
#include "tools/table_output.h"
#include "tools/workbook_file.h"

namespace kelda::tools {
namespace {

namespace fs = std::filesystem;

// The table only declares the options; tableShape() and runCat() check which of them go together.
// A null value name makes an entry a plain flag. The fifth field is the word list that
// args.choice() checks a value against, so a new format or quoting has to be added there as well
// as in the code that reads it.
constexpr OptionSpec kOptions[] = {
    {"sheet", 0, "S",
     "the sheet named S, or else the sheet at zero-based index S; may be given more than once "
     "(default: every sheet)",
     nullptr, true},
    {"format", 0, "F",
     "csv (the default), tsv (\\t \\n \\r \\\\ escaped), json (a list of {\"name\", \"rows\"}, a "
     "row an array, empty cells null) or jsonl (a JSON object a line, keyed by the header row)",
     "csv tsv json jsonl"},
    {"out-dir", 0, "DIR",
     "write one file per sheet into DIR (created when missing), named after the sheet with '/', "
     "'\\' and control characters as '_' and a leading '.' as '_': NAME.csv, .tsv, .json or "
     ".jsonl"},
    {"delimiter", 0, "C", "the field separator of CSV: one character, or 'tab' (default ',')"},
    {"quote", 0, "Q",
     "which CSV fields are quoted: minimal (those with the delimiter, a quote or a line break; "
     "the default), all, or none (such fields are then written as they are and counted on "
     "standard error)",
     "minimal all none"},
    {"line-ending", 0, "E", "crlf (the default for CSV, as RFC 4180) or lf (the default for TSV)",
     "crlf lf"},
    {"bom", 0, nullptr, "start each CSV or TSV output with the UTF-8 byte order mark"},
    {"range", 0, "R",
     "only the cells of R (A1:D20, or one cell); the table starts at its first cell"},
    {"skip-rows", 0, "N", "leave out the first N rows of the table"},
    {"header-row", 0, "N",
     "jsonl: the table's row N (from 1, after --skip-rows) holds the keys; the rows above it are "
     "left out (default 1). An empty key is the column's letters, a repeated one gets _2, _3"},
    {"dates", 0, nullptr,
     "numbers whose number format is a date or time format are shown as ISO 8601 text of the "
     "parts the format shows: a date (2024-02-29), a time of day (13:45:00), both "
     "(2024-02-29T13:45:00) or an elapsed time ([h]:mm: 36:00:00), in the workbook's 1900 or "
     "1904 date system; a serial without such a date (1900 serials below 61, negatives) stays a "
     "number"},
    {"formatted", 0, nullptr,
     "every cell as the spreadsheet shows it, through its number format: 12.50%, 1,234.00, "
     "3/15/2024, (45.00), 1 1/4; General numbers in at most 11 characters; built-in formats as "
     "en-US shows them (in JSON every value is then a string)"},
    {"formulas", 0, nullptr,
     "formula cells show their formula as Excel shows it (=SUM(A1:A3), {=...} for array "
     "formulas) instead of its result"},
    kCodepageOption,
    kPasswordFileOption,
    kHelpOption};

// The sheets to show, in the order asked: each --sheet by name first, then by zero-based
// index; every sheet without --sheet.
std::vector<const CWorksheet*> chosenSheets(const CXLSReadWrite& book, const Arguments& args) {
  // Holds plain pointers to the workbook's sheets, so the list is usable only while the workbook
  // lives. A sheet asked for twice is listed twice.
  std::vector<const CWorksheet*> sheets;
  if (!args.has("sheet")) {
    for (size_t i = 0; i < book.worksheets.size(); ++i) sheets.push_back(book.worksheets.at(i));
    return sheets;
  }
  for (const std::string& wanted : args.values("sheet")) {
    const CWorksheet* found = nullptr;
    std::u16string name = fromUtf8(wanted);
    for (size_t i = 0; i < book.worksheets.size() && !found; ++i)
      if (book.worksheets.at(i)->Name() == name) found = book.worksheets.at(i);
    size_t index = 0;
    auto [end, ec] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), index);
    // The index counts only when the whole text was read as a number: '2' gives index 2, while
    // '2x', '-1', an empty text and a number too large for size_t are refused. A sheet that is
    // itself named '2' was found by the loop above and wins over index 2.
    if (!found && ec == std::errc() && end == wanted.data() + wanted.size() &&
        index < book.worksheets.size())
      found = book.worksheets.at(index);
    // Reading operands()[0] relies on runCat() having checked that there is exactly one operand.
    if (!found)
      fail(kUsage, "cat: " + args.operands()[0] + ": no sheet named or numbered '" + wanted + "'");
    sheets.push_back(found);
  }
  return sheets;
}

// Turns the options into the settings writeTable() works with. It needs no workbook, so runCat()
// calls it first and a wrong command line ends before the input is opened.
TableShape tableShape(const Arguments& args) {
  TableShape shape;
  parseTableFormat(args.choice("format", "csv"), shape.format);
  bool csv = shape.format == TableFormat::Csv;
  bool text = csv || shape.format == TableFormat::Tsv;
  // An option that does not apply to the chosen format ends the command instead of being ignored:
  // --format json --quote all is a usage failure. Without --format the format is CSV, and both
  // loops pass.
  for (const char* csvOnly : {"delimiter", "quote"})
    if (args.has(csvOnly) && !csv) args.usage(std::string("--") + csvOnly + " is for --format csv");
  for (const char* textOnly : {"line-ending", "bom"})
    if (args.has(textOnly) && !text)
      args.usage(std::string("--") + textOnly + " is for --format csv or tsv");
  if (args.has("header-row") && shape.format != TableFormat::Jsonl)
    args.usage("--header-row is for --format jsonl");
  if (args.has("delimiter")) {
    std::string d = args.value("delimiter");
    if (d == "tab") d = "\t";
    // The size is tested first, so d[0] is read only from a text of one byte. The 0x80 test
    // refuses a lone byte outside ASCII; a character that UTF-8 writes as two or more bytes
    // already fails the size test.
    if (d.size() != 1 || d[0] == '"' || d[0] == '\r' || d[0] == '\n' || (d[0] & 0x80))
      args.usage("--delimiter " + d + " is not one character other than a quote or a line break");
    shape.delimiter = d[0];
  }
  std::string quote = args.choice("quote", "minimal");
  shape.quoting = quote == "all"    ? Quoting::All
                  : quote == "none" ? Quoting::None
                                    : Quoting::Minimal;
  // The fallback depends on the format, CRLF for CSV and LF for the others; an explicit
  // --line-ending wins over it.
  shape.lineEnd = args.choice("line-ending", csv ? "crlf" : "lf") == "crlf" ? "\r\n" : "\n";
  if (args.has("range") && !parseCellRange(args.value("range"), shape.range))
    args.usage("--range " + args.value("range") + " is not a range such as A1:D20");
  // number() keeps both values within limits that are not negative, so the casts to size_t cannot
  // wrap. Skipped rows are a count from 0, the header row a position from 1.
  shape.skipRows = size_t(args.number("skip-rows", 0, 0, 1 << 30));
  shape.headerRow = size_t(args.number("header-row", 1, 1, 1 << 30));
  return shape;
}

const char* extension(TableFormat format) {
  switch (format) {
    case TableFormat::Csv:
      return ".csv";
    case TableFormat::Tsv:
      return ".tsv";
    case TableFormat::Json:
      return ".json";
    case TableFormat::Jsonl:
      return ".jsonl";
  }
  return "";
}

// The progress line of a large sheet, rewritten in place on a terminal.
class Progress {
 public:
  static constexpr size_t kLargeSheet = 1 << 20;  // cells

  // Both conditions are needed: standard error is a terminal, so no escape codes land in a log,
  // and the sheet has at least 1,048,576 stored cells.
  Progress(const CWorksheet& sheet, std::string name)
      : on_(isatty(STDERR_FILENO) && sheet.cells().store().cellCount() >= kLargeSheet),
        name_(std::move(name)) {}
  // Clears the line only if one was drawn. As a destructor it also runs when writing the table
  // throws, so an error message starts on an empty line.
  ~Progress() {
    if (shown_) std::fputs("\r\033[K", stderr);
  }
  // Not copyable, because the function made by report() keeps a pointer to this very object.
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Returns an empty function when the line is off. Otherwise the function must not outlive this
  // object. Rows arrive counted from zero, so row 41 with last row 99 is shown as 42 of 100.
  std::function<void(int64_t, int64_t)> report() {
    if (!on_) return {};
    return [this](int64_t row, int64_t lastRow) {
      shown_ = true;
      std::fprintf(stderr, "\r\033[Kcat: %s: row %s of %s", name_.c_str(),
                   integerText(row + 1).c_str(), integerText(lastRow + 1).c_str());
    };
  }

 private:
  bool on_;
  bool shown_ = false;
  std::string name_;
};

// What cat writes one table with; says how many fields Quoting::None left unquoted.
struct Writer {
  // Both are references: the shape and the cell text in runCat() have to outlive the writer.
  const TableShape& shape;
  const CellText& text;
  // Summed over all tables, so that runCat() can report one total at the end.
  size_t unquoted = 0;

  void table(const std::function<void(std::string_view)>& sink, const CWorksheet& sheet,
             const std::string& name) {
    Progress progress(sheet, name);
    unquoted += writeTable(sink, shape, sheet, text, progress.report());
  }
};

constexpr std::string_view kBom = "\xEF\xBB\xBF";

void writeFiles(const std::string& in, const fs::path& dir,
                const std::vector<const CWorksheet*>& sheets, Writer& writer, bool bom) {
  std::error_code ec;
  // The error code is not looked at; the directory test that follows decides. A directory that
  // already exists passes, a plain file of that name fails.
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) fail(kUnwritable, dir.string() + ": cannot create the directory");
  std::set<std::string> taken;
  for (const CWorksheet* sheet : sheets) {
    std::string name = toUtf8(sheet->Name());
    std::string path = (dir / sheetFileName(name, extension(writer.shape.format), taken)).string();
    bool fileFailed = true;  // until the table is being made: the file failed
    try {
      // Made inside the try block, so it is destroyed before a catch clause runs. commit() is
      // reached only after the whole table has been written.
      storage::AtomicFile file(path);
      auto sink = [&](std::string_view piece) {
        // The flag is true during a write and false while cells are being read. If write() throws,
        // the reset below is skipped, and the catch clause can tell an output that failed from an
        // input that cannot be read.
        fileFailed = true;
        file.write(piece);
        fileFailed = false;
      };
      if (bom) sink(kBom);
      if (writer.shape.format == TableFormat::Json)
        sink("[\n{\"name\": " + jsonString(name) + ", \"rows\": ");
      fileFailed = false;
      writer.table(sink, *sheet, name);
      if (writer.shape.format == TableFormat::Json) sink("}\n]\n");
      fileFailed = true;
      file.commit();
    } catch (const Failure&) {
      // A Failure already carries its exit code and sentence, so it passes through unchanged.
      throw;
    } catch (const std::exception& e) {
      if (fileFailed) fail(kUnwritable, path + ": the file cannot be written (" + e.what() + ")");
      fail(kUnreadable, in + ": " + e.what());
    }
  }
}

void writeStandardOutput(const std::vector<const CWorksheet*>& sheets, Writer& writer, bool bom) {
  // The count fwrite() returns is not used here: the error flag of stdout stays set after a failed
  // write, and the test at the end of the function sees it.
  auto sink = [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); };
  const TableShape& shape = writer.shape;
  bool json = shape.format == TableFormat::Json;
  // CSV and TSV head each table with '# NAME' when more than one sheet is asked for.
  bool headed = sheets.size() > 1;
  // Written once, ahead of the first table, not before each one. tableShape() refuses --bom with
  // JSON, so the mark cannot come before the '['.
  if (bom) sink(kBom);
  if (json) sink("[");
  for (size_t i = 0; i < sheets.size(); ++i) {
    std::string name = toUtf8(sheets[i]->Name());
    if (json)
      sink(std::string(i ? ",\n" : "\n") + "{\"name\": " + jsonString(name) + ", \"rows\": ");
    else if (headed)
      sink((i ? shape.lineEnd : "") + "# " + name + shape.lineEnd);
    writer.table(sink, *sheets[i], name);
    if (json) sink("}");
  }
  // With no sheets the opening bracket is closed at once, giving "[]" and a line end.
  if (json) sink(sheets.empty() ? "]\n" : "\n]\n");
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    fail(kUnwritable, "cat: standard output: cannot write");
}

int runCat(const Arguments& args) {
  if (args.operands().size() != 1) args.usage("give one file");
  TableShape shape = tableShape(args);
  if (args.has("dates") && args.has("formatted"))
    args.usage("give --dates or --formatted, not both");
  const std::string& in = args.operands()[0];
  const std::optional<biff::crypto::Password> password = passwordFrom(args);
  auto ctl = openWorkbook(in, nullptr, password ? &*password : nullptr);
  const CXLSReadWrite& book = ctl->workbook();
  std::vector<const CWorksheet*> sheets = chosenSheets(book, args);
  // This depends on the number of sheets and so has to wait until the workbook is open: without
  // --sheet, JSON lines are accepted for a workbook of one sheet and refused for one of three.
  if (shape.format == TableFormat::Jsonl && sheets.size() > 1 && !args.has("out-dir"))
    args.usage("--format jsonl on standard output takes one sheet; give --sheet or --out-dir");
  CellText text(book, args.has("formatted") ? CellText::Mode::Formatted
                      : args.has("dates")   ? CellText::Mode::Dates
                                            : CellText::Mode::Values);
  text.showFormulas(args.has("formulas"));
  Writer writer{shape, text};
  if (args.has("out-dir"))
    writeFiles(in, args.value("out-dir"), sheets, writer, args.has("bom"));
  else
    writeStandardOutput(sheets, writer, args.has("bom"));
  // Unquoted fields give a notice on standard error but do not change the exit code.
  if (writer.unquoted)
    std::fprintf(stderr,
                 "kelda: cat: %s fields hold the delimiter, a quote or a line break and are "
                 "written unquoted (--quote none)\n",
                 integerText(int64_t(writer.unquoted)).c_str());
  return kSuccess;
}

}  // namespace

// The extern declaration in tools/command.h gives this constant external linkage, which a const at
// namespace scope would otherwise lack; commands() needs it to take the address.
const Command kCatCommand{
    "cat",
    "the cell values of sheets as CSV, TSV, JSON or JSON lines",
    "kelda cat FILE [--sheet S]... [--format csv|tsv|json|jsonl] [--out-dir DIR]\n"
    "  [--delimiter C] [--quote minimal|all|none] [--line-ending crlf|lf] [--bom]\n"
    "  [--range A1:D20] [--skip-rows N] [--header-row N] [--dates | --formatted]\n"
    "  [--formulas] [--codepage N] [--password-file FILE]",
    "Prints the values of the cells of FILE ('-' reads standard input) from A1 (or the\n"
    "first cell of --range) to the last used row and column, every row with the same\n"
    "number of fields: texts, numbers in the shortest form that reads back as the same\n"
    "value, TRUE/FALSE, errors as #N/A, #DIV/0! and so on. Formula cells show their\n"
    "cached result (with --formulas, their formula).\n"
    "\n"
    "The output has one shape whatever the number of sheets. CSV and TSV: each table\n"
    "follows a line '# NAME' only when more than one sheet is printed (several\n"
    "--sheet, or a workbook of several sheets without --sheet), and a blank line\n"
    "separates the tables. JSON: always a list of {\"name\", \"rows\"} objects, one per\n"
    "sheet. JSON lines take one sheet on standard output. With --out-dir, each sheet\n"
    "goes to a file of its own, in the same shape as for that one sheet.",
    kOptions,
    runCat};

}  // namespace kelda::tools
