/*
 * Duplicates a merged rectangle and maps its key and bounds to automation ids, both from the same
 * Fields struct.
 */
#include "kelda/layout/merged_cell.h"

#include "kelda/ids.h"

namespace kelda {

Ref<CMergedCell> CMergedCell::clone() const {
  Ref<CMergedCell> copy = make<CMergedCell>();
  // The key is copied too, so the clone compares equal to its source until one of them changes.
  copy->f_ = f_;
  return copy;
}

const automation::DispatchTable& CMergedCell::dispatchTable() const {
  using namespace automation;
  using C = CMergedCell;
  using F = C::Fields;
  // Ids run corner by corner, row before column: 2 and 3 give the first corner, 4 and 5 the last.
  static const DispatchTable table(IID_IMergedCell, u"IMergedCell",
                                   {
                                       field<&C::f_, &F::key>(1, u"Key"),
                                       field<&C::f_, &F::firstRow>(2, u"FirstRow"),
                                       field<&C::f_, &F::firstCol>(3, u"FirstCol"),
                                       field<&C::f_, &F::lastRow>(4, u"LastRow"),
                                       field<&C::f_, &F::lastCol>(5, u"LastCol"),
                                   });
  return table;
}

}  // namespace kelda
