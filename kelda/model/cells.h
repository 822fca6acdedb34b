#pragma once
// A worksheet's Cells: the cell store behind Item(Row, Col), Add(Cell),
// Remove(Row, Col) and Clear(). Embedded in the worksheet, whose reference count
// it shares.
#include "kelda/model/cell.h"
#include "kelda/model/cell_store.h"
#include "kelda/platform/automation/dispatch_table.h"

namespace kelda {

class CCells final : public automation::Object {
 public:
  explicit CCells(automation::Object* owner) : Object(owner) {}
  ~CCells() override;

  // The stored cell at the place (low 16 bits of the row, low 8 of the column) as a
  // view, or null when the place is empty.
  Ref<CCell> Item(int32_t row, int32_t col);
  // Stores a copy of a cell at its own Row and Col; anything else is ignored.
  void Add(IDispatch* cell);
  void Remove(int32_t row, int32_t col);
  void Clear();
  // An addition: sets the cell at a place from text as Cell.Formula does, making a cell of
  // the default format when the place is empty (Item gives none there).
  void SetFormula(int32_t row, int32_t col, const std::u16string& text) {
    setFormula(row, col, text);
  }

  // C++ API: stores a copy of the fields.
  void add(const CellFields& cell) { store_.put(cell); }
  // Sets the cell at a place from text as CCell::SetFormula does, making the cell when the
  // place is empty.
  void setFormula(int32_t row, int32_t col, std::u16string_view text);
  CCellStorage& store() { return store_; }
  const CCellStorage& store() const { return store_; }

  const automation::DispatchTable& dispatchTable() const override;

 private:
  CCellStorage store_;
};

}  // namespace kelda
