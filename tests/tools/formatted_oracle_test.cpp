// The shown text of number cells with a number format other than General, over corpus
// files, against what Excel saved as CSV (../shared/corpus/expected) where there is such
// a file, and against Gnumeric's formatted CSV (ssconvert -O format=preserve). Every
// difference must be in kKnownDifferences with its reason. Gnumeric's output is kept in
// the build folder, so only the first run converts.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kelda/model/shown_text.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"
#include "tests/tools/run_tool.h"
#include "tools/workbook_file.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// Where another program shows a cell differently from us, and why. `program` is "excel"
// (the CSV Excel for Mac saved) or "gnumeric"; `cell` is "FILE RnCn" for one cell or
// empty for every cell whose format string is `format` (or holds it, when `part`).
struct KnownDifference {
  const char* program;
  const char* cell;
  const char* format;
  bool part;
  const char* reason;
};
constexpr KnownDifference kKnownDifferences[] = {
    {"excel", "", "m/d/yyyy", false,
     "built-in id 14 (and the East Asian date ids): Excel for Mac saved its short date "
     "m/d/yy; en-US Windows shows m/d/yyyy"},
    {"gnumeric", "", "m/d/yyyy", false, "built-in id 14: Gnumeric uses m/d/yy"},
    {"gnumeric", "", "m/d/yyyy h:mm", false, "built-in id 22: Gnumeric uses m/d/yy hh:mm"},
    {"gnumeric", "", "d-mmm-yy", false,
     "Gnumeric shows a four-digit year for built-in id 15 in some files"},
    {"gnumeric", "", "*", true,
     "Gnumeric repeats the fill character after * to the column's width; Excel's CSV and we "
     "leave it out"},
    {"gnumeric", "", "?/", true,
     "Gnumeric pads a fraction with spaces to line it up; Excel shows 123456 1/8"},
    {"gnumeric", "", "@", false,
     "Gnumeric shows a number under @ with all its binary digits; Excel shows it in General"},
    {"gnumeric", "", "0.000000000000000", false,
     "Gnumeric shows digits past the 15 significant ones Excel keeps"},
    {"gnumeric", "", "##;##;\"\"", false,
     "Gnumeric shows 0 in the first section; the third section (empty) is zero's"},
    {"gnumeric", "poi__angelo.edu_content_files_19555-nsse-2011-multiyear-benchmark.xls", ".0",
     true, "Gnumeric leaves out the integer digits of a format without integer placeholders"},
    {"gnumeric", "edr__Test_git_issue321.xls", "", true,
     "567.9499999999999 is 567.950000000000 to 15 digits, which Excel rounds up to 568.0; "
     "Gnumeric rounds the binary value down (here and in other cells)"},
    {"gnumeric", "tika__testEXCEL_labels-govdocs-515858.xls", "", true,
     "201.215 rounds half away from zero to 201.22 in Excel; Gnumeric rounds the binary "
     "value down"},
    {"gnumeric", "edr__Test_git_issue_283_TimeSpan.xls", "", true,
     "serial 0 is 1900-01-00 and 60 is 1900-02-29 in Excel; Gnumeric shows 1899-12-31 and "
     "nothing"},
    {"gnumeric", "edr__Test_git_issue_375_ixfe_rowmap.xls", "", true,
     "the format is one NUL character, which Gnumeric does not show"},
    {"gnumeric", "edr__Test_git_issue_368_formats.xls", "\" 0.00", true,
     "Gnumeric shows these formats (a quoted number, a space, 0.00) in General"},
};

bool known(const std::string& program, const std::string& place, const std::string& format) {
  for (const KnownDifference& d : kKnownDifferences) {
    if (program != d.program) continue;
    std::string cell = d.cell;
    if (!cell.empty() && place != cell && place.rfind(cell + " ", 0) != 0) continue;
    if (d.part ? format.find(d.format) != std::string::npos : format == d.format) return true;
  }
  return false;
}

// RFC 4180 fields by line (quotes, doubled quotes, CR LF or LF line ends).
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
        field += '"', ++i;
      else if (c == '"')
        quoted = false;
      else
        field += c;
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      field.clear();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      rows.back().push_back(std::move(field));
      field.clear();
      rows.emplace_back();
    } else {
      field += c;
      any = true;
    }
  }
  if (!field.empty() || !rows.back().empty())
    rows.back().push_back(std::move(field));
  else
    rows.pop_back();
  return rows;
}

std::string cellAt(const std::vector<std::vector<std::string>>& rows, size_t r, size_t c) {
  return r < rows.size() && c < rows[r].size() ? rows[r][c] : std::string();
}

// Gnumeric writes U+2212 for a minus sign.
std::string plainMinus(std::string s) {
  for (size_t at; (at = s.find("\xE2\x88\x92")) != std::string::npos;) s.replace(at, 3, "-");
  return s;
}

struct FormattedCell {
  size_t row, col;
  std::string shown, format;
  bool formula;
};

