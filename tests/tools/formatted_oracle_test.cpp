// The shown text of number cells with a number format other than General, over the
// corpus, against what Excel saved as CSV (../shared/corpus/expected) where there is such
// a file, else against Gnumeric's formatted CSV (ssconvert -O format=preserve) and
// LibreOffice's CSV "as shown". Every difference must be in kKnownDifferences with its
// reason. The other programs' output is kept in the build folder, so only the first run
// converts (a minute or two).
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
// (the CSV Excel for Mac saved), "gnumeric" or "libreoffice" (or several, space-separated);
// `cell` is "FILE RnCn" for one cell, "FILE" for a file or empty for every cell whose format
// string is `format` (or holds it, when `part`).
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
    {"gnumeric libreoffice", "", "@", false,
     "they show a number under @ with more digits; Excel shows it in General"},
    {"gnumeric", "", "0.000000000000000", false,
     "Gnumeric shows digits past the 15 significant ones Excel keeps"},
    {"gnumeric", "", "##;##;\"\"", false,
     "Gnumeric shows 0 in the first section; the third section (empty) is zero's"},
    {"gnumeric", "poi__angelo.edu_content_files_19555-nsse-2011-multiyear-benchmark.xls", ".0",
     true, "Gnumeric leaves out the integer digits of a format without integer placeholders"},
    {"gnumeric libreoffice", "edr__Test_git_issue321.xls", "", true,
     "567.9499999999999 is 567.950000000000 to 15 digits, which Excel rounds up to 568.0; "
     "they round the binary value down (here and in other cells)"},
    {"gnumeric", "tika__testEXCEL_labels-govdocs-515858.xls", "", true,
     "201.215 rounds half away from zero to 201.22 in Excel; Gnumeric rounds the binary "
     "value down"},
    {"gnumeric libreoffice", "edr__Test_git_issue_283_TimeSpan.xls", "", true,
     "serial 0 is 1900-01-00 and 60 is 1900-02-29 in Excel; Gnumeric shows 1899-12-31 and "
     "nothing, LibreOffice 1899-12-30 and 1900-02-28"},
    {"libreoffice", "poi__external_name.xls", "dd;\"\";\"\"", false,
     "serial 1 is 1900-01-01 in Excel, 1899-12-31 in LibreOffice"},
    {"gnumeric libreoffice", "edr__Test_git_issue_375_ixfe_rowmap.xls", "", true,
     "the format is one NUL character, which they do not show"},
    {"gnumeric libreoffice", "edr__Test_git_issue_368_formats.xls", "\" 0.00", true,
     "they show these formats (a quoted number, a space, 0.00) in General"},
    {"libreoffice", "edr__StringContinuationAfterCharacterData.xls", "[$-411]", true,
     "LibreOffice shows e and ggg in the Japanese era the locale tag asks for; we do not "
     "use the locale"},
    {"libreoffice", "edr__Test_Row1217NotRead.xls", "[$-1010c0a]", true,
     "LibreOffice uses the tag's Spanish decimal comma; we do not use the locale"},
    {"libreoffice", "edr__Test_Issue_11642_ValuesNotLoaded.xls", "_z_\u0142", true,
     "LibreOffice makes _x as wide as x in spaces; we and Excel's CSV give one space"},
    {"libreoffice", "edr__as3xls_BIFF2.xls", "", true,
     "LibreOffice does not use the 1904 date system of this BIFF2 file"},
    {"libreoffice", "parseexcel__FmtTest.xls", "_(* \\(", true,
     "LibreOffice shows the accounting format's negative section with a minus sign instead "
     "of its parentheses"},
    {"gnumeric", "parseexcel__Test2000J.xls", "h:mm", true,
     "built-in ids 32 and 33, East Asian times of day: Gnumeric shows the serial"},
    {"libreoffice", "parseexcel__Test2000J.xls", "h:mm", false,
     "built-in id 32 (hours and minutes in every East Asian locale): LibreOffice adds seconds"},
    {"libreoffice", "tika__jxl.xls", "\"$\"#,##0.00_);[Red]", true,
     "LibreOffice shows these cells without their format"},
};

