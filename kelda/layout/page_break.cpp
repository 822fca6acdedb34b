/*
 * Copies horizontal and vertical page breaks and describes them to automation. The two classes
 * mirror each other with rows and columns swapped, each with its own Fields struct and dispatch
 * table, so a change to one usually needs its twin in the other.
 */
#include "kelda/layout/page_break.h"

#include "kelda/ids.h"

namespace kelda {

Ref<CHPageBreak> CHPageBreak::clone() const {
  Ref<CHPageBreak> copy = make<CHPageBreak>();
  // Replaces the defaults of the new object: a source ending at column 10 gives a clone ending at
  // 10, not 255.
  copy->f_ = f_;
  return copy;
}

Ref<CVPageBreak> CVPageBreak::clone() const {
  Ref<CVPageBreak> copy = make<CVPageBreak>();
  copy->f_ = f_;
  return copy;
}

const automation::DispatchTable& CHPageBreak::dispatchTable() const {
  using namespace automation;
  using C = CHPageBreak;
  using F = C::Fields;
  static const DispatchTable table(IID_IHPageBreak, u"IHPageBreak",
                                   {
                                       field<&C::f_, &F::row>(0, u"Row"),
                                       field<&C::f_, &F::key>(1, u"Key"),
                                       field<&C::f_, &F::firstCol>(2, u"FirstCol"),
                                       field<&C::f_, &F::lastCol>(3, u"LastCol"),
                                   });
  return table;
}

const automation::DispatchTable& CVPageBreak::dispatchTable() const {
  using namespace automation;
  using C = CVPageBreak;
  using F = C::Fields;
  // Ids match the horizontal table by role, not by axis: 0 is the break position and default
  // member, while 2 and 3 bound the span, here in rows.
  static const DispatchTable table(IID_IVPageBreak, u"IVPageBreak",
                                   {
                                       field<&C::f_, &F::col>(0, u"Col"),
                                       field<&C::f_, &F::key>(1, u"Key"),
                                       field<&C::f_, &F::firstRow>(2, u"FirstRow"),
                                       field<&C::f_, &F::lastRow>(3, u"LastRow"),
                                   });
  return table;
}

}  // namespace kelda
