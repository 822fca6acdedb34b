// Other readers as the oracles of formula text. Apache POI (getCellFormula) for every
// formula cell of every BIFF8 corpus file it reads, SheetJS (the `f` of a cell read with
// cellFormula) for the BIFF2-BIFF7 files: our Formula, without its "=", is their text.
// Where an oracle's text differs from Excel's by design, the difference is one of the kinds
// in its table: each is undone on the oracle's text by the form it takes, and counted.
#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "kelda/biff/formula/workbook_formulas.h"
#include "kelda/biff/writer/formulas_as_values.h"
#include "kelda/control/control.h"
#include "kelda/model/formula_renderer.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"
#include "tests/support/peer_programs.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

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

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  std::istringstream in(line);
  for (std::string part; std::getline(in, part, '\t');) f.push_back(part);
  return f;
}

// A difference an oracle makes on purpose, undone on its text.
struct Rewrite {
  const char* kind;
  std::regex from;
  const char* to;
};

// A formula the oracle cannot render, told by its message, that we read (or, with
// `weRefuse`, that we cannot read either).
struct Failure {
  const char* kind;
  const char* message;  // a part of the oracle's message; empty: any
  bool table = false;   // only for a data table's cells
  bool weRefuse = false;
};

// A text the oracle makes of tokens we refuse to read, told by its form.
struct Guess {
  const char* kind;
  std::regex text;
};

struct Oracle {
  const char* name;
  std::vector<Rewrite> rewrites;
  std::vector<Failure> failures;
  std::vector<Guess> guesses;
};

const char* const kSame = "the same text";
const char* const kSpaces = "leaves out the blanks and line breaks the tokens record";
const char* const kBraces = "shows an array formula or data table without Excel's {= }";

// Every corpus file of the versions asked for that holds formulas, as we read it.
std::map<std::string, Ref<CKeldaCtrl>> booksWithFormulas(int firstFormat, int lastFormat) {
  std::map<std::string, Ref<CKeldaCtrl>> books;
  for (const fs::path& file : corpusFiles()) {
    auto ctl = make<CKeldaCtrl>();
    try {
      if (ctl->read(fromUtf8(file.string())).outcome != biff::ReadOutcome::Read) continue;
    } catch (const std::exception&) {
      continue;
    }
    const int format = ctl->workbook().fileFormat;
    if (format < firstFormat || format > lastFormat) continue;
    bool any = false;
    for (size_t s = 0; s < ctl->workbook().worksheets.size(); ++s)
      any = any || !ctl->workbook().worksheets.at(s)->cells().store().formulas().empty();
    if (any) books[file.string()] = ctl;
  }
  return books;
}

std::string fileList(const std::map<std::string, Ref<CKeldaCtrl>>& books) {
  std::string list;
  for (const auto& [path, book] : books) list += " '" + path + "'";
  return list;
}

