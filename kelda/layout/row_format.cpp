#include "kelda/layout/row_format.h"

#include "kelda/ids.h"

namespace kelda {

Ref<CRowFormat> CRowFormat::clone() const {
  Ref<CRowFormat> copy = make<CRowFormat>();
  copy->f_ = f_;
  return copy;
}

const automation::DispatchTable& CRowFormat::dispatchTable() const {
  using namespace automation;
  using C = CRowFormat;
  static const DispatchTable table(
      IID_IRowFormat, u"IRowFormat",
      {
          prop<&C::Row, &C::SetRow>(0, u"Row"),
          prop<&C::Key, &C::SetKey>(1, u"Key"),
          prop<&C::FirstCol, &C::SetFirstCol>(2, u"FirstCol"),
          prop<&C::LastCol, &C::SetLastCol>(3, u"LastCol"),
          prop<&C::Height, &C::SetHeight>(4, u"Height"),
          prop<&C::CellFormatIndex, &C::SetCellFormatIndex>(5, u"CellFormatIndex"),
          prop<&C::Hidden, &C::SetHidden>(6, u"Hidden"),
          prop<&C::OutlineLevels, &C::SetOutlineLevels>(7, u"OutlineLevels"),
          prop<&C::CollapsedOutline, &C::SetCollapsedOutline>(8, u"CollapsedOutline"),
      });
  return table;
}

}  // namespace kelda
