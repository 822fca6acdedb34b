/*
 * Keeps a worksheet's cells in row blocks carved from zero-filled chunks, reached by the row's
 * high byte, then its low byte, then a bit mask of four-column groups. A put finds or makes the
 * slot, releases what it held and writes the new cell; single-cell reads and field changes go
 * through one lookup that remembers its last hit. Adding a group can move cells, so the remembered
 * pointer is dropped then. Full records and registered views need a release per cell, while the
 * blocks go with their chunks on clear.
 */
#include "kelda/model/cell_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "kelda/model/cell.h"
#include "kelda/platform/machine/pages.h"

namespace kelda {

namespace {

// A VARIANT whose whole value sits in the 8 bytes after the type and needs no
// clearing: everything but strings, objects, references, arrays and records.
bool isScalar(VARTYPE vt) {
  // The tag keeps the type in its low five bits beside three flags, so a type added here must be
  // below 32; the highest now is VT_UINT, 23.
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

// Chunks grow from 16 KiB (small sheets stay small) to 2 MiB (huge-page sized).
constexpr size_t kFirstChunkBytes = 16 * 1024;
constexpr size_t kLargestChunkBytes = 2 * 1024 * 1024;

}  // namespace

CellFields StoredCellRef::fields() const {
  CellFields f;
  f.formatIndex = formatIndex();
  f.row = row();
  f.col = col();
  f.type = type();
  f.value = automation::Variant(value());
  return f;
}

CCellStorage::CCellStorage() = default;

void* CCellStorage::allocateTable(size_t bytes) {
  // Sizes round up to a multiple of 16 (100 takes 112), so the next table starts aligned for its
  // pointers or 64-bit mask.
  bytes = (bytes + 15) & ~size_t(15);
  if (chunks_.empty() || chunkUsed_ + bytes > chunkBytes_) {
    // Seven doublings lead from 16 KiB to 2 MiB. The largest request, a block of 64 groups, is 16
    // + 64 * 48 = 3088 bytes and fits even the first chunk.
    chunkBytes_ =
        chunks_.empty() ? kFirstChunkBytes : std::min(chunkBytes_ * 2, kLargestChunkBytes);
    // Large chunks come as huge pages: a large sheet costs a few page faults, not thousands.
    chunks_.reserve(chunks_.size() + 1);
    Chunk chunk{chunkBytes_ == kLargestChunkBytes ? machine::allocatePages(chunkBytes_)
                                                  : std::calloc(1, chunkBytes_),
                chunkBytes_};
    if (!chunk.block) throw std::bad_alloc();
    // Room was reserved before the allocation, so this cannot throw and leave the block without an
    // owner.
    chunks_.push_back(chunk);
    chunkUsed_ = 0;
    tableBytes_ += chunkBytes_;
  }
  void* table = static_cast<char*>(chunks_.back().block) + chunkUsed_;
  chunkUsed_ += bytes;
  return table;
}

CCellStorage::Row* CCellStorage::allocateRow(unsigned capacity) {
  const size_t bytes = sizeof(Row) + capacity * sizeof(Group);
  Row* block = freeRows_[capacity];
  if (block) {
    // The link to the next free block lies in the mask, so it is read before the memset wipes it.
    freeRows_[capacity] = reinterpret_cast<Row*>(block->mask);
    std::memset(static_cast<void*>(block), 0, bytes);
  } else {
    block = static_cast<Row*>(allocateTable(bytes));
  }
  block->capacity = uint8_t(capacity);
  return block;
}

void CCellStorage::freeRow(Row* block) {
  // A free block links to the next free one of its capacity through its mask.
  block->mask = reinterpret_cast<uint64_t>(freeRows_[block->capacity]);
  freeRows_[block->capacity] = block;
}

CCellStorage::~CCellStorage() {
  // Views outlive the store only detached; CCells detaches them before this runs.
  clear();
}

CCellStorage::Compact* CCellStorage::slot(CellPlace place) const {
  // The pointer is set to null when its cell is released or moved, so a match here needs no
  // further check.
  if (shortcutCell_ && shortcut_ == place) return shortcutCell_;
  const Level2* l2 = level1_[place.row >> 8];
  if (!l2) return nullptr;
  Row* block = l2->rows[place.row & 0xFF];
  if (!block) return nullptr;
  const unsigned g = place.col >> 2;
  // Tested before position(), which counts the groups below g and gives a number for an absent
  // group too.
  if (!(block->mask >> g & 1)) return nullptr;
  Compact* c = &block->groups()[block->position(g)].cells[place.col & 3];
  // A group stays in its block after its cells are removed, so the mask alone does not prove that
  // a cell is there.
  if (!(c->tag & kOccupied)) return nullptr;
  shortcut_ = place;
  shortcutCell_ = c;
  return c;
}

void CCellStorage::reserveRow(uint16_t row, uint8_t first, uint8_t last) {
  if (first > last) return;
  if (const Level2* l2 = level1_[row >> 8]; l2 && l2->rows[row & 0xFF]) return;
  // Columns 3 to 10 touch groups 0 to 2, which makes a hint of 3.
  hints_[row % hints_.size()] = {row, uint8_t((last >> 2) - (first >> 2) + 1)};
}

// Returns the table's own entry, not the block, so that resize can swap the block under it and
// lastRow_ stays good across the swap.
CCellStorage::Row*& CCellStorage::rowSlot(uint16_t row) {
  Level2*& l2 = level1_[row >> 8];
  if (!l2) l2 = static_cast<Level2*>(allocateTable(sizeof(Level2)));
  Row*& block = l2->rows[row & 0xFF];
  if (!block) {
    unsigned capacity = lastRowGroups_;
    // Rows 64 apart, such as 5 and 69, share a hint place, hence the check of the row number. A
    // hint is used up by the row it sizes.
    if (Hint& hint = hints_[row % hints_.size()]; hint.groups && hint.row == row)
      capacity = std::exchange(hint.groups, uint8_t(0));
    block = allocateRow(capacity);
  }
  return block;
}

// The capacity must be at least the groups in use. The old block is freed after the copy because
// freeing overwrites its mask. lastGroup_ is left to the callers: trimLastRow clears it before,
// findGroupSlot sets it after.
void CCellStorage::resize(Row*& slot, unsigned capacity) {
  Row* old = slot;
  Row* block = allocateRow(capacity);
  block->mask = old->mask;
  block->used = old->used;
  std::memcpy(static_cast<void*>(block->groups()), old->groups(), old->used * sizeof(Group));
  freeRow(old);
  slot = block;
  shortcutCell_ = nullptr;
}

CCellStorage::Group& CCellStorage::insertGroup(Row*& slot, unsigned g) {
  // Called only for a group the block lacks, so the block holds fewer than 64.
  const unsigned used = slot->used;
  if (used == slot->capacity) resize(slot, std::min(kGroups, std::max(1u, used * 2)));
  Row* block = slot;
  // Cells mostly come in column order: a group after every present one goes last.
  const unsigned at = block->mask >> g ? block->position(g) : used;
  // With groups 0, 2 and 5 present, group 3 goes to position 2 and group 5 moves up one. The gap
  // is zeroed, or it would still hold copies of the moved cells and their record addresses.
  Group* groups = block->groups();
  std::memmove(static_cast<void*>(groups + at + 1), groups + at, (used - at) * sizeof(Group));
  std::memset(static_cast<void*>(groups + at), 0, sizeof(Group));
  block->mask |= uint64_t(1) << g;
  ++block->used;
  shortcutCell_ = nullptr;  // the groups after it moved
  return groups[at];
}

void CCellStorage::trimLastRow() {
  lastGroup_ = nullptr;
  if (!lastRow_) return;
  const unsigned used = (*lastRow_)->used;
  // A block hinted at 20 groups that got 5 is cut to 5, since 20 > 10, and the next row without a
  // hint starts at 5.
  lastRowGroups_ = uint8_t(std::max(1u, used));
  if ((*lastRow_)->capacity > 2 * used) resize(*lastRow_, std::max(1u, used));
}

CCellStorage::Compact& CCellStorage::findGroupSlot(CellPlace place) {
  if (!lastRow_ || lastRowNumber_ != place.row) {
    // Must run while lastRow_ still points to the row just finished.
    trimLastRow();
    lastRow_ = &rowSlot(place.row);
    lastRowNumber_ = place.row;
  }
  Row* block = *lastRow_;
  const unsigned g = place.col >> 2;
  lastGroup_ =
      (block->mask >> g & 1) ? &block->groups()[block->position(g)] : &insertGroup(*lastRow_, g);
  // Row and group in one number: row 3, column 10 has key 778, and 778 >> 2 is 194, or 3 * 64 + 2.
  // makeSlot compares it to skip this search.
  lastGroupKey_ = place.key() >> 2;
  return lastGroup_->cells[place.col & 3];
}

void CCellStorage::release(Compact& cell, CellPlace place) {
  formulas_.erase(place.key());
  if (cell.tag & kHasView) {
    auto it = views_.find(place.key());
    if (it != views_.end()) {
      CCell* view = it->second;
      views_.erase(it);
      // The fields are gathered here, before the full record is deleted and the slot wiped.
      view->detach(StoredCellRef(&cell, place).fields());
    }
  }
  if (cell.tag & kFull) {
    delete fullOf(cell);
    --fullCount_;
  }
  std::memset(&cell, 0, sizeof cell);
  --count_;
  if (shortcutCell_ == &cell) shortcutCell_ = nullptr;
}

void CCellStorage::put(const CellFields& cell) {
  CellPlace place = CellPlace::of(cell.row, cell.col);
  const VARIANT& v = cell.value.get();
  // Row 65536 wraps to place row 0; the field then differs from the place, so a full record keeps
  // the 65536.
  bool compact = cell.row == place.row && cell.col == place.col && cell.formatIndex >= 0 &&
                 cell.formatIndex <= 0xFFFF && isScalar(v.vt);
  if (compact) {
    putScalar(place.row, place.col, uint16_t(cell.formatIndex), cell.type, v.vt, v.ullVal);
    return;
  }
  // Built before makeSlot releases the old cell, so a failed copy leaves that cell untouched.
  auto full = std::make_unique<Full>(Full{cell});
  Compact& c = makeSlot(place);
  c.setBits(reinterpret_cast<uint64_t>(full.release()));
  c.tag = kOccupied | kFull;
  ++count_;
  ++fullCount_;
  shortcut_ = place;
  shortcutCell_ = &c;
}

bool CCellStorage::contains(int64_t row, int64_t col) const {
  return slot(CellPlace::of(row, col)) != nullptr;
}

std::optional<StoredCellRef> CCellStorage::find(int64_t row, int64_t col) const {
  CellPlace place = CellPlace::of(row, col);
  const Compact* c = slot(place);
  if (!c) return std::nullopt;
  // The reference points into the row block, so use it before a change that may move or remove the
  // cell.
  return StoredCellRef(c, place);
}

bool CCellStorage::get(int64_t row, int64_t col, CellFields& out) const {
  CellPlace place = CellPlace::of(row, col);
  const Compact* c = slot(place);
  if (!c) return false;
  out = StoredCellRef(c, place).fields();
  return true;
}

void CCellStorage::remove(int64_t row, int64_t col) {
  CellPlace place = CellPlace::of(row, col);
  if (Compact* c = slot(place)) release(*c, place);
}

void CCellStorage::clear() {
  // Only full records and views own anything beyond the chunks; without them the walk
  // over every cell is skipped.
  if (fullCount_ > 0 || !views_.empty()) {
    for (unsigned h = 0; h < 256; ++h) {
      Level2* l2 = level1_[h];
      if (!l2) continue;
      for (unsigned l = 0; l < 256; ++l) {
        Row* block = l2->rows[l];
        if (!block) continue;
        Group* group = block->groups();
        // Dropping the lowest bit and stepping the group keep pace: a mask with bits 2 and 5
        // visits columns 8 to 11, then 20 to 23.
        for (uint64_t mask = block->mask; mask; mask &= mask - 1, ++group) {
          const unsigned first = unsigned(std::countr_zero(mask)) * 4;
          for (unsigned k = 0; k < 4; ++k)
            if (group->cells[k].tag & (kFull | kHasView))
              release(group->cells[k], CellPlace{uint16_t(h << 8 | l), uint8_t(first + k)});
        }
      }
    }
  }
  formulas_.clear();
  // These tables and the free lists point into the chunks, so they are emptied along with them.
  level1_ = {};
  freeRows_ = {};
  for (const Chunk& chunk : chunks_) {
    // The size tells which allocator a chunk came from, by the same test as in allocateTable.
    if (chunk.bytes == kLargestChunkBytes)
      machine::freePages(chunk.block, chunk.bytes);
    else
      std::free(chunk.block);
  }
  chunks_.clear();
  chunkUsed_ = 0;
  chunkBytes_ = 0;
  count_ = 0;
  fullCount_ = 0;
  tableBytes_ = 0;
  shortcutCell_ = nullptr;
  lastRow_ = nullptr;
  lastGroup_ = nullptr;
  hints_ = {};
  lastRowGroups_ = 1;
}

CCellStorage::Full& CCellStorage::widen(Compact& cell, CellPlace place) {
  if (cell.tag & kFull) return *fullOf(cell);
  // Reads the compact value before setBits puts the record's address over it. The cell then stays
  // full until released, even if later values would fit the compact form.
  auto* full = new Full{StoredCellRef(&cell, place).fields()};
  cell.setBits(reinterpret_cast<uint64_t>(full));
  cell.tag |= kFull;
  ++fullCount_;
  return *full;
}

bool CCellStorage::setFormatIndex(CellPlace place, int32_t value) {
  Compact* c = slot(place);
  if (!c) return false;
  if (!(c->tag & kFull) && value >= 0 && value <= 0xFFFF)
    c->format = uint16_t(value);
  else
    widen(*c, place).fields.formatIndex = value;
  return true;
}

// Changes the field alone: the cell is still found under its old place.
bool CCellStorage::setRow(CellPlace place, int32_t value) {
  Compact* c = slot(place);
  if (!c) return false;
  if ((c->tag & kFull) || value != place.row) widen(*c, place).fields.row = value;
  return true;
}

bool CCellStorage::setCol(CellPlace place, int32_t value) {
  Compact* c = slot(place);
  if (!c) return false;
  if ((c->tag & kFull) || value != place.col) widen(*c, place).fields.col = value;
  return true;
}

bool CCellStorage::setType(CellPlace place, uint8_t value) {
  Compact* c = slot(place);
  if (!c) return false;
  if (c->tag & kFull)
    fullOf(*c)->fields.type = value;
  else
    c->type = value;
  return true;
}

bool CCellStorage::setValue(CellPlace place, const automation::Variant& value) {
  Compact* c = slot(place);
  if (!c) return false;
  const VARIANT& v = value.get();
  if (!(c->tag & kFull) && isScalar(v.vt)) {
    // Replaces the type bits and keeps the flags, so a registered view stays known.
    c->tag = uint8_t((c->tag & ~kVtBits) | v.vt);
    c->setBits(v.ullVal);
  } else {
    widen(*c, place).fields.value = value;
  }
  return true;
}

CCellStorage::Range CCellStorage::scan() const {
  return scan([](const StoredCellRef&) { return true; });
}

size_t CCellStorage::memoryBytes() const {
  // Counts whole chunks, unused room included, but not what the values in full records own
  // elsewhere.
  return tableBytes_ + fullCount_ * sizeof(Full);
}

CCell* CCellStorage::viewAt(CellPlace place) const {
  auto it = views_.find(place.key());
  return it == views_.end() ? nullptr : it->second;
}

void CCellStorage::registerView(CellPlace place, CCell* view) {
  Compact* c = slot(place);
  if (!c) return;
  views_[place.key()] = view;
  // The flag spares release a map lookup for cells without a view.
  c->tag |= kHasView;
}

void CCellStorage::unregisterView(CellPlace place, CCell* view) {
  auto it = views_.find(place.key());
  // A view that another has replaced at this place must not remove the newer one's entry.
  if (it == views_.end() || it->second != view) return;
  views_.erase(it);
  if (Compact* c = slot(place)) c->tag &= uint8_t(~kHasView);
}

}  // namespace kelda
