#include "kelda/drawing/hyperlink.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& CHyperlink::dispatchTable() const {
  using namespace automation;
  using C = CHyperlink;
  static const DispatchTable table(
      IID_IHyperlink, u"IHyperlink",
      {
          prop<&C::Type, &C::SetType>(0, u"Type"),
          prop<&C::FirstRow, &C::SetFirstRow>(1, u"FirstRow"),
          prop<&C::FirstCol, &C::SetFirstCol>(2, u"FirstCol"),
          prop<&C::LastRow, &C::SetLastRow>(3, u"LastRow"),
          prop<&C::LastCol, &C::SetLastCol>(4, u"LastCol"),
          prop<&C::Address, &C::SetAddress>(5, u"Address"),
          prop<&C::SubAddress, &C::SetSubAddress>(6, u"SubAddress"),
          prop<&C::TargetFrame, &C::SetTargetFrame>(7, u"TargetFrame"),
          prop<&C::TextToDisplay, &C::SetTextToDisplay>(8, u"TextToDisplay"),
          prop<&C::ScreenTip, &C::SetScreenTip>(9, u"ScreenTip"),
      });
  return table;
}

}  // namespace kelda
