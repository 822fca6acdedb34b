#include "kelda/layout/outline_settings.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& COutlineSettings::dispatchTable() const {
  using namespace automation;
  using C = COutlineSettings;
  static const DispatchTable table(
      IID_IOutlineSettings, u"IOutlineSettings",
      {
          prop<&C::AutomaticStyles, &C::SetAutomaticStyles>(1, u"AutomaticStyles"),
          prop<&C::SummaryRow, &C::SetSummaryRow>(2, u"SummaryRow"),
          prop<&C::SummaryColumn, &C::SetSummaryColumn>(3, u"SummaryColumn"),
          prop<&C::RowOutlinesWidth, &C::SetRowOutlinesWidth>(4, u"RowOutlinesWidth"),
          prop<&C::ColumnOutlinesHeight, &C::SetColumnOutlinesHeight>(5, u"ColumnOutlinesHeight"),
          prop<&C::VisibleRowLevels, &C::SetVisibleRowLevels>(6, u"VisibleRowLevels"),
          prop<&C::VisibleColumnLevels, &C::SetVisibleColumnLevels>(7, u"VisibleColumnLevels"),
      });
  return table;
}

}  // namespace kelda
