#pragma once
// The workbook window a file carries (the WINDOW1 record): visibility, state,
// scroll bars and tabs, the active sheet and the window's place. Embedded in the
// workbook, whose reference count it shares; the workbook reset leaves it as it is.
// Plain stored values.
#include <cstdint>

#include "kelda/platform/automation/field.h"

namespace kelda {

// XlWindowState.
enum : uint8_t { xlMinimized = 1, xlNormal = 2, xlMaximized = 3 };

class CWorkbookWindow final : public automation::Object {
 public:
  struct Fields {
    bool visible = true;
    uint8_t windowState = xlMaximized;
    bool displayHorizontalScrollBar = true;
    bool displayVerticalScrollBar = true;
    bool displayWorkbookTabs = true;
    double tabRatio = 0.6;          // share of the window width given to the sheet tabs
    int32_t selectedWorksheet = 0;  // zero-based
    int32_t left = 0;               // points
    int32_t top = 0;
    int32_t width = 585;
    int32_t height = 427;
  };

 private:
  Fields f_;

 public:
  explicit CWorkbookWindow(automation::Object* owner) : Object(owner) {}

  // ---- automation members ----
  KELDA_FIELD(Visible, f_.visible);
  KELDA_FIELD(WindowState, f_.windowState);
  KELDA_FIELD(DisplayHorizontalScrollBar, f_.displayHorizontalScrollBar);
  KELDA_FIELD(DisplayVerticalScrollBar, f_.displayVerticalScrollBar);
  KELDA_FIELD(DisplayWorkbookTabs, f_.displayWorkbookTabs);
  KELDA_FIELD(TabRatio, f_.tabRatio);
  KELDA_FIELD(SelectedWorksheet, f_.selectedWorksheet);
  KELDA_FIELD(Left, f_.left);
  KELDA_FIELD(Top, f_.top);
  KELDA_FIELD(Width, f_.width);
  KELDA_FIELD(Height, f_.height);

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
