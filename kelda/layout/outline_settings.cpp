/*
 * Exposes the outline settings to automation through a single table, built on first use, that
 * binds ids 1 to 7 to members of the stored Fields struct.
 */
#include "kelda/layout/outline_settings.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& COutlineSettings::dispatchTable() const {
  using namespace automation;
  using C = COutlineSettings;
  using F = C::Fields;
  // The table holds member pointers rather than values, so one static copy serves each worksheet's
  // settings object. No entry takes id 0, so there is no default member.
  static const DispatchTable table(
      IID_IOutlineSettings, u"IOutlineSettings",
      {
          field<&C::f_, &F::automaticStyles>(1, u"AutomaticStyles"),
          field<&C::f_, &F::summaryRow>(2, u"SummaryRow"),
          field<&C::f_, &F::summaryColumn>(3, u"SummaryColumn"),
          field<&C::f_, &F::rowOutlinesWidth>(4, u"RowOutlinesWidth"),
          field<&C::f_, &F::columnOutlinesHeight>(5, u"ColumnOutlinesHeight"),
          field<&C::f_, &F::visibleRowLevels>(6, u"VisibleRowLevels"),
          field<&C::f_, &F::visibleColumnLevels>(7, u"VisibleColumnLevels"),
      });
  return table;
}

}  // namespace kelda
