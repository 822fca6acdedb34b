/*
 * Copies a column format and describes it to automation callers. Both jobs work on the one Fields
 * struct: clone takes it whole, while the dispatch table reaches into it member by member through
 * pointers.
 */
#include "kelda/layout/column_format.h"

#include "kelda/ids.h"

namespace kelda {

Ref<CColumnFormat> CColumnFormat::clone() const {
  Ref<CColumnFormat> copy = make<CColumnFormat>();
  // Whole-struct assignment carries a newly added field along, but the table below needs its own
  // entry for it.
  copy->f_ = f_;
  return copy;
}

const automation::DispatchTable& CColumnFormat::dispatchTable() const {
  using namespace automation;
  using C = CColumnFormat;
  using F = C::Fields;
  // Built on the first call and then shared by all instances. Id 0 is automation's default member,
  // here Width.
  static const DispatchTable table(IID_IColumnFormat, u"IColumnFormat",
                                   {
                                       field<&C::f_, &F::width>(0, u"Width"),
                                       field<&C::f_, &F::key>(1, u"Key"),
                                       field<&C::f_, &F::firstCol>(2, u"FirstCol"),
                                       field<&C::f_, &F::lastCol>(3, u"LastCol"),
                                       field<&C::f_, &F::cellFormatIndex>(4, u"CellFormatIndex"),
                                       field<&C::f_, &F::hidden>(5, u"Hidden"),
                                       field<&C::f_, &F::outlineLevels>(6, u"OutlineLevels"),
                                       field<&C::f_, &F::collapsedOutline>(7, u"CollapsedOutline"),
                                   });
  return table;
}

}  // namespace kelda
