#include "kelda/xml/merge_map.h"

#include <algorithm>

namespace kelda::xml {

namespace {
constexpr int64_t kLastRow = 0xFFFF, kLastCol = 0xFF;
}

MergeMap::MergeMap(const CMergedCells& merged) {
  start_.fill(-1);
  for (const Ref<CMergedCell>& m : merged.elements()) {
    const CMergedCell::Fields& f = m->fields();
    const int64_t r0 = std::max<int64_t>(f.firstRow, 0),
                  r1 = std::min<int64_t>(f.lastRow, kLastRow);
    const int64_t c0 = std::max<int64_t>(f.firstCol, 0),
                  c1 = std::min<int64_t>(f.lastCol, kLastCol);
    if (r0 > r1 || c0 > c1) continue;  // reversed, or wholly outside the grid
    const uint32_t range = uint32_t(ranges_.size());
    const bool topLeft = f.firstRow == r0 && f.firstCol == c0;
    ranges_.push_back(f);
    spans_.push_back({uint8_t(c0), uint8_t(c1), topLeft, r0 == r1});
    events_.push_back({uint32_t(r0), Kind::Enter, range});
    // The top-left column is under the range from the row after its top-left cell.
    if (topLeft && r0 < r1) events_.push_back({uint32_t(r0 + 1), Kind::Corner, range});
    if (r1 < kLastRow) events_.push_back({uint32_t(r1 + 1), Kind::Leave, range});
  }
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
    return a.row != b.row ? a.row < b.row : a.kind < b.kind;
  });
}

void MergeMap::apply(const Event& e, int32_t step) {
  const Span& s = spans_[e.range];
  switch (e.kind) {
    case Kind::Enter:
      for (unsigned c = s.firstCol + (s.topLeftInGrid ? 1u : 0u); c <= s.lastCol; ++c)
        cover_[c] += step;
      break;
    case Kind::Corner:
      cover_[s.firstCol] += step;
      break;
    case Kind::Leave:
      for (unsigned c = s.firstCol + (s.topLeftInGrid && s.oneRow ? 1u : 0u); c <= s.lastCol; ++c)
        cover_[c] -= step;
      break;
  }
}

void MergeMap::seek(uint16_t row) {
  if (row == row_) return;
  row_ = row;
  for (; next_ < events_.size() && events_[next_].row <= row; ++next_) apply(events_[next_], 1);
  for (; next_ > 0 && events_[next_ - 1].row > row; --next_) apply(events_[next_ - 1], -1);
  // A range starts a cell only in its own first row, the row of its entry: not in a row
  // after it, nor in one it was jumped past to.
  for (uint8_t c : started_) start_[c] = -1;
  started_.clear();
  size_t first = next_;
  while (first > 0 && events_[first - 1].row == row) --first;
  for (size_t i = first; i < next_; ++i) {
    const Event& e = events_[i];
    const Span& s = spans_[e.range];
    if (e.kind != Kind::Enter || !s.topLeftInGrid || start_[s.firstCol] >= 0) continue;
    start_[s.firstCol] = int32_t(e.range);
    started_.push_back(s.firstCol);
  }
}

}  // namespace kelda::xml
