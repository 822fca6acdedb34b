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
  static const DispatchTable table(IID_IName, u"IName",
                                   {
                                       prop<&C::Name, &C::SetName>(1, u"Name"),
                                       prop<&C::RefersTo, &C::SetRefersTo>(2, u"RefersTo"),
                                       prop<&C::Visible, &C::SetVisible>(3, u"Visible"),
                                       prop<&C::Sheet, &C::SetSheet>(4, u"Sheet"),
                                   });
  return table;
}

}  // namespace kelda
