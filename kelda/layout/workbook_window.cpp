#include "kelda/layout/workbook_window.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& CWorkbookWindow::dispatchTable() const {
  using namespace automation;
  using C = CWorkbookWindow;
  static const DispatchTable table(
      IID_IWorkbookWindow, u"IWorkbookWindow",
      {
          prop<&C::Visible, &C::SetVisible>(1, u"Visible"),
          prop<&C::WindowState, &C::SetWindowState>(2, u"WindowState"),
          prop<&C::DisplayHorizontalScrollBar, &C::SetDisplayHorizontalScrollBar>(
              3, u"DisplayHorizontalScrollBar"),
          prop<&C::DisplayVerticalScrollBar, &C::SetDisplayVerticalScrollBar>(
              4, u"DisplayVerticalScrollBar"),
          prop<&C::DisplayWorkbookTabs, &C::SetDisplayWorkbookTabs>(5, u"DisplayWorkbookTabs"),
          prop<&C::TabRatio, &C::SetTabRatio>(6, u"TabRatio"),
          prop<&C::SelectedWorksheet, &C::SetSelectedWorksheet>(7, u"SelectedWorksheet"),
          prop<&C::Left, &C::SetLeft>(8, u"Left"),
          prop<&C::Top, &C::SetTop>(9, u"Top"),
          prop<&C::Width, &C::SetWidth>(10, u"Width"),
          prop<&C::Height, &C::SetHeight>(11, u"Height"),
      });
  return table;
}

}  // namespace kelda
