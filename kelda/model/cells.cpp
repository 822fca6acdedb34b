/*
 * Gives access to a worksheet's cells by place, over one cell store. Item hands out view objects
 * that read through the store instead of copying from it, while Add copies a cell's fields in. A
 * view is registered at its place, so asking again while it is registered returns the same object.
 * setFormula checks its arguments and leaves the parsing and storing to setCellFromText.
 */
#include "kelda/model/cells.h"

#include "kelda/ids.h"
#include "kelda/model/cell_formula.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/failure.h"

namespace kelda {

CCells::~CCells() {
  // No view can be attached here: each attached view holds a reference to us.
  store_.clear();
}

Ref<CCell> CCells::Item(int32_t row, int32_t col) {
  CellPlace place = CellPlace::of(row, col);
  if (!store_.contains(place.row, place.col)) return nullptr;
  if (CCell* view = store_.viewAt(place)) return Ref<CCell>(view);
  Ref<CCell> view = make<CCell>();
  view->store_ = &store_;
  view->place_ = place;
  // The view points into store_ by plain pointer, so it must hold this reference to keep the store
  // alive.
  view->cells_ = Ref<automation::Object>(this);
  store_.registerView(place, view.get());
  return view;
}

void CCells::Add(IDispatch* cell) {
  CCell* arg = automation::objectAs<CCell>(cell);
  if (arg) store_.put(arg->fields());
}

void CCells::setFormula(int32_t row, int32_t col, std::u16string_view text) {
  auto* sheet = dynamic_cast<CWorksheet*>(owner());
  if (!sheet) throwInvalidArg("only the cells of a worksheet take formulas");
  // Checked before CellPlace::of, so that an outside place is refused and not wrapped as in Item:
  // row 65536 must not change row 0.
  if (row < 0 || row > 0xFFFF || col < 0 || col > 0xFF)
    throwInvalidArg("row " + std::to_string(row) + ", column " + std::to_string(col) +
                    " is outside the grid (rows 0 to 65535, columns 0 to 255)");
  setCellFromText(*sheet, CellPlace::of(row, col), text);
}

void CCells::Remove(int32_t row, int32_t col) {
  store_.remove(row, col);
}

void CCells::Clear() {
  store_.clear();
}

const automation::DispatchTable& CCells::dispatchTable() const {
  using namespace automation;
  static const DispatchTable table(IID_ICells, u"ICells",
                                   {
                                       readOnly<&CCells::Item>(0, u"Item"),
                                       method<&CCells::Add>(1, u"Add"),
                                       method<&CCells::Remove>(2, u"Remove"),
                                       method<&CCells::Clear>(3, u"Clear"),
                                       method<&CCells::SetFormula>(4, u"SetFormula"),
                                   });
  return table;
}

}  // namespace kelda
