#pragma once
// A worksheet window's pane (the PANE record and the frozen bit of WINDOW2):
// frozen rows and columns or split positions, the active pane and the scroll
// position of the panes. Embedded in the worksheet window; it shares the
// worksheet's reference count. Plain stored values: setting Type does not clear the
// fields of the other kind.
#include <cstdint>

#include "kelda/platform/automation/field.h"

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

 private:
  Fields f_;

 public:
  explicit CPane2(automation::Object* owner) : Object(owner) {}

  // ---- automation members ----
  KELDA_FIELD(Type, f_.type);
  KELDA_FIELD(ActivePaneID, f_.activePaneID);
  KELDA_FIELD(FrozenRows, f_.frozenRows);
  KELDA_FIELD(FrozenColumns, f_.frozenColumns);
  KELDA_FIELD(SplitHorizontalY, f_.splitHorizontalY);
  KELDA_FIELD(SplitVerticalX, f_.splitVerticalX);
  KELDA_FIELD(ScrollRow, f_.scrollRow);
  KELDA_FIELD(ScrollColumn, f_.scrollColumn);

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
