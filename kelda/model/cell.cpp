/*
 * Serves one cell in two states that store_ tells apart: with a store, reads and writes go to the
 * stored cell at place_; without one, they go to own_. The plain getters and Text read through
 * fields(), and the five plain setters make the same choice. detach() moves a cell from the first
 * state to the second. Formulas exist only in the first, as they live in the store and not among
 * the five fields.
 */
#include "kelda/model/cell.h"

#include "kelda/ids.h"
#include "kelda/model/cell_formula.h"
#include "kelda/model/cells.h"
#include "kelda/model/formula_renderer.h"
#include "kelda/model/shown_text.h"
#include "kelda/model/workbook.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/failure.h"

namespace kelda {

using automation::Variant;

// An attached view signs off here, or the store would keep a pointer to a destroyed object; after
// detach() store_ is null and the call is skipped.
CCell::~CCell() {
  if (store_) store_->unregisterView(place_, this);
}

void CCell::detach(CellFields last) {
  // store_ is cleared before the reference to the cells goes, so that neither this release nor the
  // destructor later reaches a store that may be gone.
  own_ = std::move(last);
  store_ = nullptr;
  // Dropping the reference to the cells may destroy the worksheet; nothing of it is
  // used afterwards.
  Ref<automation::Object> cells = std::move(cells_);
}

CellFields CCell::fields() const {
  if (!store_) return own_;
  CellFields f;
  store_->get(place_.row, place_.col, f);
  return f;
}

int32_t CCell::FormatIndex() const {
  return fields().formatIndex;
}
int32_t CCell::Row() const {
  return fields().row;
}
int32_t CCell::Col() const {
  return fields().col;
}
uint8_t CCell::Type() const {
  return fields().type;
}
Variant CCell::Value() const {
  return fields().value;
}

std::u16string CCell::Text() const {
  // A view's workbook: the cells' owner is the worksheet, which knows its workbook.
  const CXLSReadWrite* book = nullptr;
  // Without a workbook, book stays null: a text cell's value is an index into the workbook's
  // shared strings, which cannot be looked up then.
  if (store_ && cells_) {
    if (auto* sheet = dynamic_cast<const CWorksheet*>(cells_->owner())) book = sheet->workbook();
  }
  return fromUtf8(shownText(book, fields()));
}

bool CCell::HasFormula() const {
  return store_ && store_->formulas().has(place_.key());
}

std::u16string CCell::Formula() const {
  // HasFormula() is true only with a store, so store_ is not null below. A sheet without a
  // workbook, or a workbook without a renderer, gives an empty text.
  if (!HasFormula()) return {};
  const auto* sheet = dynamic_cast<const CWorksheet*>(cells_->owner());
  const CXLSReadWrite* book = sheet ? sheet->workbook() : nullptr;
  if (!book || !book->formulaLinks.renderer) return {};
  return book->formulaLinks.renderer
      ->cellFormula(*book, store_->formulas(), place_.row, place_.col, FormulaStyle::A1)
      .text;
}

void CCell::SetFormula(const std::u16string& text) {
  // A free-standing or detached cell ends up with a null sheet and throws before anything changes.
  auto* sheet = store_ && cells_ ? dynamic_cast<CWorksheet*>(cells_->owner()) : nullptr;
  if (!sheet)
    throwInvalidArg("only a cell of a worksheet takes a formula: set it on Cells.Item(row, col)");
  setCellFromText(*sheet, place_, text);
}

void CCell::SetFormatIndex(int32_t value) {
  if (store_)
    store_->setFormatIndex(place_, value);
  else
    own_.formatIndex = value;
}
void CCell::SetRow(int32_t value) {
  if (store_)
    store_->setRow(place_, value);
  else
    own_.row = value;
}
void CCell::SetCol(int32_t value) {
  if (store_)
    store_->setCol(place_, value);
  else
    own_.col = value;
}
void CCell::SetType(uint8_t value) {
  if (store_)
    store_->setType(place_, value);
  else
    own_.type = value;
}
void CCell::SetValue(const Variant& value) {
  if (store_)
    store_->setValue(place_, value);
  else
    own_.value = value;
}

const automation::DispatchTable& CCell::dispatchTable() const {
  using namespace automation;
  static const DispatchTable table(
      IID_ICell, u"ICell",
      {
          prop<&CCell::FormatIndex, &CCell::SetFormatIndex>(0, u"FormatIndex"),
          prop<&CCell::Row, &CCell::SetRow>(1, u"Row"),
          prop<&CCell::Col, &CCell::SetCol>(2, u"Col"),
          prop<&CCell::Type, &CCell::SetType>(3, u"Type"),
          prop<&CCell::Value, &CCell::SetValue>(4, u"Value"),
          readOnly<&CCell::Text>(5, u"Text"),
          prop<&CCell::Formula, &CCell::SetFormula>(6, u"Formula"),
          readOnly<&CCell::HasFormula>(7, u"HasFormula"),
      });
  return table;
}

}  // namespace kelda
