/*
 * Publishes the window settings to automation clients by tying ids and names to members of f_, so
 * a put lands in the storage that fields() gives to C++ code.
 */
#include "kelda/layout/workbook_window.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& CWorkbookWindow::dispatchTable() const {
  using namespace automation;
  using C = CWorkbookWindow;
  using F = C::Fields;
  // The ids begin at 1, so no member here takes 0, the id that OLE Automation reserves for an
  // object's default member.
  static const DispatchTable table(
      IID_IWorkbookWindow, u"IWorkbookWindow",
      {
          field<&C::f_, &F::visible>(1, u"Visible"),
          field<&C::f_, &F::windowState>(2, u"WindowState"),
          field<&C::f_, &F::displayHorizontalScrollBar>(3, u"DisplayHorizontalScrollBar"),
          field<&C::f_, &F::displayVerticalScrollBar>(4, u"DisplayVerticalScrollBar"),
          field<&C::f_, &F::displayWorkbookTabs>(5, u"DisplayWorkbookTabs"),
          field<&C::f_, &F::tabRatio>(6, u"TabRatio"),
          field<&C::f_, &F::selectedWorksheet>(7, u"SelectedWorksheet"),
          field<&C::f_, &F::left>(8, u"Left"),
          field<&C::f_, &F::top>(9, u"Top"),
          field<&C::f_, &F::width>(10, u"Width"),
          field<&C::f_, &F::height>(11, u"Height"),
      });
  return table;
}

}  // namespace kelda
