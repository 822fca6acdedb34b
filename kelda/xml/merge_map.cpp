#include "kelda/xml/merge_map.h"

#include <algorithm>

namespace kelda::xml {

namespace {

constexpr int64_t kLastRow = 0xFFFF, kLastCol = 0xFF;

// Kinds in the order events of one row are applied.
enum class Kind : uint8_t { Leave, Enter, Corner };
struct Span {
  uint8_t firstCol, lastCol;
  bool topLeftInGrid;
  bool oneRow;  // then the top-left column is never under the range
};
struct Event {
  uint32_t row;
  Kind kind;
  uint32_t range;
};

}  // namespace

MergeMap::MergeMap(const CMergedCells& merged) {
  std::vector<Span> spans;
  std::vector<Event> events;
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
    spans.push_back({uint8_t(c0), uint8_t(c1), topLeft, r0 == r1});
    events.push_back({uint32_t(r0), Kind::Enter, range});
    // The top-left column is under the range from the row after its top-left cell.
    if (topLeft && r0 < r1) events.push_back({uint32_t(r0 + 1), Kind::Corner, range});
    if (r1 < kLastRow) events.push_back({uint32_t(r1 + 1), Kind::Leave, range});
  }
  // Within a row and kind, the events stay in collection order.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.row != b.row ? a.row < b.row : a.kind < b.kind;
  });
  std::array<int32_t, 256> cover{};
  auto add = [&](unsigned first, unsigned last, int32_t step) {
    for (unsigned c = first; c <= last; ++c) cover[c] += step;
    steps_ += last + 1 - first;
  };
  for (size_t i = 0; i < events.size();) {
    const uint32_t row = events[i].row;
    const auto firstStart = uint32_t(starts_.size());
    for (; i < events.size() && events[i].row == row; ++i) {
      const Event& e = events[i];
      const Span& s = spans[e.range];
      switch (e.kind) {
        case Kind::Enter:
          if (s.topLeftInGrid) starts_.push_back({s.firstCol, e.range});
          if (s.firstCol + (s.topLeftInGrid ? 1u : 0u) <= s.lastCol)
            add(s.firstCol + (s.topLeftInGrid ? 1u : 0u), s.lastCol, 1);
          break;
        case Kind::Corner:
          add(s.firstCol, s.firstCol, 1);
          break;
        case Kind::Leave: {
          const unsigned first = s.firstCol + (s.topLeftInGrid && s.oneRow ? 1u : 0u);
          if (first <= s.lastCol) add(first, s.lastCol, -1);
          break;
        }
      }
    }
    // By column, the first range in collection order for each.
    auto from = starts_.begin() + firstStart;
    std::stable_sort(from, starts_.end(),
                     [](const Start& a, const Start& b) { return a.col < b.col; });
    starts_.erase(std::unique(from, starts_.end(),
                              [](const Start& a, const Start& b) { return a.col == b.col; }),
                  starts_.end());
    Change change{row, {}, firstStart, uint32_t(starts_.size())};
    for (unsigned c = 0; c < 256; ++c)
      if (cover[c] != 0) change.cover[c >> 6] |= uint64_t(1) << (c & 63);
    steps_ += 256;
    changes_.push_back(change);
  }
}

void MergeMap::seek(uint16_t row) {
  if (row == row_) return;
  row_ = row;
  // The last change at or before the row.
  size_t low = 0, high = changes_.size();
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    ++steps_;
    if (changes_[middle].row <= row)
      low = middle + 1;
    else
      high = middle;
  }
  current_ = low == 0 ? nullptr : &changes_[low - 1];
}

const CMergedCell::Fields* MergeMap::startsAt(uint8_t col) const {
  // A range starts a cell only in its own first row.
  if (!current_ || current_->row != uint32_t(row_)) return nullptr;
  auto first = starts_.begin() + current_->firstStart, end = starts_.begin() + current_->endStart;
  auto it = std::lower_bound(first, end, col, [](const Start& s, uint8_t c) { return s.col < c; });
  return it != end && it->col == col ? &ranges_[it->range] : nullptr;
}

}  // namespace kelda::xml
