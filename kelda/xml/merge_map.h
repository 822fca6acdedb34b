#pragma once
// The merged ranges of a worksheet as the cells of one row at a time see them: which
// columns lie under a range (and are left out of the export) and which range a cell
// starts (and carries the merge attributes). Rows may be visited in any order: moving
// from one row to another applies (or, going back, undoes) the ranges' entries and exits
// in between, so visiting a whole sheet in ascending order costs O(cells + ranges × 256).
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

  bool empty() const { return events_.empty(); }
  // Moves to a row (staying on the current one costs nothing).
  void seek(uint16_t row);
  // Whether the column of the current row lies under a range without starting it.
  bool covered(uint8_t col) const { return cover_[col] != 0; }
  // The range whose top-left cell is the column of the current row, or null.
  const CMergedCell::Fields* startsAt(uint8_t col) const {
    return start_[col] < 0 ? nullptr : &ranges_[size_t(start_[col])];
  }

 private:
  // Kinds in the order events of one row are applied.
  enum class Kind : uint8_t { Leave, Enter, Corner };
  struct Event {
    uint32_t row;
    Kind kind;
    uint32_t range;
  };
  struct Span {
    uint8_t firstCol, lastCol;
    bool topLeftInGrid;
    bool oneRow;  // then the top-left column is never under the range
  };
  // Adds the event's cover (step 1) or takes it away again (step -1).
  void apply(const Event& e, int32_t step);

  std::vector<CMergedCell::Fields> ranges_;
  std::vector<Span> spans_;
  std::vector<Event> events_;  // sorted by row, then kind, then collection order
  size_t next_ = 0;            // events_[0, next_) are applied: those up to the current row
  int32_t row_ = -1;           // the current row
  std::array<int32_t, 256> cover_{};
  std::array<int32_t, 256> start_;
  std::vector<uint8_t> started_;  // columns of start_ set for the current row
};

}  // namespace kelda::xml
