#pragma once
// The sparse store of one worksheet's cells: a two-level table of rows (row high
// byte, row low byte) whose row blocks hold the cells themselves, 12 bytes each in
// the common case. A row block holds only the groups of four columns that have cells,
// in column order, found through a 64-bit mask: a row of 20 cells takes 5 groups
// (256 bytes), and one cell in a row takes one group.
//
// A cell has five fields (format index, row, column, kind, value). In the compact
// form the row and column are the cell's place, the format index fits 16 bits and
// the value is a scalar VARIANT (8 value bytes); anything else (a host that moved
// Row/Col of a stored cell, a large format index, a string or object value) is kept
// in a full record on the heap that the compact cell points to.
//
// Automation objects for cells are made only when a host asks for one (CCell views);
// the store tracks the live views so that a replaced or removed cell's view is
// detached with a copy of its fields.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kelda/model/cell_types.h"
#include "kelda/model/sheet_formulas.h"
#include "kelda/platform/automation/variant.h"

namespace kelda {

class CCell;

// The five fields of a cell.
struct CellFields {
  int32_t formatIndex = kDefaultCellFormat;
  int32_t row = 0;
  int32_t col = 0;
  uint8_t type = xlCellTypeNone;
  automation::Variant value;
};

// A place in the grid: row in 16 bits, column in 8 bits.
struct CellPlace {
  uint16_t row;
  uint8_t col;
  static CellPlace of(int64_t row, int64_t col) { return {uint16_t(row), uint8_t(col)}; }
  uint32_t key() const { return uint32_t(row) << 8 | col; }
  bool operator==(const CellPlace&) const = default;
};

// Read access to one stored cell, as the store hands it out.
class StoredCellRef {
 public:
  int32_t formatIndex() const;
  int32_t row() const;
  int32_t col() const;
  uint8_t type() const;
  // The value; for a compact cell a scalar VARIANT that needs no clearing.
  const VARIANT& value() const;
  CellPlace place() const { return place_; }
  CellFields fields() const;

 private:
  friend class CCellStorage;
  StoredCellRef(const void* cell, CellPlace place);
  const void* cell_;
  CellPlace place_;
  VARIANT scalar_;
};

class CCellStorage {
 public:
  CCellStorage();
  ~CCellStorage();
  CCellStorage(const CCellStorage&) = delete;
  CCellStorage& operator=(const CCellStorage&) = delete;

  // Says that the cells of a row about to be stored lie in columns first to last (a
  // ROW record's span): the row's block is then made that size at once instead of
  // growing. Only a hint: cells outside it are stored as ever, and a block the hint
  // made much larger than its cells is cut to size when the next row is filled.
  void reserveRow(uint16_t row, uint8_t first, uint8_t last);
  // Stores a cell at the place of its own Row and Col, replacing (and detaching the
  // view of) any cell there.
  void put(const CellFields& cell);
  // The reader's fast path: a cell whose row and column are its place and whose
  // value is a scalar VARIANT (vt and its 8 value bytes).
  void putScalar(uint16_t row, uint8_t col, uint16_t formatIndex, uint8_t type, VARTYPE vt,
                 uint64_t bits) {
    CellPlace place{row, col};
    Compact& c = makeSlot(place);
    c.setBits(bits);
    c.format = formatIndex;
    c.type = type;
    c.tag = uint8_t(vt) | kOccupied;
    ++count_;
    shortcut_ = place;
    shortcutCell_ = &c;
  }
  void putDouble(uint16_t row, uint8_t col, uint16_t formatIndex, uint8_t type, double value) {
    putScalar(row, col, formatIndex, type, VT_R8, std::bit_cast<uint64_t>(value));
  }

  bool contains(int64_t row, int64_t col) const;
  // Read access to the cell at a place, without copying its fields.
  std::optional<StoredCellRef> find(int64_t row, int64_t col) const;
  // The cell at a place; false when the place is empty.
  bool get(int64_t row, int64_t col, CellFields& out) const;
  // Removes the cell at a place (its view, if any, is detached).
  void remove(int64_t row, int64_t col);
  // Removes every cell and frees the tables.
  void clear();

  // Changes one field of the stored cell at a place (used by views); returns false
  // when the place is empty.
  bool setFormatIndex(CellPlace place, int32_t value);
  bool setRow(CellPlace place, int32_t value);
  bool setCol(CellPlace place, int32_t value);
  bool setType(CellPlace place, uint8_t value);
  bool setValue(CellPlace place, const automation::Variant& value);

  // Visits every cell (as a StoredCellRef) in ascending row order and, within a
  // row, ascending column.
  template <class F>
  void forEach(F&& visit) const;
  // Visits the cells of one row in ascending column order.
  template <class F>
  void forEachInRow(uint16_t row, F&& visit) const;

  // The used range of the last scan: first row 65535, last row 0, first column 255,
  // last column 0 when there are no cells.
  struct Range {
    uint16_t firstRow, lastRow, firstCol, lastCol;
  };
  Range scan() const;
  // The same of the cells `counts` is true for (called as counts(StoredCellRef)), the others
  // taken for empty places: per row only the cells from each end to the first counted one
  // are looked at.
  template <class F>
  Range scan(F&& counts) const;

