#pragma once
// One cell as an automation object ("Kelda.Cell.NEW"): format index, row, column,
// kind and value, all plain stored values with no check and no side effect, and the
// text the cell shows, read only.
//
// A cell a host creates owns its fields. A cell handed out by Cells.Item is a view
// of the stored cell: reading and assigning go to the store. When the stored cell
// is replaced, removed or cleared the view keeps a copy of its last fields and
// lives on, detached, for as long as the host holds it.
#include "kelda/model/cell_store.h"
#include "kelda/platform/automation/dispatch_table.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

class CCells;

class CCell final : public automation::SafeObject {
 public:
  CCell() = default;
  explicit CCell(CellFields fields) : own_(std::move(fields)) {}
  ~CCell() override;

  int32_t FormatIndex() const;
  void SetFormatIndex(int32_t value);
  int32_t Row() const;
  void SetRow(int32_t value);
  int32_t Col() const;
  void SetCol(int32_t value);
  uint8_t Type() const;
  void SetType(uint8_t value);
  automation::Variant Value() const;
  void SetValue(const automation::Variant& value);
  // The text the cell shows (as Range.Text gives it; see shown_text.h), read only. A
  // cell that is no view of a stored cell shows numbers in General and texts as nothing.
  std::u16string Text() const;
  // The formula as Excel shows it ("=SUM(A1:A3)", "{=...}" for an array formula), or
  // empty for a cell without one (and for a cell of a sheet no workbook holds any more);
  // "=#UNREADABLE!" for tokens that cannot be read.
  std::u16string Formula() const;
  // Sets the cell as Excel's Formula does: "=..." a formula (compiled now; E_INVALIDARG
  // naming the position and what was expected when it does not compile, the cell left as
  // it was), anything else a number, TRUE/FALSE, an error value or a text. Only a view of a
  // stored cell takes one.
  void SetFormula(const std::u16string& text);
  bool HasFormula() const;

  // All five fields (for a view, those of the stored cell).
  CellFields fields() const;
  // Whether this is a view of a stored cell.
  bool attached() const { return store_ != nullptr; }

  const automation::DispatchTable& dispatchTable() const override;

 private:
  friend class CCells;
  friend class CCellStorage;
  // Called by the store when the viewed cell goes away.
  void detach(CellFields last);

  CellFields own_;
  CCellStorage* store_ = nullptr;
  CellPlace place_{0, 0};
  Ref<automation::Object> cells_;  // keeps the worksheet alive while attached
};

}  // namespace kelda
