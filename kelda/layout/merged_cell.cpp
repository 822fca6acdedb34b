#include "kelda/layout/merged_cell.h"

#include "kelda/ids.h"

namespace kelda {

Ref<CMergedCell> CMergedCell::clone() const {
  Ref<CMergedCell> copy = make<CMergedCell>();
  copy->f_ = f_;
  return copy;
}

const automation::DispatchTable& CMergedCell::dispatchTable() const {
  using namespace automation;
  using C = CMergedCell;
  static const DispatchTable table(IID_IMergedCell, u"IMergedCell",
                                   {
                                       prop<&C::Key, &C::SetKey>(1, u"Key"),
                                       prop<&C::FirstRow, &C::SetFirstRow>(2, u"FirstRow"),
                                       prop<&C::FirstCol, &C::SetFirstCol>(3, u"FirstCol"),
                                       prop<&C::LastRow, &C::SetLastRow>(4, u"LastRow"),
                                       prop<&C::LastCol, &C::SetLastCol>(5, u"LastCol"),
                                   });
  return table;
}

}  // namespace kelda
