// Which cells of each row the merged ranges leave out or start.
#include <gtest/gtest.h>

#include "kelda/xml/merge_map.h"
#include "tests/xml/showcase.h"

namespace kelda::test {
namespace {

struct Range {
  int32_t firstRow, firstCol, lastRow, lastCol;
};

// The map of the rows 0 to 5, columns 0 to 5: '.' free, '#' left out, 'S' starts a range.
std::string picture(std::initializer_list<Range> ranges,
                    std::initializer_list<uint16_t> rows = {0, 1, 2, 3, 4, 5}) {
  Ref<CWorksheet> sheet = make<CWorksheet>();
  for (const Range& r : ranges) addMerge(*sheet, r.firstRow, r.firstCol, r.lastRow, r.lastCol);
  xml::MergeMap map(sheet->mergedCells());
  std::string out;
  for (uint16_t row : rows) {
    map.seek(row);
    for (uint8_t col = 0; col < 6; ++col)
      out += map.covered(col) ? '#' : map.startsAt(col) ? 'S' : '.';
    out += '\n';
  }
  return out;
}

struct Shape {
  const char* name;
  std::initializer_list<Range> ranges;
  const char* expected;
};
const Shape kShapes[] = {
    {"none", {}, "......\n......\n......\n......\n......\n......\n"},
    {"B2:C3", {{1, 1, 2, 2}}, "......\n.S#...\n.##...\n......\n......\n......\n"},
    {"one row", {{0, 0, 0, 2}}, "S##...\n......\n......\n......\n......\n......\n"},
    {"one cell", {{3, 3, 3, 3}}, "......\n......\n......\n...S..\n......\n......\n"},
    {"reversed rows", {{3, 1, 1, 2}}, "......\n......\n......\n......\n......\n......\n"},
    {"reversed columns", {{1, 3, 2, 1}}, "......\n......\n......\n......\n......\n......\n"},
    {"top-left above the grid",
     {{-2, 1, 1, 2}},
     ".##...\n.##...\n......\n......\n......\n......\n"},
    {"top-left left of the grid",
     {{1, -1, 1, 1}},
     "......\n##....\n......\n......\n......\n......\n"},
    {"past the last column",
     {{0, 250, 0, 400}},
     "......\n......\n......\n......\n......\n......\n"},
    {"inside another",
     {{0, 0, 3, 3}, {1, 1, 2, 2}},
     "S###..\n####..\n####..\n####..\n......\n......\n"},
    {"same top-left twice",
     {{0, 0, 1, 1}, {0, 0, 0, 2}},
     "S##...\n##....\n......\n......\n......\n......\n"},
    {"touching", {{0, 0, 1, 0}, {2, 0, 3, 0}}, "S.....\n#.....\nS.....\n#.....\n......\n......\n"},
};

TEST(MergeMap, Shapes) {
  for (const Shape& c : kShapes) EXPECT_EQ(picture(c.ranges), c.expected) << c.name;
}

// Rows visited in any order, again and back, see what they see in ascending order.
TEST(MergeMap, AnyVisitingOrder) {
  const std::initializer_list<uint16_t> order = {5, 0, 3, 3, 1, 4, 2, 0, 5, 1};
  for (const Shape& c : kShapes) {
    std::string expected;
    for (uint16_t row : order) expected += std::string(c.expected).substr(row * 7u, 7);
    EXPECT_EQ(picture(c.ranges, order), expected) << c.name;
  }
}

TEST(MergeMap, RowsJumpedOverStillCount) {
  // Rows without cells are never visited: a range that starts in one is still in force.
  EXPECT_EQ(picture({{1, 1, 4, 2}, {2, 4, 2, 5}}, {0, 3, 5}), "......\n.##...\n......\n");
  EXPECT_EQ(picture({{0, 0, 65535, 255}}, {0, 65535}), "S#####\n######\n");
}

TEST(MergeMap, TheFirstRangeInCollectionOrderGivesTheAttributes) {
  Ref<CWorksheet> sheet = make<CWorksheet>();
  addMerge(*sheet, 0, 0, 0, 1);
  addMerge(*sheet, 0, 0, 2, 0);
  xml::MergeMap map(sheet->mergedCells());
  map.seek(0);
  ASSERT_NE(map.startsAt(0), nullptr);
  EXPECT_EQ(map.startsAt(0)->lastCol, 1);
}

}  // namespace
}  // namespace kelda::test