// The number cells of a sheet whose number format is not General.
std::vector<FormattedCell> formattedCells(const CXLSReadWrite& book, const CWorksheet& sheet) {
  std::vector<FormattedCell> cells;
  ShownText shown(book);
  sheet.cells().store().forEach([&](const StoredCellRef& cell) {
    uint8_t type = cell.type();
    if (type != xlCellTypeInteger && type != xlCellTypeFloat && type != xlCellTypeNumberFormula)
      return;
    int32_t xf = cell.formatIndex();
    if (xf < 0 || size_t(xf) >= book.cellFormats.size()) return;
    std::u16string_view format =
        shownNumberFormat(book, book.cellFormats.at(size_t(xf))->NumberFormatIndex());
    std::string text = toUtf8(format);
    std::string lower;
    for (char ch : text) lower += char(std::tolower(static_cast<unsigned char>(ch)));
    if (lower.empty() || lower == "general") return;
    FormattedCell c{
        size_t(cell.row()), size_t(cell.col()), {}, text, type == xlCellTypeNumberFormula};
    shown.append(type, cell.value(), xf, c.shown);
    cells.push_back(std::move(c));
  });
  return cells;
}

// Whether a CSV's texts stand where the sheet's texts are: Gnumeric leaves out or moves
// rows of some sheets (of merged cells and outlines), whose numbers are then not
// compared.
bool textsAligned(const CXLSReadWrite& book, const CWorksheet& sheet,
                  const std::vector<std::vector<std::string>>& rows) {
  size_t texts = 0, same = 0;
  const CSST& strings = book.worksheets.sharedStrings();
  sheet.cells().store().forEach([&](const StoredCellRef& cell) {
    if (cell.type() != xlCellTypeString) return;
    ++texts;
    std::string text = toUtf8(strings.Get(int64_t(automation::toDouble(cell.value()))));
    if (cellAt(rows, size_t(cell.row()), size_t(cell.col())) == text) ++same;
  });
  return same * 10 >= texts * 9;
}

// Gnumeric's CSV of every sheet of a file, converted once into the build folder.
fs::path gnumericCsv(const fs::path& file) {
  fs::path dir = fs::path(KELDA_BINARY_DIR) / "oracle_cache" / "gnumeric" / file.filename();
  if (!fs::exists(dir / "done")) {
    fs::create_directories(dir);
    ToolRun run = runShell("ssconvert -S -T Gnumeric_stf:stf_assistant -O format=preserve " +
                           shellQuoted(file.string()) + " " +
                           shellQuoted((dir / "%n.csv").string()) + " >/dev/null 2>&1");
    if (run.exitCode == 0) std::ofstream(dir / "done") << "";
  }
  return dir;
}

bool validUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

TEST(FormattedOracle, NumberFormatsMatchExcelAndGnumeric) {
  if (corpusFiles().empty()) GTEST_SKIP() << "no corpus";
  bool gnumeric = runShell("command -v ssconvert >/dev/null").exitCode == 0;
  std::map<std::string, int> compared;
  int misaligned = 0;
  for (const fs::path& file : corpusFiles()) {
    std::string name = file.filename().string();
    Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
    if (tools::readWorkbook(*ctl, file.string())) continue;  // encrypted or damaged
    const CXLSReadWrite& book = ctl->workbook();
    fs::path excel = corpusDir() / "expected" / name / "excel2016";
    if (!fs::exists(excel)) excel = corpusDir() / "expected" / name / "excel2011";
    fs::path gnumericDir = gnumeric ? gnumericCsv(file) : fs::path();
    for (size_t s = 0; s < book.worksheets.size(); ++s) {
      std::vector<FormattedCell> cells = formattedCells(book, *book.worksheets.at(s));
      std::map<std::string, std::vector<std::vector<std::string>>> oracles;
      if (fs::exists(excel / (std::to_string(s) + ".csv")))
        oracles["excel"] = parseCsv(readFile(excel / (std::to_string(s) + ".csv")));
      else if (gnumeric && fs::exists(gnumericDir / (std::to_string(s) + ".csv")))
        oracles["gnumeric"] = parseCsv(readFile(gnumericDir / (std::to_string(s) + ".csv")));
      if (oracles.count("gnumeric") &&
          !textsAligned(book, *book.worksheets.at(s), oracles["gnumeric"])) {
        ++misaligned;
        oracles.erase("gnumeric");
      }
      // Excel's CSV starts at the used range, Gnumeric's at A1.
      const CWorksheet& sheet = *book.worksheets.at(s);
      for (const auto& [program, rows] : oracles) {
        bool used = program == "excel";
        size_t top = used ? size_t(sheet.UsedFirstRow()) : 0;
        size_t left = used ? size_t(sheet.UsedFirstCol()) : 0;
        for (const FormattedCell& c : cells) {
          if (c.row < top || c.col < left) continue;
          // Excel and Gnumeric computed the formulas again as they loaded the file.
          if (c.formula) continue;
          std::string theirs = plainMinus(cellAt(rows, c.row - top, c.col - left));
          if (!validUtf8(theirs)) continue;  // Excel for Mac's 8-bit CSV text
          ++compared[program];
          std::string place =
              name + " R" + std::to_string(c.row + 1) + "C" + std::to_string(c.col + 1);
          if (theirs == c.shown || known(program, place, c.format)) continue;
          ADD_FAILURE() << place << " (sheet " << s << ") format " << c.format << ": " << program
                        << " shows '" << theirs << "', we show '" << c.shown << "'";
        }
      }
    }
  }
  EXPECT_GT(compared["excel"], 0);
  std::printf(
      "formatted numbers compared: %d with Excel, %d with Gnumeric (%d sheets where "
      "Gnumeric's texts stand elsewhere left out)\n",
      compared["excel"], compared["gnumeric"], misaligned);
}

}  // namespace
}  // namespace kelda::test
