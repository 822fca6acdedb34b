#pragma once
// A worksheet window's pane (the PANE record and the frozen bit of WINDOW2):
// frozen rows and columns or split positions, the active pane and the scroll
// position of the panes. Embedded in the worksheet window; it shares the
// worksheet's reference count. Plain stored values: setting Type does not clear the
// fields of the other kind.
#include <cstdint>

#include "kelda/platform/automation/dispatch_table.h"

namespace kelda {

// XlPaneType.
enum : uint8_t { xlPaneNone = 0, xlPaneFrozen = 1, xlPaneSplit = 2 };

class CPane2 final : public automation::Object {
 public:
  struct Fields {
    uint8_t type = xlPaneNone;
    int32_t activePaneID = 0;  // 0 bottom-right, 1 top-right, 2 bottom-left, 3 top-left
    int32_t frozenRows = 0;    // used when type is xlPaneFrozen
    int32_t frozenColumns = 0;
    int32_t splitHorizontalY = 0;  // points; used when type is xlPaneSplit
    int32_t splitVerticalX = 0;
    int32_t scrollRow = 0;     // first visible row of the bottom pane
    int32_t scrollColumn = 0;  // first visible column of the right pane
  };

  explicit CPane2(automation::Object* owner) : Object(owner) {}

  // ---- automation members ----
  uint8_t Type() const { return f_.type; }
  void SetType(uint8_t value) { f_.type = value; }
  int32_t ActivePaneID() const { return f_.activePaneID; }
  void SetActivePaneID(int32_t value) { f_.activePaneID = value; }
  int32_t FrozenRows() const { return f_.frozenRows; }
  void SetFrozenRows(int32_t value) { f_.frozenRows = value; }
  int32_t FrozenColumns() const { return f_.frozenColumns; }
  void SetFrozenColumns(int32_t value) { f_.frozenColumns = value; }
  int32_t SplitHorizontalY() const { return f_.splitHorizontalY; }
  void SetSplitHorizontalY(int32_t value) { f_.splitHorizontalY = value; }
  int32_t SplitVerticalX() const { return f_.splitVerticalX; }
  void SetSplitVerticalX(int32_t value) { f_.splitVerticalX = value; }
  int32_t ScrollRow() const { return f_.scrollRow; }
  void SetScrollRow(int32_t value) { f_.scrollRow = value; }
  int32_t ScrollColumn() const { return f_.scrollColumn; }
  void SetScrollColumn(int32_t value) { f_.scrollColumn = value; }

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }

  const automation::DispatchTable& dispatchTable() const override;

 private:
  Fields f_;
};

}  // namespace kelda
