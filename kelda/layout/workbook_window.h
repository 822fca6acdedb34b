#pragma once
// The workbook window a file carries (the WINDOW1 record): visibility, state,
// scroll bars and tabs, the active sheet and the window's place. Embedded in the
// workbook, whose reference count it shares; the workbook reset leaves it as it is.
// Plain stored values.
#include <cstdint>

#include "kelda/platform/automation/dispatch_table.h"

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

  explicit CWorkbookWindow(automation::Object* owner) : Object(owner) {}

  // ---- automation members ----
  bool Visible() const { return f_.visible; }
  void SetVisible(bool value) { f_.visible = value; }
  uint8_t WindowState() const { return f_.windowState; }
  void SetWindowState(uint8_t value) { f_.windowState = value; }
  bool DisplayHorizontalScrollBar() const { return f_.displayHorizontalScrollBar; }
  void SetDisplayHorizontalScrollBar(bool value) { f_.displayHorizontalScrollBar = value; }
  bool DisplayVerticalScrollBar() const { return f_.displayVerticalScrollBar; }
  void SetDisplayVerticalScrollBar(bool value) { f_.displayVerticalScrollBar = value; }
  bool DisplayWorkbookTabs() const { return f_.displayWorkbookTabs; }
  void SetDisplayWorkbookTabs(bool value) { f_.displayWorkbookTabs = value; }
  double TabRatio() const { return f_.tabRatio; }
  void SetTabRatio(double value) { f_.tabRatio = value; }
  int32_t SelectedWorksheet() const { return f_.selectedWorksheet; }
  void SetSelectedWorksheet(int32_t value) { f_.selectedWorksheet = value; }
  int32_t Left() const { return f_.left; }
  void SetLeft(int32_t value) { f_.left = value; }
  int32_t Top() const { return f_.top; }
  void SetTop(int32_t value) { f_.top = value; }
  int32_t Width() const { return f_.width; }
  void SetWidth(int32_t value) { f_.width = value; }
  int32_t Height() const { return f_.height; }
  void SetHeight(int32_t value) { f_.height = value; }

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }

  const automation::DispatchTable& dispatchTable() const override;

 private:
  Fields f_;
};

}  // namespace kelda
