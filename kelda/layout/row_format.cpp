/*
 * Copies a row format and publishes its fields to automation clients; both work on the one Fields
 * struct, which operator== compares as well.
 */
#include "kelda/layout/row_format.h"

#include "kelda/ids.h"

namespace kelda {

// The copy is a new object with its own key string, equal to this one until either changes.
// Assigning the whole struct carries over a field added to Fields without an edit here, while the
// table below needs an entry for it.
Ref<CRowFormat> CRowFormat::clone() const {
  Ref<CRowFormat> copy = make<CRowFormat>();
  copy->f_ = f_;
  return copy;
}

const automation::DispatchTable& CRowFormat::dispatchTable() const {
  using namespace automation;
  using C = CRowFormat;
  using F = C::Fields;
  static const DispatchTable table(IID_IRowFormat, u"IRowFormat",
                                   {
                                       field<&C::f_, &F::row>(0, u"Row"),
                                       field<&C::f_, &F::key>(1, u"Key"),
                                       field<&C::f_, &F::firstCol>(2, u"FirstCol"),
                                       field<&C::f_, &F::lastCol>(3, u"LastCol"),
                                       field<&C::f_, &F::height>(4, u"Height"),
                                       field<&C::f_, &F::cellFormatIndex>(5, u"CellFormatIndex"),
                                       field<&C::f_, &F::hidden>(6, u"Hidden"),
                                       field<&C::f_, &F::outlineLevels>(7, u"OutlineLevels"),
                                       field<&C::f_, &F::collapsedOutline>(8, u"CollapsedOutline"),
                                   });
  return table;
}

}  // namespace kelda