// Compares the oracle's lines (file, f and x lines) with our text of the same cells.
void compare(const Oracle& oracle, const std::string& out,
             const std::map<std::string, Ref<CKeldaCtrl>>& books, size_t atLeast) {
  std::map<std::string, size_t> kinds;
  std::vector<std::string> wrong;
  const CKeldaCtrl* ctl = nullptr;
  std::string file;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto f = fields(line);
    if (f.size() == 2 && f[0] == "file") {
      file = f[1];
      auto it = books.find(file);
      ctl = it == books.end() ? nullptr : it->second.get();
      continue;
    }
    if (!ctl || f.size() < 5 || (f[0] != "f" && f[0] != "x")) continue;
    const CXLSReadWrite& book = ctl->workbook();
    const std::string sheetName = unescaped(f[1]);
    const std::string where =
        fs::path(file).filename().string() + " " + sheetName + "!R" + f[2] + "C" + f[3];
    const CWorksheet* sheet = book.worksheets.Item(Variant::fromString(fromUtf8(sheetName)));
    // A single-sheet file names no sheet: we name it after the file, SheetJS "Sheet1".
    if (!sheet && book.worksheets.size() == 1) sheet = book.worksheets.at(0);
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
    const FormulaSource* source = formulas.find(uint32_t(row) << 8 | col);
    const std::string theirs0 = unescaped(f[4]);
    if (f[0] == "x") {
      const char* kind = nullptr;
      for (const Failure& x : oracle.failures)
        if ((!*x.message || theirs0.find(x.message) != std::string::npos) &&
            (!x.table || (source && source->kind == FormulaSource::Kind::Table)) &&
            x.weRefuse == !ours.ok)
          kind = x.kind;
      if (kind)
        ++kinds[kind];
      else
        wrong.push_back(where + ": " + oracle.name + " fails (" + theirs0 + "), we give " +
                        toUtf8(ours.text));
      continue;
    }
    if (!ours.ok) {
      const char* kind = nullptr;
      for (const Guess& g : oracle.guesses)
        if (std::regex_match(theirs0, g.text)) kind = g.kind;
      if (kind)
        ++kinds[kind];
      else
        wrong.push_back(where + ": we cannot read it (" + ours.diagnostic + "), " + oracle.name +
                        " gives " + theirs0);
      continue;
    }
    std::string theirs = theirs0;
    std::set<std::string> made;
    for (const Rewrite& r : oracle.rewrites) {
      std::string again = std::regex_replace(theirs, r.from, r.to);
      if (again != theirs) made.insert(r.kind), theirs = std::move(again);
    }
    auto bare = [&](const FormulaText& t) {
      const std::string u = toUtf8(t.text);
      if (t.text.starts_with(u"{=")) {
        made.insert(kBraces);
        return u.substr(2, u.size() - 3);
      }
      return u.substr(1);
    };
    std::string text = bare(ours);
    if (text != theirs) {
      const std::string spaceless =
          bare(biff::cellFormulaText(book, formulas, row, col, FormulaStyle::A1, false));
      if (spaceless == theirs) made.insert(kSpaces), text = spaceless;
    }
    if (text != theirs) {
      wrong.push_back(where + ": ours " + toUtf8(ours.text) + ", " + oracle.name + " " + theirs0);
      continue;
    }
    if (made.empty()) ++kinds[kSame];
    for (const std::string& k : made) ++kinds[k];
  }
  size_t compared = 0;
  std::cout << oracle.name << ", " << books.size() << " files:\n";
  for (const auto& [k, n] : kinds) {
    std::cout << "  " << n << ": " << k << "\n";
    compared += n;
  }
  EXPECT_GE(compared, atLeast);
  // At most three per file.
  std::string sample;
  std::map<std::string, int> perFile;
  for (const std::string& w : wrong)
    if (++perFile[w.substr(0, w.find(' '))] <= 3) sample += "  " + w + "\n";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " formulas differ from " << oracle.name
                             << "'s text:\n"
                             << sample;
}

// POI as the oracle: its ways with Excel's text, and what it cannot render.
const Oracle& poiOracle() {
  static const Oracle oracle{
      "POI",
      {
          {"keeps the _xlfn. prefix Excel does not show on newer functions", std::regex("_xlfn\\."),
           ""},
          {"writes whole rows as areas ($A1:$IV1 for 1:1)",
           std::regex("(^|[^A-Za-z0-9_$])\\$?A(\\$?[0-9]+):\\$?IV(\\$?[0-9]+)"), "$1$2:$3"},
          {"shows a missing argument as a space", std::regex(", (?=[,)])"), ","},
          {"shows a missing argument as a space", std::regex("\\( (?=,)"), "("},
          // The path dropped; the quotes too when the rest needs none.
          {"puts another workbook's whole path in the brackets, Excel its file name",
           std::regex("'\\[[^\\]]*[/\\\\]([^\\]/\\\\]+)\\]([A-Za-z0-9_.]+)'!"), "[$1]$2!"},
          {"puts another workbook's whole path in the brackets, Excel its file name",
           std::regex("'\\[[^\\]]*[/\\\\]([^\\]/\\\\]+)\\]"), "'[$1]"},
      },
      {
          {"cannot render a data table's cells", "", true},
          {"fails on functions its table lacks (macro-sheet functions and commands)",
           "function index"},
          {"fails on functions its table lacks (macro-sheet functions and commands)",
           "out of bounds for length 368"},
          {"cannot read the tokens, nor can we", "too much stuff left on the stack", false, true},
      },
      {}};
  return oracle;
}

