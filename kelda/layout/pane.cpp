/*
 * Publishes the pane's stored values to automation clients, each table entry tying an id and a
 * name to one member of f_, so a put changes that member alone.
 */
#include "kelda/layout/pane.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& CPane2::dispatchTable() const {
  using namespace automation;
  using C = CPane2;
  using F = C::Fields;
  // Clients may have bound to these ids, so a new member takes a new number and the existing ones
  // stay. One static table serves all panes.
  static const DispatchTable table(IID_IPane, u"IPane",
                                   {
                                       field<&C::f_, &F::type>(0, u"Type"),
                                       field<&C::f_, &F::activePaneID>(1, u"ActivePaneID"),
                                       field<&C::f_, &F::frozenRows>(2, u"FrozenRows"),
                                       field<&C::f_, &F::frozenColumns>(3, u"FrozenColumns"),
                                       field<&C::f_, &F::splitHorizontalY>(4, u"SplitHorizontalY"),
                                       field<&C::f_, &F::splitVerticalX>(5, u"SplitVerticalX"),
                                       field<&C::f_, &F::scrollRow>(6, u"ScrollRow"),
                                       field<&C::f_, &F::scrollColumn>(7, u"ScrollColumn"),
                                   });
  return table;
}

}  // namespace kelda