bool known(const std::string& program, const std::string& place, const std::string& format) {
  for (const KnownDifference& d : kKnownDifferences) {
    if ((" " + std::string(d.program) + " ").find(" " + program + " ") == std::string::npos)
      continue;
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

// LibreOffice's CSV "as shown" of every sheet of the files, made by one soffice run into
// the build folder the first time (FILE-SHEET.csv); empty when soffice is missing.
fs::path libreOfficeCsv(const std::vector<fs::path>& files) {
  fs::path dir = fs::path(KELDA_BINARY_DIR) / "oracle_cache" / "libreoffice";
  if (fs::exists(dir / "done")) return dir;
  if (runShell("command -v soffice >/dev/null").exitCode != 0) return {};
  fs::create_directories(dir);
  // Field separator, quote, UTF-8, first line 1, no column types, language, quote texts,
  // detect numbers, save as shown, ..., every sheet.
  std::string command =
      "timeout 900 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
      " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,"
      "false,false,-1' --outdir " +
      shellQuoted(dir.string());
  for (const fs::path& file : files) command += " " + shellQuoted(file.string());
  if (runShell(command + " >/dev/null 2>&1").exitCode == 0) std::ofstream(dir / "done") << "";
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

fs::path excelCsv(const std::string& name) {
  fs::path excel = corpusDir() / "expected" / name / "excel2016";
  return fs::exists(excel) ? excel : corpusDir() / "expected" / name / "excel2011";
}

TEST(FormattedOracle, NumberFormatsMatchExcelGnumericAndLibreOffice) {
  if (corpusFiles().empty()) GTEST_SKIP() << "no corpus";
  bool gnumeric = runShell("command -v ssconvert >/dev/null").exitCode == 0;
  // The files we read that Excel's CSV does not cover go to LibreOffice.
  std::vector<fs::path> readable, others;
  for (const fs::path& file : corpusFiles()) {
    Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
    if (tools::readWorkbook(*ctl, file.string())) continue;  // encrypted or damaged
    readable.push_back(file);
    if (!fs::exists(excelCsv(file.filename().string()))) others.push_back(file);
  }
  fs::path libreOffice = libreOfficeCsv(others);
  std::map<std::string, int> compared;
  int misaligned = 0;
  for (const fs::path& file : readable) {
    std::string name = file.filename().string();
    Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
    tools::readWorkbook(*ctl, file.string());
    const CXLSReadWrite& book = ctl->workbook();
    fs::path excel = excelCsv(name);
    fs::path gnumericDir = gnumeric ? gnumericCsv(file) : fs::path();
    for (size_t s = 0; s < book.worksheets.size(); ++s) {
      std::vector<FormattedCell> cells = formattedCells(book, *book.worksheets.at(s));
      std::map<std::string, std::vector<std::vector<std::string>>> oracles;
      if (fs::exists(excel / (std::to_string(s) + ".csv")))
        oracles["excel"] = parseCsv(readFile(excel / (std::to_string(s) + ".csv")));
      else if (gnumeric && fs::exists(gnumericDir / (std::to_string(s) + ".csv")))
        oracles["gnumeric"] = parseCsv(readFile(gnumericDir / (std::to_string(s) + ".csv")));
      fs::path lo = libreOffice /
                    (file.stem().string() + "-" + toUtf8(book.worksheets.at(s)->Name()) + ".csv");
      if (!oracles.count("excel") && !libreOffice.empty() && fs::exists(lo))
        oracles["libreoffice"] = parseCsv(readFile(lo));
      for (const char* program : {"gnumeric", "libreoffice"})
        if (oracles.count(program) &&
            !textsAligned(book, *book.worksheets.at(s), oracles[program])) {
          ++misaligned;
          oracles.erase(program);
        }
      // Excel's CSV starts at the used range, the others' at A1.
      const CWorksheet& sheet = *book.worksheets.at(s);
      for (const auto& [program, rows] : oracles) {
        bool used = program == "excel";
        size_t top = used ? size_t(sheet.UsedFirstRow()) : 0;
        size_t left = used ? size_t(sheet.UsedFirstCol()) : 0;
        for (const FormattedCell& c : cells) {
          if (c.row < top || c.col < left) continue;
          // The other programs computed the formulas again as they loaded the file.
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
      "formatted numbers compared: %d with Excel, %d with Gnumeric, %d with LibreOffice (%d "
      "sheets where a program's texts stand elsewhere left out)\n",
      compared["excel"], compared["gnumeric"], compared["libreoffice"], misaligned);
}

}  // namespace
}  // namespace kelda::test
