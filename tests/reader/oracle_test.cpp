// Our reader against xlrd on every corpus file: sheet names, every cell (value
// and kind) and, where xlrd reads formatting, every cell's format index.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "kelda/control/control.h"
#include "tests/reader/model_facts.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

struct XlrdFile {
  bool readable = true;
  bool formatting = false;
  std::vector<std::string> sheets;  // JSON-encoded names, in order
  std::unordered_set<std::string> facts;
  std::map<std::string, size_t> counts;  // facts per category
};

std::string categoryOf(const std::string& line) {
  size_t end = line.find('"', 2);
  return end == std::string::npos ? std::string() : line.substr(2, end - 2);
}

// Runs the xlrd dump over all files at once; empty when python3 with xlrd is absent.
std::map<std::string, XlrdFile> runXlrd(const std::vector<std::filesystem::path>& files) {
  std::map<std::string, XlrdFile> out;
  if (std::system("/usr/bin/python3 -c 'import xlrd' >/dev/null 2>&1") != 0) return out;
  std::string command = "/usr/bin/python3 " KELDA_SOURCE_DIR "/tests/reader/xlrd_dump.py";
  for (const auto& f : files) command += " '" + f.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  XlrdFile* current = nullptr;
  std::string line;
  char buffer[65536];
  while (fgets(buffer, sizeof buffer, pipe.get())) {
    line += buffer;
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    std::string category = categoryOf(line);
    if (category == "file") {
      std::string path = line.substr(9, line.size() - 11);
      current = &out[path];
    } else if (current && category == "unreadable") {
      current->readable = false;
    } else if (current && category == "mode") {
      current->formatting = line.find("formatting") != std::string::npos;
    } else if (current && category == "sheet") {
      current->sheets.push_back(line.substr(9, line.size() - 10));
    } else if (current) {
      current->facts.insert(line);
      current->counts[category]++;
    }
    line.clear();
  }
  return out;
}

struct Tally {
  size_t files = 0, cells = 0, cellMatches = 0, xfs = 0, xfMatches = 0, extra = 0;
};

TEST(XlrdOracle, EveryCellOfEveryCorpusFileMatches) {
  auto files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  auto xlrd = runXlrd(files);
  if (xlrd.empty()) GTEST_SKIP() << "python3-xlrd is not installed";

  std::map<int, Tally> byVersion;
  size_t differingFiles = 0;
  for (const auto& path : files) {
    auto it = xlrd.find(path.string());
    if (it == xlrd.end() || !it->second.readable) continue;
    const XlrdFile& theirs = it->second;
    auto ctl = make<CKeldaCtrl>();
    auto result = ctl->read(fromUtf8(path.string()));
    const CXLSReadWrite& book = ctl->workbook();
    Tally& t = byVersion[book.fileFormat];
    t.files++;

    // Sheets by name; a single-sheet BIFF2-BIFF4 file is named by each reader its own way.
    std::vector<std::string> names;
    for (size_t i = 0; i < book.worksheets.size(); ++i) names.push_back(jsonString(book.worksheets.at(i)->Name()));
    std::vector<std::string> missingSheets;
    std::vector<Fact> ours;
    for (const auto& name : theirs.sheets) {
      size_t at = std::find(names.begin(), names.end(), name) - names.begin();
      if (at == names.size() && names.size() == 1 && theirs.sheets.size() == 1 && book.fileFormat <= 3) at = 0;
      if (at == names.size()) {
        missingSheets.push_back(name);
        continue;
      }
      sheetFacts(book, at, name, theirs.formatting, ours);
    }
    std::vector<std::string> differences;
    for (const auto& s : missingSheets) differences.push_back("sheet missing: " + s);
    std::set<std::string> ourLines;
    for (const Fact& f : ours) {
      ourLines.insert(f.text);
      if (!theirs.facts.count(f.text)) {
        t.extra++;
        differences.push_back("ours only:  " + f.text);
      }
    }
    for (const auto& line : theirs.facts) {
      std::string category = categoryOf(line);
      if (category != "cell" && category != "xf") continue;
      if (!theirs.formatting && line.find("\"blank\"") != std::string::npos) continue;
      bool match = ourLines.count(line) > 0;
      (category == "cell" ? t.cells : t.xfs)++;
      (category == "cell" ? t.cellMatches : t.xfMatches) += match;
      if (!match) differences.push_back("xlrd only:  " + line);
    }
    if (!differences.empty()) {
      ++differingFiles;
      std::string report = path.filename().string() + " (" + result.message + "):";
      for (size_t i = 0; i < differences.size() && i < 6; ++i) report += "\n    " + differences[i];
      if (differences.size() > 6) report += "\n    ... " + std::to_string(differences.size() - 6) + " more";
      ADD_FAILURE() << report;
    }
  }
  for (const auto& [version, t] : byVersion) {
    std::printf("FileFormat %d: %zu files, cells %zu/%zu, format indexes %zu/%zu, extra facts %zu\n", version,
                t.files, t.cellMatches, t.cells, t.xfMatches, t.xfs, t.extra);
  }
  std::printf("%zu files differ\n", differingFiles);
}

}  // namespace
}  // namespace kelda::test
