#include "kelda/layout/column_format.h"

#include "kelda/ids.h"

namespace kelda {

Ref<CColumnFormat> CColumnFormat::clone() const {
  Ref<CColumnFormat> copy = make<CColumnFormat>();
  copy->f_ = f_;
  return copy;
}

const automation::DispatchTable& CColumnFormat::dispatchTable() const {
  using namespace automation;
  using C = CColumnFormat;
  static const DispatchTable table(
      IID_IColumnFormat, u"IColumnFormat",
      {
          prop<&C::Width, &C::SetWidth>(0, u"Width"),
          prop<&C::Key, &C::SetKey>(1, u"Key"),
          prop<&C::FirstCol, &C::SetFirstCol>(2, u"FirstCol"),
          prop<&C::LastCol, &C::SetLastCol>(3, u"LastCol"),
          prop<&C::CellFormatIndex, &C::SetCellFormatIndex>(4, u"CellFormatIndex"),
          prop<&C::Hidden, &C::SetHidden>(5, u"Hidden"),
          prop<&C::OutlineLevels, &C::SetOutlineLevels>(6, u"OutlineLevels"),
          prop<&C::CollapsedOutline, &C::SetCollapsedOutline>(7, u"CollapsedOutline"),
      });
  return table;
}

}  // namespace kelda
