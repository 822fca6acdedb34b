// Cells and the cell store.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "kelda/model/cell_store.h"
#include "tests/support/dispatch.h"

namespace kelda::test {
namespace {

struct Sheet {
  Ref<IDispatch> sheet = create(u"Kelda.Worksheet");
  Ref<IDispatch> cells = invoke(sheet.get(), u"Cells").object();

  Ref<IDispatch> cellAt(int32_t row, int32_t col, int32_t format, Variant value, int type = 3) {
    auto c = create(u"Kelda.Cell.NEW");
    put(c.get(), u"Row", I(row));
    put(c.get(), u"Col", I(col));
    put(c.get(), u"FormatIndex", I(format));
    put(c.get(), u"Type", I(type));
    put(c.get(), u"Value", std::move(value));
    return c;
  }
  Ref<IDispatch> item(int32_t row, int32_t col) {
    return invoke(cells.get(), u"Item", {I(row), I(col)}).object();
  }
};

TEST(Cells, NewCellDefaults) {
  auto c = create(u"Kelda.Cell.NEW");
  EXPECT_EQ(invoke(c.get(), u"FormatIndex").asInt(), 15);
  EXPECT_EQ(invoke(c.get(), u"Row").asInt(), 0);
  EXPECT_EQ(invoke(c.get(), u"Col").asInt(), 0);
  EXPECT_EQ(invoke(c.get(), u"Type").asInt(), 0);
  EXPECT_EQ(invoke(c.get(), u"Value").result.type(), VT_EMPTY);
}

TEST(Cells, AddStoresACopyAndItemReturnsTheStoredCell) {
  Sheet s;
  auto c = s.cellAt(3, 4, 21, S(u"text"), 4);
  invoke(s.cells.get(), u"Add", {O(c.get())});
  put(c.get(), u"Value", D(9));  // the host's own cell, not the stored copy
  auto stored = s.item(3, 4);
  ASSERT_TRUE(stored);
  EXPECT_EQ(invoke(stored.get(), u"FormatIndex").asInt(), 21);
  EXPECT_EQ(invoke(stored.get(), u"Type").asInt(), 4);
  EXPECT_EQ(invoke(stored.get(), u"Value").asString(), u"text");
  // Assigning through the view changes the stored cell; Value does not change Type.
  put(stored.get(), u"Value", D(2.5));
  EXPECT_EQ(invoke(s.item(3, 4).get(), u"Value").asDouble(), 2.5);
  EXPECT_EQ(invoke(s.item(3, 4).get(), u"Type").asInt(), 4);
  // Higher bits of row and column are ignored.
  EXPECT_EQ(s.item(65539, 4).get(), stored.get());
  EXPECT_EQ(s.item(3, 260).get(), stored.get());
  invoke(s.cells.get(), u"Add", {I(5)});  // not a cell: ignored
}

TEST(Cells, ReplacedOrRemovedCellDetachesItsView) {
  Sheet s;
  invoke(s.cells.get(), u"Add", {O(s.cellAt(3, 4, 15, D(1)).get())});
  auto first = s.item(3, 4);
  invoke(s.cells.get(), u"Add", {O(s.cellAt(3, 4, 15, D(2)).get())});
  EXPECT_EQ(invoke(s.item(3, 4).get(), u"Value").asDouble(), 2);
  EXPECT_EQ(invoke(first.get(), u"Value").asDouble(), 1);  // detached copy
  put(first.get(), u"Value", D(7));
  EXPECT_EQ(invoke(s.item(3, 4).get(), u"Value").asDouble(), 2);
  EXPECT_TRUE(s.item(3, 4));
  invoke(s.cells.get(), u"Remove", {I(3), I(4)});
  EXPECT_FALSE(s.item(3, 4));
  invoke(s.cells.get(), u"Remove", {I(3), I(4)});  // nothing there
}

TEST(Cells, ClearDetachesViewsAndFreesFullRecords) {
  Sheet s;
  invoke(s.cells.get(), u"Add", {O(s.cellAt(1, 1, 15, D(1)).get())});
  invoke(s.cells.get(), u"Add", {O(s.cellAt(2, 2, 15, S(u"text"), 4).get())});  // a full record
  auto view = s.item(1, 1);
  invoke(s.cells.get(), u"Clear");
  EXPECT_FALSE(s.item(1, 1));
  EXPECT_FALSE(s.item(2, 2));
  EXPECT_EQ(invoke(view.get(), u"Value").asDouble(), 1);
  invoke(s.cells.get(), u"Add", {O(s.cellAt(1, 1, 15, D(3)).get())});
  EXPECT_EQ(invoke(view.get(), u"Value").asDouble(), 1);  // still detached
}

TEST(Cells, MovingAStoredCellKeepsItsPlace) {
  Sheet s;
  invoke(s.cells.get(), u"Add", {O(s.cellAt(1, 1, 15, D(1)).get())});
  auto view = s.item(1, 1);
  put(view.get(), u"Row", I(70000));
  put(view.get(), u"FormatIndex", I(100000));
  EXPECT_EQ(invoke(s.item(1, 1).get(), u"Row").asInt(), 70000);
  EXPECT_EQ(invoke(s.item(1, 1).get(), u"FormatIndex").asInt(), 100000);
  EXPECT_FALSE(s.item(70000, 1));
}

TEST(CellStore, IteratesInRowMajorOrderAndReplaces) {
  CCellStorage store;
  const int places[][2] = {{5, 1}, {2, 9}, {2, 3}, {300, 200}, {0, 255}};
  for (auto p : places)
    store.putDouble(uint16_t(p[0]), uint8_t(p[1]), 15, xlCellTypeFloat, p[0] + p[1] / 1000.0);
  store.putDouble(2, 9, 16, xlCellTypeFloat, -1);
  std::vector<std::pair<int, int>> seen;
  store.forEach([&](const StoredCellRef& c) { seen.push_back({c.row(), c.col()}); });
  std::vector<std::pair<int, int>> want{{0, 255}, {2, 3}, {2, 9}, {5, 1}, {300, 200}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(store.cellCount(), 5u);
  CellFields f;
  ASSERT_TRUE(store.get(2, 9, f));
  EXPECT_EQ(f.formatIndex, 16);
  EXPECT_EQ(f.value.get().dblVal, -1);
  store.remove(2, 9);
  EXPECT_FALSE(store.get(2, 9, f));  // also right after it was the last one found
  auto r = store.scan();
  EXPECT_EQ(r.firstRow, 0);
  EXPECT_EQ(r.lastRow, 300);
  EXPECT_EQ(r.firstCol, 1);
  EXPECT_EQ(r.lastCol, 255);
  store.clear();
  EXPECT_EQ(store.cellCount(), 0u);
  EXPECT_EQ(store.memoryBytes(), 0u);
}

// Random puts, replacements, removals and row hints (true, too small and far too
// large) in every order, against a map: the cells found, the order of the walk and
// the used range must agree after each round.
TEST(CellStore, AgreesWithAMapUnderRandomPutsRemovesAndHints) {
  std::mt19937 random(7);
  CCellStorage store;
  std::map<std::pair<int, int>, double> want;
  auto check = [&] {
    std::vector<std::pair<std::pair<int, int>, double>> seen;
    store.forEach([&](const StoredCellRef& c) {
      seen.push_back({{c.row(), c.col()}, c.value().dblVal});
    });
    ASSERT_EQ(seen,
              (std::vector<std::pair<std::pair<int, int>, double>>(want.begin(), want.end())));
    ASSERT_EQ(store.cellCount(), want.size());
    for (auto& [place, value] : want) {
      CellFields f;
      ASSERT_TRUE(store.get(place.first, place.second, f));
      ASSERT_EQ(f.value.get().dblVal, value);
    }
    if (want.empty()) return;
    auto r = store.scan();
    int firstCol = 255, lastCol = 0;
    for (auto& [place, value] : want) {
      firstCol = std::min(firstCol, place.second);
      lastCol = std::max(lastCol, place.second);
    }
    EXPECT_EQ(r.firstRow, want.begin()->first.first);
    EXPECT_EQ(r.lastRow, want.rbegin()->first.first);
    EXPECT_EQ(r.firstCol, firstCol);
    EXPECT_EQ(r.lastCol, lastCol);
    // The range of the cells a test counts (here the odd steps' values), the others taken
    // for empty places.
    auto counted = [](double value) { return int(value) % 2 == 1; };
    auto c = store.scan([&](const StoredCellRef& cell) { return counted(cell.value().dblVal); });
    int firstRow = 65535, lastRow = 0;
    firstCol = 255, lastCol = 0;
    for (auto& [place, value] : want) {
      if (!counted(value)) continue;
      firstRow = std::min(firstRow, place.first);
      lastRow = std::max(lastRow, place.first);
      firstCol = std::min(firstCol, place.second);
      lastCol = std::max(lastCol, place.second);
    }
    EXPECT_EQ(c.firstRow, firstRow);
    EXPECT_EQ(c.lastRow, lastRow);
    EXPECT_EQ(c.firstCol, firstCol);
    EXPECT_EQ(c.lastCol, lastCol);
  };
  for (int round = 0; round < 40; ++round) {
    const int rows = 1 + int(random() % 40);
    for (int step = 0; step < 2000; ++step) {
      const int row = int(random() % rows) * 37, col = int(random() % 256);
      switch (random() % 8) {
        case 0:
          store.remove(row, col);
          want.erase({row, col});
          break;
        case 1: {
          const int first = int(random() % 256), last = int(random() % 256);
          store.reserveRow(uint16_t(row + 1), uint8_t(first), uint8_t(last));
          break;
        }
        default: {
          const double value = step + round / 100.0;
          store.putDouble(uint16_t(row), uint8_t(col), 15, xlCellTypeFloat, value);
          want[{row, col}] = value;
        }
      }
    }
    check();
    if (round % 10 == 9) {
      store.clear();
      want.clear();
    }
  }
  // Rows filled in order after a true hint take their five groups and no more: under
  // 24 bytes a cell with the chunks' slack (blocks of eight groups would not fit).
  store.clear();
  for (uint16_t row = 0; row < 256; ++row) {
    store.reserveRow(row, 0, 19);
    for (uint8_t col = 0; col < 20; ++col) store.putDouble(row, col, 15, xlCellTypeFloat, col);
  }
  EXPECT_LT(store.memoryBytes(), 256u * 20 * 24);
  // Without hints (a file without ROW records), rows like the one before are made at its
  // size: a sheet of them as small as with the hints, but for one chunk (blocks grown to
  // eight groups would take half as much again).
  auto fill = [&](bool hinted) {
    store.clear();
    for (uint32_t row = 0; row < 65536; ++row) {
      if (hinted) store.reserveRow(uint16_t(row), 0, 19);
      for (uint8_t col = 0; col < 20; ++col)
        store.putDouble(uint16_t(row), col, 15, xlCellTypeFloat, col);
    }
    return store.memoryBytes();
  };
  const size_t hinted = fill(true);
  EXPECT_LE(fill(false), hinted + (size_t(2) << 20));
}

}  // namespace
}  // namespace kelda::test
