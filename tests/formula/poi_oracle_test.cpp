// Apache POI as the oracle of formula text: for every formula cell of every BIFF8
// corpus file that POI reads, our Formula (without its "=") is POI's getCellFormula().
// Where POI's text differs from Excel's by design, the difference is one of the kinds
// below: each is undone on POI's text by the form it takes, and counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "kelda/biff/formula/workbook_formulas.h"
#include "kelda/control/control.h"
#include "kelda/model/formula_renderer.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and replaces `out` with what it writes to standard output.
// The result is pclose's wait status, 0 only when the command exits with 0, or -1 when no pipe
// opens. Standard error is not captured unless the command redirects it.
int run(const std::string& command, std::string& out) {
  out.clear();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buffer[1 << 16];
  // Drains the pipe until fread gives 0, before pclose waits for the child. Appending by count
  // keeps zero bytes.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  return pclose(p);
}

// One pass from left to right, so an escaped backslash followed by a t gives a backslash and a t,
// not a tab. An escaped character other than t, n or r stands for itself, and a lone backslash at
// the end is kept.
std::string unescaped(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// Splits before any unescaping, so an escaped tab inside a sheet name or formula does not end its
// field. Empty fields in the middle are kept, but getline yields none after a final tab: a line
// whose fifth field is empty has four.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  std::istringstream in(line);
  for (std::string part; std::getline(in, part, '\t');) f.push_back(part);
  return f;
}

// How POI's text differs from Excel's (which we give), and how that shows.
enum class Kind {
  // The order here is the order of the report, whose counts sit in a map keyed by Kind.
  Same,
  Spaces,
  ArrayBraces,
  TableUnreadByPoi,
  FunctionUnknownToPoi,
  FuturePrefix,
  WholeRows,
  MissingArgument,
  ExternalPath,
  BothRefuse,
};
// The differences POI makes on purpose, undone on its text.
struct Rewrite {
  Kind kind;
  std::regex from;
  const char* to;
};
// Applied in list order. Of the two ExternalPath patterns the one that drops quotes must come
// first: the other removes the slash both look for. '[/a/B.xls]Data'!A1 becomes [B.xls]Data!A1,
// while '[/a/B.xls]My Data'!A1 keeps its quotes. The lookaheads leave the next comma unconsumed,
// so IF(A1, , ) becomes IF(A1,,) in one replacement.
const std::vector<Rewrite>& rewrites() {
  static const std::vector<Rewrite> all = {
      {Kind::FuturePrefix, std::regex("_xlfn\\."), ""},
      {Kind::WholeRows, std::regex("(^|[^A-Za-z0-9_$])\\$?A(\\$?[0-9]+):\\$?IV(\\$?[0-9]+)"),
       "$1$2:$3"},
      {Kind::MissingArgument, std::regex(", (?=[,)])"), ","},
      {Kind::MissingArgument, std::regex("\\( (?=,)"), "("},
      // The path dropped; the quotes too when the rest needs none.
      {Kind::ExternalPath, std::regex("'\\[[^\\]]*[/\\\\]([^\\]/\\\\]+)\\]([A-Za-z0-9_.]+)'!"),
       "[$1]$2!"},
      {Kind::ExternalPath, std::regex("'\\[[^\\]]*[/\\\\]([^\\]/\\\\]+)\\]"), "'[$1]"},
  };
  return all;
}