TEST(FormulaOracle, PoiOverEveryBiff8CorpusFormula) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  const auto books = booksWithFormulas(6, 6);
  ASSERT_FALSE(books.empty());
  const std::string out =
      runPoi({"tests/formula/PoiFormulas.java"}, "PoiFormulas", fileList(books));
  compare(poiOracle(), out, books, 80000);
}

TEST(FormulaOracle, SheetJsOverEveryBiff5CorpusFormula) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  // SheetJS from npm: `npm install --prefix build/sheetjs xlsx` (or KELDA_SHEETJS naming a
  // node_modules folder that holds it).
  const char* env = std::getenv("KELDA_SHEETJS");
  const fs::path modules =
      env ? fs::path(env) : fs::path(KELDA_BINARY_DIR) / "sheetjs/node_modules";
  if (!fs::exists(modules / "xlsx") || !haveProgram("node"))
    GTEST_SKIP() << "SheetJS or node absent";
  const auto books = booksWithFormulas(1, 5);
  ASSERT_FALSE(books.empty());
  std::string out;
  ASSERT_EQ(runCommand("NODE_PATH='" + modules.string() +
                           "' node " KELDA_SOURCE_DIR "/tests/formula/sheetjs_formulas.js" +
                           fileList(books) + " 2>/dev/null",
                       out),
            0);
  const Oracle sheetJs{
      "SheetJS",
      {},
      {},
      {{"gives the name inside a BIFF2-BIFF4 reference to another file without the file "
        "(LibreOffice too); we do not read such references",
        std::regex("\\$?[A-Z]+\\$?0")}}};
  compare(sheetJs, out, books, 1);
}

// POI's formula texts of each file in PoiFormulas' output: file -> "sheet\trow\tcol" -> text.
std::map<std::string, std::map<std::string, std::string>> poiTexts(const std::string& out) {
  std::map<std::string, std::map<std::string, std::string>> texts;
  std::map<std::string, std::string>* file = nullptr;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    for (size_t at = 0;;) {
      const size_t tab = line.find('\t', at);
      f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    if (f[0] == "file" && f.size() == 2) file = &texts[f[1]];
    if (f[0] == "f" && f.size() == 5 && file)
      (*file)[f[1] + "\t" + f[2] + "\t" + f[3]] = unescaped(f[4]);
  }
  return texts;
}

