#pragma once
// The sparse store of one worksheet's cells: a four-level tree (row high byte,
// row low byte, column high nibble, column low nibble) whose leaves hold the cells
// themselves, 16 bytes each in the common case.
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
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kelda/model/cell_types.h"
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

  // Stores a cell at the place of its own Row and Col, replacing (and detaching the
  // view of) any cell there.
  void put(const CellFields& cell);
  // The reader's fast path: a cell whose row and column are its place and whose
  // value is a scalar VARIANT (vt and its 8 value bytes).
  void putScalar(uint16_t row, uint8_t col, uint16_t formatIndex, uint8_t type, VARTYPE vt,
                 uint64_t bits);
  void putDouble(uint16_t row, uint8_t col, uint16_t formatIndex, uint8_t type, double value);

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

  size_t cellCount() const { return count_; }
  // Bytes allocated for the tables and the full records (for the benchmarks).
  size_t memoryBytes() const;

  // Views: the live CCell object for a place, registered by CCells.
  CCell* viewAt(CellPlace place) const;
  void registerView(CellPlace place, CCell* view);
  void unregisterView(CellPlace place, CCell* view);

 private:
  friend class StoredCellRef;
  static constexpr uint8_t kOccupied = 1, kFull = 2, kHasView = 4;

  // One cell in 16 bytes: the value's 8 bytes (or the full record), its VARTYPE,
  // the format index, the kind and flags.
  struct Compact {
    uint64_t bits;
    VARTYPE vt;
    uint16_t format;
    uint8_t type;
    uint8_t flags;
    uint16_t unused;
  };
  struct Full {
    CellFields fields;
  };
  struct Leaf {
    Compact cells[16];
  };
  struct Level3 {
    Leaf* leaves[16];
  };
  struct Level2 {
    Level3* rows[256];
  };

  template <class F>
  static void visitRow(const Level3& l3, uint16_t row, F& visit);
  Compact* slot(CellPlace place) const;
  Compact& makeSlot(CellPlace place);
  // Frees what a stored cell owns and detaches its view; the slot becomes empty.
  void release(Compact& cell, CellPlace place);
  static Full* fullOf(const Compact& cell) { return reinterpret_cast<Full*>(cell.bits); }
  // Turns a compact cell into its full record (for a field that does not fit).
  Full& widen(Compact& cell, CellPlace place);

  // Tables come zero-filled from large chunks that live until the store is cleared.
  void* allocateTable(size_t bytes);
  struct ChunkFree {
    void operator()(void* p) const;
  };
  std::vector<std::unique_ptr<void, ChunkFree>> chunks_;
  size_t chunkUsed_ = 0;
  size_t chunkBytes_ = 0;

  std::array<Level2*, 256> level1_{};
  size_t count_ = 0;
  size_t fullCount_ = 0;
  size_t tableBytes_ = 0;
  // The most recent place put or found, for repeated lookups of one place.
  mutable CellPlace shortcut_{0, 0};
  mutable Compact* shortcutCell_ = nullptr;
  // The leaf of the most recent put and its key (place key without the low column nibble).
  Leaf* lastLeaf_ = nullptr;
  uint32_t lastLeafKey_ = 0;
  std::unordered_map<uint32_t, CCell*> views_;
};

inline StoredCellRef::StoredCellRef(const void* cell, CellPlace place) : cell_(cell), place_(place) {
  auto& c = *static_cast<const CCellStorage::Compact*>(cell);
  VariantInit(&scalar_);
  if (!(c.flags & CCellStorage::kFull)) {
    scalar_.vt = c.vt;
    scalar_.ullVal = c.bits;
  }
}

template <class F>
void CCellStorage::visitRow(const Level3& l3, uint16_t row, F& visit) {
  for (unsigned ch = 0; ch < 16; ++ch) {
    const Leaf* leaf = l3.leaves[ch];
    if (!leaf) continue;
    for (unsigned cl = 0; cl < 16; ++cl) {
      const Compact& c = leaf->cells[cl];
      if (c.flags & kOccupied) visit(StoredCellRef(&c, CellPlace{row, uint8_t(ch << 4 | cl)}));
    }
  }
}

template <class F>
void CCellStorage::forEach(F&& visit) const {
  for (unsigned h = 0; h < 256; ++h) {
    const Level2* l2 = level1_[h];
    if (!l2) continue;
    for (unsigned l = 0; l < 256; ++l)
      if (const Level3* l3 = l2->rows[l]) visitRow(*l3, uint16_t(h << 8 | l), visit);
  }
}

template <class F>
void CCellStorage::forEachInRow(uint16_t row, F&& visit) const {
  if (const Level2* l2 = level1_[row >> 8])
    if (const Level3* l3 = l2->rows[row & 0xFF]) visitRow(*l3, row, visit);
}

}  // namespace kelda