// With no default case, a compiler that checks enum switches can report a kind added without a
// label.
const char* kindName(Kind k) {
  switch (k) {
    case Kind::Same:
      return "the same text";
    case Kind::Spaces:
      return "POI leaves out the blanks and line breaks the tokens record";
    case Kind::ArrayBraces:
      return "POI shows an array formula without Excel's {= }";
    case Kind::TableUnreadByPoi:
      return "POI cannot render a data table's cells";
    case Kind::FunctionUnknownToPoi:
      return "POI fails on functions its table lacks (macro-sheet functions and commands)";
    case Kind::FuturePrefix:
      return "POI keeps the _xlfn. prefix Excel does not show on newer functions";
    case Kind::WholeRows:
      return "POI writes whole rows as areas ($A1:$IV1 for 1:1)";
    case Kind::MissingArgument:
      return "POI shows a missing argument as a space";
    case Kind::ExternalPath:
      return "POI puts another workbook's whole path in the brackets, Excel its file name";
    case Kind::BothRefuse:
      return "neither POI nor we can read the tokens";
  }
  return "";
}

// Our models are read first, then one Java run prints its lines for all the files, and each line
// is matched to our cell by file, sheet, row and column. A cell ends up counted under its kinds or
// listed in `wrong`; only the latter fails the test at the end.
TEST(PoiOracle, FormulaTextIsPoisForEveryBiff8CorpusFormula) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  const std::string poi = "/usr/share/java/poi.jar";
  if (!fs::exists(poi) ||
      std::system("command -v javac >/dev/null && command -v java >/dev/null") != 0)
    GTEST_SKIP() << "POI or a JDK absent";
  const std::string cp =
      poi +
      ":/usr/share/java/commons-collections4.jar:/usr/share/java/commons-math3.jar:"
      "/usr/share/java/commons-codec.jar:/usr/share/java/commons-io.jar:"
      "/usr/share/java/log4j-api.jar";
  // Our reading of every BIFF8 file with formulas.
  std::map<std::string, Ref<CKeldaCtrl>> books;
  std::string list;
  for (const fs::path& file : corpusFiles()) {
    auto ctl = make<CKeldaCtrl>();
    if (ctl->read(fromUtf8(file.string())).outcome != biff::ReadOutcome::Read) continue;
    if (ctl->workbook().fileFormat != 6) continue;
    bool any = false;
    for (size_t s = 0; s < ctl->workbook().worksheets.size(); ++s)
      any = any || !ctl->workbook().worksheets.at(s)->cells().store().formulas().empty();
    if (!any) continue;
    // The key is the same string the Java program gets as its argument, so its "file" lines can be
    // looked up here. The map also keeps the models alive for the raw pointer used below.
    books[file.string()] = ctl;
    list += " '" + file.string() + "'";
  }
  ASSERT_FALSE(books.empty());
  const fs::path dir = scratchDir("formula_poi");
  std::string out;
  ASSERT_EQ(run("javac -nowarn -cp " + cp + " -d " + dir.string() +
                    " " KELDA_SOURCE_DIR "/tests/formula/PoiFormulas.java 2>&1",
                out),
            0)
      << out;
  // Standard error is dropped here, so that log output cannot mix with the lines parsed below.
  ASSERT_EQ(
      run("java -cp " + cp + ":" + dir.string() + " PoiFormulas" + list + " 2>/dev/null", out), 0);

  std::map<Kind, size_t> kinds;
  std::vector<std::string> wrong;
  size_t files = 0;
  const CKeldaCtrl* ctl = nullptr;
  std::string file;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto f = fields(line);
    if (f.size() == 2 && f[0] == "file") {
      file = f[1];
      // A file not in the map leaves `ctl` null, which skips its lines until the next "file" line.
      // Testing with count first keeps operator[] from adding an empty entry.
      ctl = books.count(file) ? books[file].get() : nullptr;
      ++files;
      continue;
    }
    if (f.size() < 2 || f[0] == "error" || !ctl || f.size() < 5) continue;
    const CXLSReadWrite& book = ctl->workbook();
    const CWorksheet* sheet = book.worksheets.Item(Variant::fromString(fromUtf8(unescaped(f[1]))));
    const std::string where =
        fs::path(file).filename().string() + " " + unescaped(f[1]) + "!R" + f[2] + "C" + f[3];
    if (!sheet) {
      wrong.push_back(where + ": no such sheet");
      continue;
    }
    const auto row = uint16_t(std::stoul(f[2]));
    const auto col = uint8_t(std::stoul(f[3]));
    const SheetFormulas& formulas = sheet->cells().store().formulas();
    const FormulaText ours =
        biff::cellFormulaText(book, formulas, row, col, FormulaStyle::A1, true);
    if (ours.text.empty()) {
      wrong.push_back(where + ": we hold no formula");
      continue;
    }
    // Formulas are keyed by the row above the low eight bits of the column: row 2, column 3 is 2 *
    // 256 + 3 = 515.
    const FormulaSource* source = formulas.find(uint32_t(row) << 8 | col);
    // An "x" line carries the failure message in place of a text. A data table's cell is accepted
    // whatever the message; otherwise the message must be a known one, and whether we could read
    // the tokens decides which kind it is.
    if (f[0] == "x") {
      const std::string why = unescaped(f[4]);
      if (source && source->kind == FormulaSource::Kind::Table)
        ++kinds[Kind::TableUnreadByPoi];
      else if (ours.ok && (why.find("function index") != std::string::npos ||
                           why.find("out of bounds for length 368") != std::string::npos))
        ++kinds[Kind::FunctionUnknownToPoi];
      else if (!ours.ok && why.find("too much stuff left on the stack") != std::string::npos)
        ++kinds[Kind::BothRefuse];
      else
        wrong.push_back(where + ": POI fails (" + unescaped(f[4]) + "), we give " +
                        toUtf8(ours.text));
      continue;
    }
    std::string theirs = unescaped(f[4]);
    // A set, so two patterns of one kind, or one pattern matching twice, count once for the
    // formula.
    std::set<Kind> made;
    for (const Rewrite& r : rewrites()) {
      std::string again = std::regex_replace(theirs, r.from, r.to);
      if (again != theirs) made.insert(r.kind), theirs = std::move(again);
    }
    // Strips what only our text has: {=SUM(A1)} has 10 characters, and the 7 from index 2 are
    // SUM(A1); =A1 gives A1. It also records the braces in `made`, and needs a text that is not
    // empty.
    auto bare = [&](const FormulaText& t) {
      const std::string u = toUtf8(t.text);
      if (t.text.starts_with(u"{=")) {
        made.insert(Kind::ArrayBraces);
        return u.substr(2, u.size() - 3);
      }
      return u.substr(1);
    };
    std::string text = bare(ours);
    // Only on a mismatch is our text rendered again without the recorded blanks, and it is taken
    // only if it then matches exactly. A difference beyond the blanks is thus still reported with
    // the full text.
    if (text != theirs) {
      const std::string spaceless =
          bare(biff::cellFormulaText(book, formulas, row, col, FormulaStyle::A1, false));
      if (spaceless == theirs) made.insert(Kind::Spaces), text = spaceless;
    }
    if (text != theirs) {
      wrong.push_back(where + ": ours " + toUtf8(ours.text) + " POI " + unescaped(f[4]));
      continue;
    }
    // A formula with two differences adds to two kinds, so the counts can sum to more than the
    // formulas compared.
    if (made.empty()) ++kinds[Kind::Same];
    for (Kind k : made) ++kinds[k];
  }
  std::string report;
  for (const auto& [k, n] : kinds) report += "  " + std::to_string(n) + ": " + kindName(k) + "\n";
  std::cout << files << " files\n" << report;
  // At most three per file.
  std::string sample;
  // Keyed by what precedes the first blank of each entry, which starts with the file name, so one
  // bad file cannot fill the sample. The failure message still gives the full count.
  std::map<std::string, int> perFile;
  for (const std::string& w : wrong)
    if (++perFile[w.substr(0, w.find(' '))] <= 3) sample += "  " + w + "\n";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " formulas differ from POI's text:\n" << sample;
}

}  // namespace
}  // namespace kelda::test
