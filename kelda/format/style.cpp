/*
 * Copies a style and describes its four stored fields to automation.
 */
#include "kelda/format/style.h"

#include "kelda/ids.h"

namespace kelda {

Ref<CStyle> CStyle::clone() const {
  // The copy is a separate object with its own field values, so editing it leaves this style
  // unchanged.
  Ref<CStyle> copy = make<CStyle>();
  copy->f_ = f_;
  return copy;
}

const automation::DispatchTable& CStyle::dispatchTable() const {
  using namespace automation;
  using C = CStyle;
  using F = C::Fields;
  // Built once, on the first call; it names fields by member pointer, so it holds no object's
  // data.
  static const DispatchTable table(IID_IStyle, u"IStyle",
                                   {
                                       field<&C::f_, &F::name>(0, u"Name"),
                                       field<&C::f_, &F::key>(1, u"Key"),
                                       field<&C::f_, &F::cellFormatIndex>(2, u"CellFormatIndex"),
                                       field<&C::f_, &F::outlineLevels>(3, u"OutlineLevels"),
                                   });
  return table;
}

}  // namespace kelda