// Gnumeric imports our XML export of the BIFF8 corpus files that hold formulas with the same
// formulas: it writes them to .xls again, and POI's text of each formula there equals POI's
// text of the original, but for what Gnumeric writes its own way (tabled).
TEST(FormulaOracle, GnumericImportsTheXmlExportWithTheSameFormulas) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  if (!haveProgram("ssconvert") || !havePoi()) GTEST_SKIP() << "Gnumeric, POI or a JDK absent";
  // Gnumeric's own ways with the same formulas, made alike on both sides.
  const std::pair<std::regex, std::string> kAlike[] = {
      // It drops the _xlfn. prefix, and the sheet of a deleted reference.
      {std::regex("_xlfn\\."), ""},
      {std::regex("('[^']*'|[A-Za-z0-9_.]+)!#REF!"), "#REF!"},
      // Its grid is wider, and a one-cell area is the cell.
      {std::regex("\\$XFD"), "$IV"},
      {std::regex("(\\$?[A-Z]+\\$?[0-9]+):\\1(?![0-9])"), "$1"},
      // POI writes whole rows as areas ($A1:$IV1 for 1:1).
      {std::regex("(^|[^A-Za-z0-9_$])\\$?A(\\$?[0-9]+):\\$?IV(\\$?[0-9]+)"), "$1$2:$3"},
  };
  auto alike = [&](std::string t) {
    for (const auto& [from, to] : kAlike) t = std::regex_replace(t, from, to);
    return t;
  };
  const auto books = booksWithFormulas(6, 6);
  ASSERT_FALSE(books.empty());
  const fs::path dir = scratchDir("formula_gnumeric");
  std::string out, originals, converted;
  size_t files = 0;
  for (const auto& [path, book] : books) {
    // A sample keeps the run short: every other file, at most 20.
    if (files++ % 2 || files > 40) continue;
    const fs::path xml = dir / (fs::path(path).stem().string() + ".xml");
    const fs::path xls = dir / (fs::path(path).stem().string() + ".gnumeric.xls");
    std::ofstream(xml, std::ios::binary) << book->writeXml();
    if (runCommand("ssconvert '" + xml.string() + "' '" + xls.string() + "' 2>&1", out) != 0)
      continue;
    originals += " '" + path + "'";
    converted += " '" + xls.string() + "'";
  }
  ASSERT_FALSE(converted.empty());
  const std::vector<std::string> texts =
      runPoiEach({"tests/formula/PoiFormulas.java"}, "PoiFormulas", {originals, converted});
  const auto before = poiTexts(texts[0]), after = poiTexts(texts[1]);
  size_t same = 0, total = 0, missing = 0;
  std::map<std::string, size_t> missingIn;
  std::vector<std::string> wrong;
  auto original = before.begin();
  for (const auto& [file, cells] : after) {
    if (original == before.end()) break;
    for (const auto& [place, text] : original->second) {
      ++total;
      auto it = cells.find(place);
      if (it == cells.end()) {
        ++missing;
        ++missingIn[original->first];
      } else if (alike(it->second) == alike(text)) {
        ++same;
      } else if (wrong.size() < 10) {
        wrong.push_back(original->first + " " + place + ": " + text + " came back as " +
                        it->second);
      }
    }
    ++original;
  }
  std::cout << "Gnumeric, " << after.size() << " files: " << same << " of " << total
            << " formulas alike, " << missing << " not written back\n";
  for (const auto& [f, n] : missingIn)
    std::cout << "  " << n << " not written back in " << f << "\n";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " formulas differ, for example:\n"
                             << [&] {
                                  std::string s;
                                  for (const auto& w : wrong) s += "  " + w + "\n";
                                  return s;
                                }();
  // Gnumeric's import leaves some formulas out (references to sheets that come later in the
  // file among them); every one it keeps must read the same, and most must come back.
  EXPECT_GE(same * 100, total * 85);
}

// POI's text of each formula cell of a PoiFormulas output, with "x" for those it cannot
// render: file -> "sheet\trow\tcol" -> text; a file it cannot open maps "error".
std::map<std::string, std::map<std::string, std::string>> poiCells(const std::string& out) {
  std::map<std::string, std::map<std::string, std::string>> texts;
  std::map<std::string, std::string>* file = nullptr;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto f = fields(line);
    if (f.size() == 2 && f[0] == "file") file = &texts[f[1]];
    if (!file) continue;
    if (f.size() >= 2 && f[0] == "error") (*file)["error"] = f[1];
    if (f.size() == 5 && (f[0] == "f" || f[0] == "x"))
      (*file)[unescaped(f[1]) + "\t" + f[2] + "\t" + f[3]] = f[0] == "f" ? unescaped(f[4]) : "x";
  }
  return texts;
}

