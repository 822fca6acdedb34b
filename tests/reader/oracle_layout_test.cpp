// Our reader against xlrd on every corpus file, for what lies beside the cells:
// hyperlinks, comments, frozen panes, zoom, merged ranges, column widths and row
// heights (the last three where xlrd reads formatting).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kelda/control/control.h"
#include "kelda/layout/column_format.h"
#include "kelda/layout/merged_cell.h"
#include "kelda/layout/row_format.h"
#include "tests/reader/model_facts.h"
#include "tests/reader/xlrd_facts.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

std::string fact(const std::string& category, const std::string& sheet,
                 std::initializer_list<std::string> fields) {
  std::string out = "[\"" + category + "\"," + sheet;
  for (const auto& f : fields) out += "," + f;
  return out + "]";
}

// The JSON-encoded sheet name of a fact.
std::string sheetOf(const std::string& line) {
  const size_t start = line.find(',') + 1;
  size_t end = start + 1;
  while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
  return line.substr(start, end + 1 - start);
}

// Where the two readers differ by design, not by fault.
bool ignored(const std::string& file, int fileFormat, const std::string& category) {
  // xlrd takes any BIFF2 window flag byte for set.
  if (fileFormat == 1 && category == "frozen") return true;
  // Custom views repeat WINDOW2 without the frozen flag: xlrd's last record wins,
  // while a clear flag leaves our pane frozen.
  return file == "poi__12843-1.xls" && category == "frozen";
}

std::string num(int64_t v) {
  return std::to_string(v);
}

// What xlrd reports of one sheet, from our model, as the dump prints it. A later
// row or column format wins, as in xlrd's maps; so does a later comment on a cell.
void layoutFacts(const CXLSReadWrite& book, size_t index, const std::string& name, bool formatting,
                 std::set<std::string>& out) {
  const CWorksheet& sheet = *book.worksheets.at(index);
  for (const auto& h : sheet.hyperlinks().elements()) {
    const HyperlinkFields& f = h->fields();
    out.insert(fact("hlink", name,
                    {num(f.firstRow), num(f.lastRow), num(f.firstCol), num(f.lastCol),
                     jsonString(f.address), jsonString(f.subAddress), jsonString(f.textToDisplay),
                     jsonString(f.targetFrame), jsonString(f.screenTip)}));
  }
  std::map<std::pair<int32_t, int32_t>, std::u16string> notes;
  for (const auto& c : sheet.comments().elements()) notes[{c->Row(), c->Col()}] = c->Text();
  for (const auto& [cell, text] : notes)
    out.insert(fact("note", name, {num(cell.first), num(cell.second), jsonString(text)}));
  const CPane2::Fields& pane = sheet.worksheetWindow().pane().fields();
  if (pane.type == xlPaneFrozen)
    out.insert(fact("frozen", name, {num(pane.frozenRows), num(pane.frozenColumns)}));
  out.insert(fact("zoom", name, {num(sheet.Zoom())}));
  if (!formatting) return;
  for (const auto& m : sheet.mergedCells().elements())
    out.insert(
        fact("merged", name,
             {num(m->FirstRow()), num(m->LastRow()), num(m->FirstCol()), num(m->LastCol())}));
  std::map<int32_t, int64_t> widths, heights;
  for (const auto& c : sheet.columnFormats().elements())
    for (int32_t col = c->FirstCol(); col <= c->LastCol() && col <= 255; ++col)
      widths[col] = std::lround(c->Width() * 256);
  for (const auto& r : sheet.rowFormats().elements())
    heights[r->Row()] = std::lround(r->Height() * 20);
  for (const auto& [col, width] : widths)
    out.insert(fact("colwidth", name, {num(col), num(width)}));
  for (const auto& [row, height] : heights)
    out.insert(fact("rowheight", name, {num(row), num(height)}));
}

TEST(XlrdLayoutOracle, HyperlinksCommentsPanesAndSizesMatch) {
  auto files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  auto xlrd = runXlrdDump("xlrd_layout_dump.py", files);
  if (xlrd.empty()) GTEST_SKIP() << "python3-xlrd is not installed";

  std::map<std::string, std::pair<size_t, size_t>> tally;  // category: matches, xlrd facts
  size_t differingFiles = 0;
  for (const auto& path : files) {
    auto it = xlrd.find(path.string());
    if (it == xlrd.end() || !it->second.readable) continue;
    const XlrdFile& theirs = it->second;
    auto ctl = make<CKeldaCtrl>();
    auto result = ctl->read(fromUtf8(path.string()));
    const CXLSReadWrite& book = ctl->workbook();

    std::vector<std::string> names;
    for (size_t i = 0; i < book.worksheets.size(); ++i)
      names.push_back(jsonString(book.worksheets.at(i)->Name()));
    std::set<std::string> ours, matchedSheets;
    std::vector<std::string> differences;
    for (const auto& name : theirs.sheets) {
      size_t at = size_t(std::find(names.begin(), names.end(), name) - names.begin());
      // A single-sheet BIFF2-BIFF4 file is named by each reader its own way.
      if (at == names.size() && names.size() == 1 && theirs.sheets.size() == 1 &&
          book.fileFormat <= 3)
        at = 0;
      if (at == names.size()) continue;  // the cell oracle reports missing sheets
      matchedSheets.insert(name);
      layoutFacts(book, at, name, theirs.formatting, ours);
    }
    for (const auto& line : theirs.facts) {
      const std::string category = categoryOf(line);
      if (!matchedSheets.count(sheetOf(line)) ||
          ignored(path.filename().string(), book.fileFormat, category))
        continue;
      auto& [matches, total] = tally[category];
      ++total;
      if (ours.count(line))
        ++matches;
      else
        differences.push_back("xlrd only: " + line);
    }
    // Zoom is reported by xlrd only for sheets with an SCL record.
    for (const auto& line : ours) {
      const std::string category = categoryOf(line);
      if (category != "zoom" && !ignored(path.filename().string(), book.fileFormat, category) &&
          !theirs.facts.count(line))
        differences.push_back("ours only: " + line);
    }
    if (!differences.empty()) {
      ++differingFiles;
      std::string report = path.filename().string() + " (" + result.message + "):";
      for (size_t i = 0; i < differences.size() && i < 6; ++i) report += "\n    " + differences[i];
      if (differences.size() > 6)
        report += "\n    ... " + std::to_string(differences.size() - 6) + " more";
      ADD_FAILURE() << report;
    }
  }
  for (const auto& [category, counts] : tally)
    std::printf("%s: %zu/%zu\n", category.c_str(), counts.first, counts.second);
  std::printf("%zu files differ\n", differingFiles);
}

}  // namespace
}  // namespace kelda::test
