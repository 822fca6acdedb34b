// `kelda cat FILE`: the cell values of a sheet, or of every sheet, as CSV, TSV or JSON.
#include <charconv>
#include <cstdio>
#include <vector>

#include "kelda/platform/automation/bstr.h"
#include "tools/command.h"
#include "tools/json.h"
#include "tools/password_source.h"
#include "tools/table_output.h"
#include "tools/workbook_file.h"

namespace kelda::tools {
namespace {

constexpr OptionSpec kOptions[] = {
    {"sheet", 0, true},     {"format", 0, true},   {"dates", 0, false}, {"formatted", 0, false},
    {"formulas", 0, false}, {"codepage", 0, true}, kPasswordFileOption, {"help", 'h', false}};

// The sheets to show: the one named (by name first, then by zero-based index) or all.
std::vector<const CWorksheet*> chosenSheets(const CXLSReadWrite& book, const Arguments& args) {
  std::vector<const CWorksheet*> sheets;
  if (!args.has("sheet")) {
    for (size_t i = 0; i < book.worksheets.size(); ++i) sheets.push_back(book.worksheets.at(i));
    return sheets;
  }
  std::string wanted = args.value("sheet");
  std::u16string name = fromUtf8(wanted);
  for (size_t i = 0; i < book.worksheets.size(); ++i)
    if (book.worksheets.at(i)->Name() == name) return {book.worksheets.at(i)};
  size_t index = 0;
  auto [end, ec] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), index);
  if (ec == std::errc() && end == wanted.data() + wanted.size() && index < book.worksheets.size())
    return {book.worksheets.at(index)};
  fail(kUsage, "cat: " + args.operands()[0] + ": no sheet named or numbered '" + wanted + "'");
}

int runCat(const Arguments& args) {
  if (args.operands().size() != 1) fail(kUsage, "cat: give one file (see 'kelda cat --help')");
  TableFormat format = TableFormat::Csv;
  if (!parseTableFormat(args.value("format", "csv"), format))
    fail(kUsage, "cat: --format " + args.value("format") + " is not csv, tsv or json");
  const std::optional<biff::crypto::Password> password = passwordFrom(args);
  auto ctl = openWorkbook(args.operands()[0], nullptr, password ? &*password : nullptr);
  const CXLSReadWrite& book = ctl->workbook();
  std::vector<const CWorksheet*> sheets = chosenSheets(book, args);
  if (args.has("dates") && args.has("formatted"))
    fail(kUsage, "cat: give --dates or --formatted, not both");
  CellText text(book, args.has("formatted") ? CellText::Mode::Formatted
                      : args.has("dates")   ? CellText::Mode::Dates
                                            : CellText::Mode::Values);
  text.showFormulas(args.has("formulas"));
  // One sheet is a plain table; several are each headed by their name (in JSON, an
  // array of {"name", "rows"} objects).
  bool headed = sheets.size() != 1;
  if (headed && format == TableFormat::Json) std::fputs("[\n", stdout);
  for (size_t i = 0; i < sheets.size(); ++i) {
    std::string name = toUtf8(sheets[i]->Name());
    if (headed && format == TableFormat::Json)
      std::printf("%s{\"name\": %s, \"rows\": ", i ? ",\n" : "", jsonString(name).c_str());
    else if (headed)
      std::printf("%s# %s%s", i ? (format == TableFormat::Csv ? "\r\n" : "\n") : "", name.c_str(),
                  format == TableFormat::Csv ? "\r\n" : "\n");
    writeTable(stdout, format, *sheets[i], text);
    if (headed && format == TableFormat::Json) std::fputs("}", stdout);
  }
  if (headed && format == TableFormat::Json) std::fputs("\n]\n", stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    fail(kUnwritable, "cat: standard output: cannot write");
  return kSuccess;
}

}  // namespace

const Command kCatCommand{
    "cat", "the cell values of a sheet as CSV, TSV or JSON",
    "usage: kelda cat FILE [--sheet NAME|INDEX] [--format csv|tsv|json]\n"
    "                 [--dates | --formatted] [--formulas] [--codepage N]\n"
    "                 [--password-file FILE]\n"
    "\n"
    "Prints the values of the cells from A1 to the last used row and column, every\n"
    "row with the same number of fields: texts, numbers in the shortest form that\n"
    "reads back as the same value, TRUE/FALSE, errors as #N/A, #DIV/0! and so on.\n"
    "Formula cells show their cached result (with --formulas, their formula).\n"
    "Without --sheet every sheet is printed, each after a line '# NAME' (in JSON:\n"
    "an array of {\"name\", \"rows\"}).\n"
    "\n"
    "  --sheet S      the sheet named S, or else the sheet at zero-based index S\n"
    "  --format F     csv (RFC 4180, CRLF line ends; the default), tsv (\\t \\n \\r \\\\\n"
    "                 escaped) or json (an array of rows; empty cells are null)\n"
    "  --dates        numbers whose number format is a date or time format are shown\n"
    "                 as ISO 8601 text of the parts the format shows: a date\n"
    "                 (2024-02-29), a time of day (13:45:00), both (2024-02-29T13:45:00)\n"
    "                 or an elapsed time ([h]:mm: 36:00:00), in the workbook's 1900 or\n"
    "                 1904 date system; a serial without such a date (1900 serials\n"
    "                 below 61, negatives) stays a number\n"
    "  --formatted    every cell as the spreadsheet shows it, through its number\n"
    "                 format: 12.50%, 1,234.00, 3/15/2024, (45.00), 1 1/4; General\n"
    "                 numbers in at most 11 characters; built-in formats as en-US\n"
    "                 shows them (in JSON every value is then a string)\n"
    "  --formulas     formula cells show their formula as Excel shows it\n"
    "                 (=SUM(A1:A3), {=...} for array formulas) instead of its result\n"
    "  --codepage N   code page of 8-bit text in BIFF2-BIFF7 files without a CODEPAGE\n"
    "                 record (default 1252)\n"
    "  --password-file FILE\n"
    "                 the password of an encrypted FILE: the first line of FILE (else\n"
    "                 the environment variable KELDA_PASSWORD)\n",
    kOptions, runCat};

}  // namespace kelda::tools
