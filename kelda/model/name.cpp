#include "kelda/model/name.h"

#include "kelda/ids.h"

namespace kelda {

Ref<CName> CName::clone() const {
  Ref<CName> copy = make<CName>();
  copy->f_ = f_;
  copy->source_ = source_;
  return copy;
}

const automation::DispatchTable& CName::dispatchTable() const {
  using namespace automation;
  using C = CName;
  using F = CName::Fields;
  static const DispatchTable table(IID_IName, u"IName",
                                   {
                                       field<&C::f_, &F::name>(1, u"Name"),
                                       field<&C::f_, &F::refersTo>(2, u"RefersTo"),
                                       field<&C::f_, &F::visible>(3, u"Visible"),
                                       field<&C::f_, &F::sheet>(4, u"Sheet"),
                                   });
  return table;
}

}  // namespace kelda
