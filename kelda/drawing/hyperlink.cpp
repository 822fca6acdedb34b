/*
 * Publishes the link's stored fields to automation hosts through one static table, built on the
 * first call and shared by all hyperlinks.
 */
#include "kelda/drawing/hyperlink.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& CHyperlink::dispatchTable() const {
  using namespace automation;
  using C = CHyperlink;
  // Each entry reaches its value in two steps, through f_ and then the member inside it. The
  // numbers are what hosts bind to and do not follow the struct's order: firstCol is 2 and lastRow
  // 3, though lastRow is declared first.
  static const DispatchTable table(
      IID_IHyperlink, u"IHyperlink",
      {
          field<&C::f_, &HyperlinkFields::type>(0, u"Type"),
          field<&C::f_, &HyperlinkFields::firstRow>(1, u"FirstRow"),
          field<&C::f_, &HyperlinkFields::firstCol>(2, u"FirstCol"),
          field<&C::f_, &HyperlinkFields::lastRow>(3, u"LastRow"),
          field<&C::f_, &HyperlinkFields::lastCol>(4, u"LastCol"),
          field<&C::f_, &HyperlinkFields::address>(5, u"Address"),
          field<&C::f_, &HyperlinkFields::subAddress>(6, u"SubAddress"),
          field<&C::f_, &HyperlinkFields::targetFrame>(7, u"TargetFrame"),
          field<&C::f_, &HyperlinkFields::textToDisplay>(8, u"TextToDisplay"),
          field<&C::f_, &HyperlinkFields::screenTip>(9, u"ScreenTip"),
      });
  return table;
}

}  // namespace kelda
