#include "kelda/format/style.h"

#include "kelda/ids.h"

namespace kelda {

Ref<CStyle> CStyle::clone() const {
  Ref<CStyle> copy = make<CStyle>();
  copy->f_ = f_;
  return copy;
}

const automation::DispatchTable& CStyle::dispatchTable() const {
  using namespace automation;
  using C = CStyle;
  static const DispatchTable table(
      IID_IStyle, u"IStyle",
      {
          prop<&C::Name, &C::SetName>(0, u"Name"),
          prop<&C::Key, &C::SetKey>(1, u"Key"),
          prop<&C::CellFormatIndex, &C::SetCellFormatIndex>(2, u"CellFormatIndex"),
          prop<&C::OutlineLevels, &C::SetOutlineLevels>(3, u"OutlineLevels"),
      });
  return table;
}

}  // namespace kelda
