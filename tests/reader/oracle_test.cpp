// Our reader against xlrd on every corpus file: sheet names, every cell (value
// and kind) and, where xlrd reads formatting, every cell's format index, the fonts,
// the number formats by id and the colours of the PALETTE record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "kelda/control/control.h"
#include "kelda/format/palette.h"
#include "tests/reader/model_facts.h"
#include "tests/reader/xlrd_facts.h"
#include "tests/support/corpus_expectations.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

// Where xlrd is wrong or differs by design, and how the comparison deals with it:
// - BIFF5-BIFF8 bold: xlrd takes bit 0 of a FONT's option flags, a bit those
//   versions leave unused; writers leave it clear for bold fonts (font 1 of
//   freexl__oocalc_simple95.xls: c8 00 00 00 ff 7f bc 02 00 00 00 00 00 00 05
//   "Arial", weight 0x02BC). xlrd_dump.py reports bold from xlrd's weight field.
// - Font 4: ours repeats font 3, xlrd's is a "Dummy Font"; not compared.
// - Built-in number formats a file does not carry: each reader fills in its own
//   locale's text; only formats the file sets are compared.
// The number-format id of a ["format",id,...] line.
size_t formatId(const std::string& line) {
  return std::stoul(line.substr(10));
}

struct Tally {
  size_t files = 0;
  std::map<std::string, std::pair<size_t, size_t>> facts;  // category -> matches, total
  size_t extra = 0;
};

TEST(XlrdOracle, EveryCellOfEveryCorpusFileMatches) {
  auto files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  auto xlrd = runXlrdDump("xlrd_dump.py", files);
  if (xlrd.empty()) GTEST_SKIP() << "python3-xlrd is not installed";

  static const std::set<std::string> kCompared = {"cell", "xf", "font", "format", "palette"};
  std::map<int, Tally> byVersion;
  size_t differingFiles = 0;
  for (const auto& path : files) {
    auto it = xlrd.find(path.string());
    if (it == xlrd.end() || !it->second.readable) continue;
    const XlrdFile& theirs = it->second;
    const std::string file = path.filename().string();
    // The palette is the process's: every file starts from the defaults.
    CPalette::process().loadDefaults();
    auto ctl = make<CKeldaCtrl>();
    auto result = ctl->read(fromUtf8(path.string()));
    if (refusedCorpusFiles().count(file)) {
      EXPECT_EQ(result.outcome, biff::ReadOutcome::NotWorkbook) << file << ": " << result.message;
      continue;
    }
    if (result.outcome == biff::ReadOutcome::NotWorkbook ||
        result.outcome == biff::ReadOutcome::UnrecognisedBof) {
      ADD_FAILURE() << file << " is refused: " << result.message;
      continue;
    }
    const CXLSReadWrite& book = ctl->workbook();
    Tally& t = byVersion[book.fileFormat];
    t.files++;

    // Sheets by name; a single-sheet BIFF2-BIFF4 file is named by each reader its own way.
    std::vector<std::string> names;
    for (size_t i = 0; i < book.worksheets.size(); ++i)
      names.push_back(jsonString(book.worksheets.at(i)->Name()));
    std::vector<std::string> differences;
    std::vector<Fact> ours;
    for (const auto& name : theirs.sheets) {
      size_t at = std::find(names.begin(), names.end(), name) - names.begin();
      if (at == names.size() && names.size() == 1 && theirs.sheets.size() == 1 &&
          book.fileFormat <= 3)
        at = 0;
      if (at == names.size()) {
        differences.push_back("sheet missing: " + name);
        continue;
      }
      sheetFacts(book, at, name, theirs.formatting, ours);
    }
    if (theirs.formatting) bookFacts(book, ours);
    std::set<std::string> ourLines;
    for (const Fact& f : ours) {
      ourLines.insert(f.text);
      // Our palette lists all 56 colours, xlrd only those of a PALETTE record.
      if (f.category == "palette" || theirs.facts.count(f.text)) continue;
      t.extra++;
      differences.push_back("ours only:  " + f.text);
    }
    for (const auto& line : theirs.facts) {
      std::string category = categoryOf(line);
      if (!kCompared.count(category)) continue;
      if (!theirs.formatting && line.find("\"blank\"") != std::string::npos) continue;
      // Font 4 is a placeholder: ours a copy of font 3, xlrd's a "Dummy Font".
      if (category == "font" && line.rfind("[\"font\",4,", 0) == 0) continue;
      // A built-in number format the file does not carry: each reader has its own locale's text.
      if (category == "format" && isBuiltInFormat(book, formatId(line))) continue;
      bool match = ourLines.count(line) > 0;
      auto& [matches, total] = t.facts[category];
      total++;
      matches += match;
      if (!match) differences.push_back("xlrd only:  " + line);
    }
    if (!differences.empty()) {
      ++differingFiles;
      std::string report = file + " (" + result.message + "):";
      for (size_t i = 0; i < differences.size() && i < 6; ++i)
        report += "\n    " + differences[i].substr(0, 200);
      if (differences.size() > 6)
        report += "\n    ... " + std::to_string(differences.size() - 6) + " more";
      ADD_FAILURE() << report;
    }
  }
  for (const auto& [version, t] : byVersion) {
    std::printf("FileFormat %d: %zu files,", version, t.files);
    for (const auto& [category, counts] : t.facts)
      std::printf(" %s %zu/%zu,", category.c_str(), counts.first, counts.second);
    std::printf(" ours only %zu\n", t.extra);
  }
  std::printf("%zu files differ\n", differingFiles);
}

