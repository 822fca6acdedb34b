#include "kelda/layout/page_break.h"

#include "kelda/ids.h"

namespace kelda {

Ref<CHPageBreak> CHPageBreak::clone() const {
  Ref<CHPageBreak> copy = make<CHPageBreak>();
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
  static const DispatchTable table(IID_IHPageBreak, u"IHPageBreak",
                                   {
                                       prop<&C::Row, &C::SetRow>(0, u"Row"),
                                       prop<&C::Key, &C::SetKey>(1, u"Key"),
                                       prop<&C::FirstCol, &C::SetFirstCol>(2, u"FirstCol"),
                                       prop<&C::LastCol, &C::SetLastCol>(3, u"LastCol"),
                                   });
  return table;
}

const automation::DispatchTable& CVPageBreak::dispatchTable() const {
  using namespace automation;
  using C = CVPageBreak;
  static const DispatchTable table(IID_IVPageBreak, u"IVPageBreak",
                                   {
                                       prop<&C::Col, &C::SetCol>(0, u"Col"),
                                       prop<&C::Key, &C::SetKey>(1, u"Key"),
                                       prop<&C::FirstRow, &C::SetFirstRow>(2, u"FirstRow"),
                                       prop<&C::LastRow, &C::SetLastRow>(3, u"LastRow"),
                                   });
  return table;
}

}  // namespace kelda
