// Our reader reads our written copy of every corpus file back to the model it was
// written from: cells (a formula cell by its cached result), fonts, number formats,
// cell formats, column and row formats, merged ranges, page breaks and hyperlinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "kelda/control/control.h"
#include "kelda/format/palette.h"
#include "tests/roundtrip/corpus.h"
#include "tests/roundtrip/facts.h"

namespace kelda::test {
namespace {

// The first position where two tables differ, or -1.
template <class Table>
long firstDifference(const Table& a, const Table& b) {
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || !(*a[i] == *b[i])) return long(i);
  return -1;
}

void expectSameTable(long at, const std::string& file, const std::string& what) {
  EXPECT_EQ(at, -1) << file << ": " << what << " differ from position " << at;
}

// Files whose cell formats name fonts they do not hold: the writer names font 0 in
// their place (and writes a default font where there is none), so those two tables of
// the written file differ from the original's by design.
const std::set<std::string> kFontsRepaired = {
    "edr__Test_git_issue_368_ixfe.xls", "edr__Test_git_issue_368_label_xf.xls",
    "edr__Test_git_issue_375_ixfe_rowmap.xls",
    "poi__clusterfuzz-testcase-minimized-POIHSSFFuzzer-5436547081830400.xls"};

TEST(RoundTripReread, EveryWrittenFileReadsBackToItsModel) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  for (const auto& file : writtenCorpus()) {
    CPalette::process().loadDefaults();
    auto original = make<CKeldaCtrl>(), again = make<CKeldaCtrl>();
    ASSERT_EQ(original->read(fromUtf8(file.original.string())).outcome, biff::ReadOutcome::Read);
    auto result = again->read(fromUtf8(file.written.string()));
    ASSERT_EQ(result.outcome, biff::ReadOutcome::Read) << file.name << ": " << result.message;
    const CXLSReadWrite &a = original->workbook(), &b = again->workbook();
    EXPECT_EQ(peerFacts(b), file.facts) << file.name;
    // Font 4 has no record: a reader fills it in.
    auto fontsOf = [](const CXLSReadWrite& book) {
      auto fonts = book.fonts.elements();
      if (fonts.size() > 4) fonts.erase(fonts.begin() + 4);
      return fonts;
    };
    if (!kFontsRepaired.count(file.name)) {
      expectSameTable(firstDifference(fontsOf(a), fontsOf(b)), file.name, "fonts");
      expectSameTable(firstDifference(a.cellFormats.elements(), b.cellFormats.elements()),
                      file.name, "cell formats");
    }
    for (size_t s = 0; s < a.worksheets.size() && s < b.worksheets.size(); ++s) {
      const CWorksheet &x = *a.worksheets.at(s), &y = *b.worksheets.at(s);
      const std::string sheet = file.name + " sheet " + std::to_string(s);
      expectSameTable(firstDifference(x.columnFormats().elements(), y.columnFormats().elements()),
                      sheet, "columns");
      expectSameTable(firstDifference(x.rowFormats().elements(), y.rowFormats().elements()), sheet,
                      "rows");
      expectSameTable(firstDifference(x.mergedCells().elements(), y.mergedCells().elements()),
                      sheet, "merges");
      expectSameTable(firstDifference(x.hPageBreaks().elements(), y.hPageBreaks().elements()),
                      sheet, "row breaks");
      expectSameTable(firstDifference(x.vPageBreaks().elements(), y.vPageBreaks().elements()),
                      sheet, "column breaks");
      expectSameTable(firstDifference(x.hyperlinks().elements(), y.hyperlinks().elements()), sheet,
                      "hyperlinks");
    }
  }
}

}  // namespace
}  // namespace kelda::test