// What we write keeps the formulas: POI's text of every formula cell of each BIFF8 corpus
// file we write equals its text of the original, and of each BIFF2-BIFF7 file (which POI
// does not open) equals our text of the original, but for POI's ways (poiOracle). One JVM
// reads all the files.
TEST(FormulaOracle, PoiReadsTheFormulasWeWrite) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  const fs::path dir = scratchDir("formula_poi_written");
  // Written files by original, and the originals' models by written file.
  std::map<std::string, std::string> written;
  std::map<std::string, Ref<CKeldaCtrl>> earlier;
  std::string originals, copies, copiesOfEarlier;
  biff::FormulasAsValues lost;
  auto writeAll = [&](const std::map<std::string, Ref<CKeldaCtrl>>& books, bool biff8) {
    for (const auto& [path, book] : books) {
      const fs::path out = dir / (fs::path(path).stem().string() + ".written.xls");
      try {
        if (!book->write(out.u16string())) continue;
      } catch (const std::exception&) {
        continue;  // a damaged file the writer refuses (see the round-trip corpus)
      }
      for (const auto& [why, n] : book->writtenAsValues().formulas) lost.formulas[why] += n;
      for (const auto& [why, n] : book->writtenAsValues().names) lost.names[why] += n;
      if (biff8) {
        written[path] = out.string();
        originals += " '" + path + "'";
        copies += " '" + out.string() + "'";
      } else {
        earlier[out.string()] = book;
        copiesOfEarlier += " '" + out.string() + "'";
      }
    }
  };
  const auto books = booksWithFormulas(6, 6), older = booksWithFormulas(1, 5);
  ASSERT_FALSE(books.empty());
  writeAll(books, true);
  writeAll(older, false);
  const std::string out = runPoi({"tests/formula/PoiFormulas.java"}, "PoiFormulas",
                                 originals + copies + copiesOfEarlier);
  const auto texts = poiCells(out);
  // What POI shows otherwise in our file, by design, with the count of cells.
  const char* const kValueOfUnreadable =
      "tokens POI cannot render and we cannot read either: written as the cached value";
  const char* const kSkippedByPoi =
      "a FORMULA record POI skips in the original (of an earlier version's record number)";
  std::map<std::string, size_t> kinds;
  std::vector<std::string> wrong;
  for (const auto& [path, copy] : written) {
    const auto& before = texts.at(path);
    const auto& after = texts.at(copy);
    const std::string name = fs::path(path).filename().string();
    if (before.count("error")) continue;  // POI does not open the original
    if (after.count("error")) {
      wrong.push_back(name + ": POI cannot open what we wrote: " + after.at("error"));
      continue;
    }
    for (const auto& [place, text] : before) {
      auto it = after.find(place);
      if (it != after.end() && it->second == text)
        ++kinds[kSame];
      else if (it == after.end() && text == "x")
        ++kinds[kValueOfUnreadable];
      else
        wrong.push_back(name + " " + place + ": " + text + " became " +
                        (it == after.end() ? "no formula" : it->second));
    }
    for (const auto& [place, text] : after) {
      if (before.count(place)) continue;
      // A formula we read where POI reads none.
      const auto f = fields(place);
      const CWorksheet* sheet =
          books.at(path)->workbook().worksheets.Item(Variant::fromString(fromUtf8(f[0])));
      const uint32_t key = uint32_t(std::stoul(f[1])) << 8 | uint32_t(std::stoul(f[2]));
      if (sheet && sheet->cells().store().formulas().has(key))
        ++kinds[kSkippedByPoi];
      else
        wrong.push_back(name + " " + place + ": " + text + " is new");
    }
  }
  std::cout << "POI over " << written.size() << " written BIFF8 files:\n";
  for (const auto& [k, n] : kinds) std::cout << "  " << n << ": " << k << "\n";
  EXPECT_GE(kinds[kSame], 80000u);
  std::string sample;
  for (size_t i = 0; i < wrong.size() && i < 20; ++i) sample += "  " + wrong[i] + "\n";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " formulas read otherwise:\n" << sample;
  // The files of earlier versions, translated: POI's text of ours is our text of theirs.
  std::cout << "the BIFF2-BIFF7 files, written as BIFF8: ";
  compare(poiOracle(), out, earlier, 100);
  std::cout << "written as values over the corpus: " << lost.summary() << "\n";
}

}  // namespace
}  // namespace kelda::test