  size_t cellCount() const { return count_; }
  // The formulas of the cells (a cell replaced or removed loses its formula).
  SheetFormulas& formulas() { return formulas_; }
  const SheetFormulas& formulas() const { return formulas_; }
  // Bytes allocated for the tables and the full records (for the benchmarks).
  size_t memoryBytes() const;

  // Views: the live CCell object for a place, registered by CCells.
  CCell* viewAt(CellPlace place) const;
  void registerView(CellPlace place, CCell* view);
  void unregisterView(CellPlace place, CCell* view);

 private:
  friend class StoredCellRef;
  // The tag byte of a cell: its VARTYPE (every scalar one is below 32) and three flags.
  static constexpr uint8_t kVtBits = 0x1F, kOccupied = 0x20, kFull = 0x40, kHasView = 0x80;

  // One cell in 12 bytes: the value's 8 bytes (or the full record's address) as two
  // halves, the format index, the kind and the tag.
  struct Compact {
    uint32_t low, high;
    uint16_t format;
    uint8_t type;
    uint8_t tag;
    uint64_t bits() const { return uint64_t(high) << 32 | low; }
    void setBits(uint64_t v) {
      low = uint32_t(v);
      high = uint32_t(v >> 32);
    }
    VARTYPE vt() const { return VARTYPE(tag & kVtBits); }
  };
  struct Full {
    CellFields fields;
  };
  // Four neighbouring columns, 4g to 4g+3.
  struct Group {
    Compact cells[4];
  };
  // A row's block: the mask of the groups present, then that many groups (of the
  // `capacity` the block has room for) in column order.
  struct Row {
    uint64_t mask;
    uint8_t capacity;
    uint8_t used;  // groups present: the bits of mask
    uint8_t unused[6];
    Group* groups() { return reinterpret_cast<Group*>(this + 1); }
    const Group* groups() const { return reinterpret_cast<const Group*>(this + 1); }
    // The position of group g among the groups present (g itself need not be).
    unsigned position(unsigned g) const {
      return unsigned(std::popcount(mask & ((uint64_t(1) << g) - 1)));
    }
  };
  struct Level2 {
    Row* rows[256];
  };
  static constexpr unsigned kGroups = 64;
  static_assert(sizeof(Row) == 16 && sizeof(Group) == 48,
                "a block is a 16-byte head and 48-byte groups");

  template <class F>
  static void visitRow(const Row& block, uint16_t row, F& visit);
  Compact* slot(CellPlace place) const;
  // The slot for a place, emptied; the group of the last put is at hand.
  Compact& makeSlot(CellPlace place) {
    Compact* c = lastGroup_ && lastGroupKey_ == place.key() >> 2 ? &lastGroup_->cells[place.col & 3]
                                                                 : &findGroupSlot(place);
    if (c->tag & kOccupied) release(*c, place);
    return *c;
  }
  Compact& findGroupSlot(CellPlace place);
  // The block of a row, made when it has none.
  Row*& rowSlot(uint16_t row);
  // Makes room for group g in the block at `slot` (moving it to a larger block when
  // full) and returns the group.
  Group& insertGroup(Row*& slot, unsigned g);
  // Moves a block to one of `capacity` groups.
  void resize(Row*& slot, unsigned capacity);
  // Cuts the block of the row filled last to its groups when the hint made it more
  // than twice as large.
  void trimLastRow();
  // Frees what a stored cell owns and detaches its view; the slot becomes empty.
  void release(Compact& cell, CellPlace place);
  static Full* fullOf(const Compact& cell) { return reinterpret_cast<Full*>(cell.bits()); }
  // Turns a compact cell into its full record (for a field that does not fit).
  Full& widen(Compact& cell, CellPlace place);

  // Row blocks come zero-filled from large chunks that live until the store is
  // cleared; a block given up for a larger one is kept for reuse by its capacity.
  Row* allocateRow(unsigned capacity);
  void freeRow(Row* block);
  void* allocateTable(size_t bytes);
  struct Chunk {
    void* block;
    size_t bytes;
  };
  std::vector<Chunk> chunks_;
  size_t chunkUsed_ = 0;
  size_t chunkBytes_ = 0;
  std::array<Row*, kGroups + 1> freeRows_{};