// An Excel 4.0 workbook (.xlw) nests its sheets in the globals, each with its own formatting
// records. xlrd reads each sheet's cells against the last sheet's tables, which in the corpus
// file equal every sheet's: so every cell, its format index and every font and number format
// of xlrd's are ours too, and we hold no cell xlrd does not.
TEST(XlrdOracle, Biff4WorkbookMatches) {
  const auto dir = corpusDir();
  const auto path = dir / "freexl__simple2003_4WB.xlw";
  if (dir.empty() || !std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
  auto xlrd = runXlrdDump("xlrd_dump.py", {path});
  if (xlrd.empty()) GTEST_SKIP() << "python3-xlrd is not installed";
  const XlrdFile& theirs = xlrd.at(path.string());
  ASSERT_TRUE(theirs.readable && theirs.formatting);

  auto ctl = make<CKeldaCtrl>();
  auto result = ctl->read(fromUtf8(path.string()));
  ASSERT_TRUE(result) << result.message;
  const CXLSReadWrite& book = ctl->workbook();
  ASSERT_EQ(book.worksheets.size(), theirs.sheets.size());
  std::vector<Fact> ours;
  for (size_t i = 0; i < theirs.sheets.size(); ++i) {
    EXPECT_EQ(jsonString(book.worksheets.at(i)->Name()), theirs.sheets[i]);
    sheetFacts(book, i, theirs.sheets[i], true, ours);
  }
  bookFacts(book, ours);
  std::set<std::string> ourLines;
  size_t cells = 0;
  for (const Fact& f : ours) {
    ourLines.insert(f.text);
    if (f.category != "cell" && f.category != "xf") continue;
    ++cells;
    EXPECT_TRUE(theirs.facts.count(f.text)) << "ours only: " << f.text;
  }
  EXPECT_EQ(cells, theirs.counts.at("cell") + theirs.counts.at("xf"));
  for (const auto& line : theirs.facts) {
    const std::string category = categoryOf(line);
    if (category == "font" && line.rfind("[\"font\",4,", 0) == 0) continue;
    if (category == "format" && isBuiltInFormat(book, formatId(line))) continue;
    if (category == "cell" || category == "xf" || category == "font" || category == "format") {
      EXPECT_TRUE(ourLines.count(line)) << "xlrd only: " << line;
    }
  }
}

}  // namespace
}  // namespace kelda::test
