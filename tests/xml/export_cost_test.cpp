// What the export costs is bounded by the model, not by how its row formats are arranged:
// counts that do not depend on the machine.
#include <gtest/gtest.h>

#include <cmath>

#include "kelda/xml/merge_map.h"
#include "tests/xml/showcase.h"

namespace kelda::test {
namespace {

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Many row formats for one full row are written as the last of them alone.
TEST(XmlExportCost, RepeatedRowFormatsWriteTheRowOnce) {
  auto build = [](size_t formats) {
    Ref<CKeldaCtrl> ctl = newWorkbook();
    CWorksheet& sheet = ctl->Worksheets()->appendNew(u"S");
    for (int col = 0; col < 256; ++col) putFloat(sheet, 0, col, col);
    for (size_t i = 0; i < formats; ++i) addRow(sheet, 0, 0, 255, i + 1 == formats ? 33 : 10);
    return ctl;
  };
  const std::string many = build(20000)->writeXml();
  const std::string one = build(1)->writeXml();
  EXPECT_EQ(occurrences(many, "<Row "), 1u);
  EXPECT_EQ(occurrences(many, "<Cell "), 256u);
  // The last of the formats (height 33) is the one written.
  EXPECT_NE(many.find("ss:Height=\"33\""), std::string::npos);
  EXPECT_LT(many.size(), one.size() + 16);
}

// Tall merged ranges and rows alternating between the top and the bottom of the sheet: each
// visit is a search, not a replay of every range between the two rows.
TEST(XmlExportCost, MergeMapVisitsCostASearchEach) {
  Ref<CWorksheet> sheet = make<CWorksheet>();
  const size_t ranges = 1027;
  for (size_t i = 0; i < ranges; ++i)
    addMerge(*sheet, int32_t(i % 64), int32_t(i % 256), 65535 - int32_t(i % 64), int32_t(i % 256));
  xml::MergeMap map(sheet->mergedCells());
  const uint64_t built = map.steps();
  // Building sweeps every entry and exit once over at most 256 columns, and notes the
  // columns at each of the (at most 3 per range) rows where they change.
  EXPECT_LE(built, uint64_t(ranges) * 3 * 256 * 2);
  const size_t visits = 200000;
  for (size_t i = 0; i < visits; ++i) map.seek(i % 2 ? 65535 : uint16_t(i % 64));
  EXPECT_LE(map.steps() - built, visits * uint64_t(std::log2(3.0 * ranges) + 2));
  // And what it says is right: column 0 is under the ranges at row 1, not at the last row
  // (the range starting at row 0 ends at 65535, so it still covers column 0 there).
  map.seek(1);
  EXPECT_TRUE(map.covered(0));
  map.seek(65535);
  EXPECT_TRUE(map.covered(0));
  EXPECT_EQ(map.startsAt(0), nullptr);
  map.seek(0);
  ASSERT_NE(map.startsAt(0), nullptr);
  EXPECT_EQ(map.startsAt(0)->lastRow, 65535);
}

// The export of such a sheet writes every row format once and no more than its cells.
TEST(XmlExportCost, AlternatingRowsWithTallMergesWriteEachRowOnce) {
  Ref<CKeldaCtrl> ctl = newWorkbook();
  CWorksheet& sheet = ctl->Worksheets()->appendNew(u"S");
  for (int32_t i = 0; i < 1027; ++i) addMerge(sheet, 1, i % 256, 65534, i % 256);
  for (int col = 0; col < 256; ++col) {
    putFloat(sheet, 0, col, col);
    putFloat(sheet, 65535, col, col);
  }
  for (int i = 0; i < 20000; ++i) addRow(sheet, i % 2 ? 65535 : 0);
  const std::string xml = ctl->writeXml();
  EXPECT_EQ(occurrences(xml, "<Row "), 2u);
  EXPECT_EQ(occurrences(xml, "<Cell "), 512u);
}

}  // namespace
}  // namespace kelda::test
