#include "kelda/layout/pane.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& CPane2::dispatchTable() const {
  using namespace automation;
  using C = CPane2;
  static const DispatchTable table(
      IID_IPane, u"IPane",
      {
          prop<&C::Type, &C::SetType>(0, u"Type"),
          prop<&C::ActivePaneID, &C::SetActivePaneID>(1, u"ActivePaneID"),
          prop<&C::FrozenRows, &C::SetFrozenRows>(2, u"FrozenRows"),
          prop<&C::FrozenColumns, &C::SetFrozenColumns>(3, u"FrozenColumns"),
          prop<&C::SplitHorizontalY, &C::SetSplitHorizontalY>(4, u"SplitHorizontalY"),
          prop<&C::SplitVerticalX, &C::SetSplitVerticalX>(5, u"SplitVerticalX"),
          prop<&C::ScrollRow, &C::SetScrollRow>(6, u"ScrollRow"),
          prop<&C::ScrollColumn, &C::SetScrollColumn>(7, u"ScrollColumn"),
      });
  return table;
}

}  // namespace kelda