  std::array<Level2*, 256> level1_{};
  size_t count_ = 0;
  size_t fullCount_ = 0;
  size_t tableBytes_ = 0;
  // The most recent place put or found, for repeated lookups of one place.
  mutable CellPlace shortcut_{0, 0};
  mutable Compact* shortcutCell_ = nullptr;
  // The row and group of the most recent put (cells mostly come in row order).
  Row** lastRow_ = nullptr;
  uint16_t lastRowNumber_ = 0;
  Group* lastGroup_ = nullptr;
  uint32_t lastGroupKey_ = 0;
  // Groups per row that reserveRow announced for rows not yet made. ROW records come a
  // block of at most 32 rows ahead of their cells, so a few dozen places, by row number
  // modulo their count, hold every hint still to be used; a hint pushed out early only
  // costs its row the growing.
  struct Hint {
    uint16_t row;
    uint8_t groups;  // 0: none
  };
  std::array<Hint, 64> hints_{};
  // The groups the row filled last held: a row without a hint starts that size, as rows of
  // one sheet mostly look alike (a row of 20 cells is made at its size once, not grown from
  // one group to eight).
  uint8_t lastRowGroups_ = 1;
  std::unordered_map<uint32_t, CCell*> views_;
  SheetFormulas formulas_;
};

inline StoredCellRef::StoredCellRef(const void* cell, CellPlace place)
    : cell_(cell), place_(place) {
  auto& c = *static_cast<const CCellStorage::Compact*>(cell);
  scalar_ = VARIANT{};
  if (!(c.tag & CCellStorage::kFull)) {
    scalar_.vt = c.vt();
    scalar_.ullVal = c.bits();
  }
}

inline int32_t StoredCellRef::formatIndex() const {
  auto& c = *static_cast<const CCellStorage::Compact*>(cell_);
  return (c.tag & CCellStorage::kFull) ? CCellStorage::fullOf(c)->fields.formatIndex : c.format;
}
inline int32_t StoredCellRef::row() const {
  auto& c = *static_cast<const CCellStorage::Compact*>(cell_);
  return (c.tag & CCellStorage::kFull) ? CCellStorage::fullOf(c)->fields.row : place_.row;
}
inline int32_t StoredCellRef::col() const {
  auto& c = *static_cast<const CCellStorage::Compact*>(cell_);
  return (c.tag & CCellStorage::kFull) ? CCellStorage::fullOf(c)->fields.col : place_.col;
}
inline uint8_t StoredCellRef::type() const {
  auto& c = *static_cast<const CCellStorage::Compact*>(cell_);
  return (c.tag & CCellStorage::kFull) ? CCellStorage::fullOf(c)->fields.type : c.type;
}
inline const VARIANT& StoredCellRef::value() const {
  auto& c = *static_cast<const CCellStorage::Compact*>(cell_);
  return (c.tag & CCellStorage::kFull) ? CCellStorage::fullOf(c)->fields.value.get() : scalar_;
}

template <class F>
void CCellStorage::visitRow(const Row& block, uint16_t row, F& visit) {
  const Group* group = block.groups();
  for (uint64_t mask = block.mask; mask; mask &= mask - 1, ++group) {
    const unsigned first = unsigned(std::countr_zero(mask)) * 4;
    for (unsigned k = 0; k < 4; ++k) {
      const Compact& c = group->cells[k];
      if (c.tag & kOccupied) visit(StoredCellRef(&c, CellPlace{row, uint8_t(first + k)}));
    }
  }
}

template <class F>
void CCellStorage::forEach(F&& visit) const {
  for (unsigned h = 0; h < 256; ++h) {
    const Level2* l2 = level1_[h];
    if (!l2) continue;
    for (unsigned l = 0; l < 256; ++l)
      if (const Row* block = l2->rows[l]) visitRow(*block, uint16_t(h << 8 | l), visit);
  }
}

template <class F>
void CCellStorage::forEachInRow(uint16_t row, F&& visit) const {
  if (const Level2* l2 = level1_[row >> 8])
    if (const Row* block = l2->rows[row & 0xFF]) visitRow(*block, row, visit);
}

template <class F>
CCellStorage::Range CCellStorage::scan(F&& counts) const {
  Range r{65535, 0, 255, 0};
  for (unsigned h = 0; h < 256; ++h) {
    const Level2* l2 = level1_[h];
    if (!l2) continue;
    for (unsigned l = 0; l < 256; ++l) {
      const Row* block = l2->rows[l];
      if (!block) continue;
      const uint16_t row = uint16_t(h << 8 | l);
      auto counted = [&](const Group& group, unsigned g, unsigned k) {
        const Compact& c = group.cells[k];
        return (c.tag & kOccupied) && counts(StoredCellRef(&c, CellPlace{row, uint8_t(g * 4 + k)}));
      };
      int first = -1, last = -1;
      const Group* group = block->groups();
      for (uint64_t mask = block->mask; mask && first < 0; mask &= mask - 1, ++group) {
        const unsigned g = unsigned(std::countr_zero(mask));
        for (unsigned k = 0; k < 4 && first < 0; ++k)
          if (counted(*group, g, k)) first = int(g * 4 + k);
      }
      if (first < 0) continue;
      group = block->groups() + block->used - 1;
      for (uint64_t mask = block->mask; last < 0; --group) {
        const unsigned g = unsigned(63 - std::countl_zero(mask));
        mask &= ~(uint64_t(1) << g);
        for (int k = 3; k >= 0 && last < 0; --k)
          if (counted(*group, g, unsigned(k))) last = int(g * 4 + unsigned(k));
      }
      r.firstRow = std::min(r.firstRow, row);
      r.lastRow = std::max(r.lastRow, row);
      r.firstCol = std::min(r.firstCol, uint16_t(first));
      r.lastCol = std::max(r.lastCol, uint16_t(last));
    }
  }
  return r;
}

}  // namespace kelda
