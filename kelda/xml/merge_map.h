#pragma once
// The merged ranges of a worksheet as the cells of one row at a time see them: which
// columns lie under a range (and are left out of the export) and which range a cell
// starts (and carries the merge attributes). Rows may be visited in any order at the same
// cost: the map is built once by sweeping the ranges' entries and exits down the sheet
// (O(ranges × 256)) and keeps the columns covered from each row where that changes, so that
// moving to a row is a binary search among those rows.
//
// Bounds are clipped to the grid; a range whose first bound lies after its last covers
// nothing. A cell under two ranges is left out unless it is the top-left cell of both;
// a cell that starts several ranges carries the first of them in collection order.
#include <array>
#include <cstdint>
#include <vector>

#include "kelda/layout/merged_cells.h"

namespace kelda::xml {

class MergeMap {
 public:
  explicit MergeMap(const CMergedCells& merged);

  bool empty() const { return changes_.empty(); }
  // Moves to a row (staying on the current one costs nothing).
  void seek(uint16_t row);
  // Whether the column of the current row lies under a range without starting it.
  bool covered(uint8_t col) const {
    return current_ && (current_->cover[col >> 6] >> (col & 63)) & 1;
  }
  // The range whose top-left cell is the column of the current row, or null.
  const CMergedCell::Fields* startsAt(uint8_t col) const;
  // The column updates and search steps made so far: what building and visiting has cost.
  uint64_t steps() const { return steps_; }

 private:
  // The columns covered from `row` on, until the next change, and the ranges whose
  // top-left cell lies in `row`: starts_[firstStart, endStart), by column.
  struct Change {
    uint32_t row;
    std::array<uint64_t, 4> cover;
    uint32_t firstStart, endStart;
  };
  struct Start {
    uint8_t col;
    uint32_t range;
  };

  std::vector<CMergedCell::Fields> ranges_;
  std::vector<Change> changes_;  // by row
  std::vector<Start> starts_;
  const Change* current_ = nullptr;  // the last change at or before the current row
  int32_t row_ = -1;                 // the current row
  uint64_t steps_ = 0;
};

}  // namespace kelda::xml
