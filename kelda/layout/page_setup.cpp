/*
 * Converts header and footer texts between one string with section codes and three separate
 * sections, and publishes the print settings to automation clients. The two converters touch no
 * CPageSetup, so their caller moves the sections to and from its fields. The table ties ids and
 * names to members of f_, the storage that fields() gives to C++ code.
 */
#include "kelda/layout/page_setup.h"

#include "kelda/ids.h"

namespace kelda {

HeaderSections headerSections(std::u16string text) {
  HeaderSections s;
  // The copy has to come before the erase, and the + 2 skips the two-character code. A missing
  // code leaves both the section and the text as they were.
  auto take = [&text](std::u16string_view code, std::u16string& into) {
    const size_t at = text.find(code);
    if (at == std::u16string::npos) return;
    into = text.substr(at + 2);
    text.erase(at);
  };
  // The cuts run from the last section back, each shortening what the next one searches:
  // "&LA&CB&RC" gives right "C", then centre "B" from "&LA&CB", then left "A" from "&LA". Codes in
  // another order are not sorted out: "&RX&CY" gives right "X&CY" and an empty centre.
  take(u"&R", s.right);
  take(u"&C", s.center);
  take(u"&L", s.left);
  return s;
}

std::u16string headerText(const std::u16string& left, const std::u16string& center,
                          const std::u16string& right) {
  // "A", "" and "C" give "&LA&RC"; three empty sections give an empty text.
  std::u16string text;
  if (!left.empty()) text += u"&L" + left;
  if (!center.empty()) text += u"&C" + center;
  if (!right.empty()) text += u"&R" + right;
  return text;
}

const automation::DispatchTable& CPageSetup::dispatchTable() const {
  using namespace automation;
  using C = CPageSetup;
  using F = C::Fields;
  // Built on the first call and shared by all instances, as its entries name members and no
  // object. printerSettingsValid has no entry, so it is reached through fields() alone.
  static const DispatchTable table(
      IID_IPageSetup, u"IPageSetup",
      {
          field<&C::f_, &F::pageSize>(0, u"PageSize"),
          field<&C::f_, &F::printOrientation>(1, u"PrintOrientation"),
          field<&C::f_, &F::printResolution>(2, u"PrintResolution"),
          field<&C::f_, &F::printVResolution>(3, u"PrintVResolution"),
          field<&C::f_, &F::firstPageNumber>(4, u"FirstPageNumber"),
          field<&C::f_, &F::scalingFactor>(5, u"ScalingFactor"),
          field<&C::f_, &F::fitToPagesWide>(6, u"FitToPagesWide"),
          field<&C::f_, &F::fitToPagesTall>(7, u"FitToPagesTall"),
          field<&C::f_, &F::leftMargin>(8, u"LeftMargin"),
          field<&C::f_, &F::topMargin>(9, u"TopMargin"),
          field<&C::f_, &F::rightMargin>(10, u"RightMargin"),
          field<&C::f_, &F::bottomMargin>(11, u"BottomMargin"),
          field<&C::f_, &F::headerMargin>(12, u"HeaderMargin"),
          field<&C::f_, &F::footerMargin>(13, u"FooterMargin"),
          field<&C::f_, &F::leftHeader>(14, u"LeftHeader"),
          field<&C::f_, &F::centerHeader>(15, u"CenterHeader"),
          field<&C::f_, &F::rightHeader>(16, u"RightHeader"),
          field<&C::f_, &F::leftFooter>(17, u"LeftFooter"),
          field<&C::f_, &F::centerFooter>(18, u"CenterFooter"),
          field<&C::f_, &F::rightFooter>(19, u"RightFooter"),
          field<&C::f_, &F::printZoom>(20, u"PrintZoom"),
          field<&C::f_, &F::printComments>(21, u"PrintComments"),
          field<&C::f_, &F::printErrors>(22, u"PrintErrors"),
          field<&C::f_, &F::printOrder>(23, u"PrintOrder"),
          field<&C::f_, &F::printCopies>(24, u"PrintCopies"),
          field<&C::f_, &F::printGridlines>(25, u"PrintGridlines"),
          field<&C::f_, &F::printHeadings>(26, u"PrintHeadings"),
          field<&C::f_, &F::blackAndWhite>(27, u"BlackAndWhite"),
          field<&C::f_, &F::draftQuality>(28, u"DraftQuality"),
          field<&C::f_, &F::centerHorizontally>(29, u"CenterHorizontally"),
          field<&C::f_, &F::centerVertically>(30, u"CenterVertically"),
          field<&C::f_, &F::autoPageNumber>(31, u"AutoPageNumber"),
          field<&C::f_, &F::printNotes>(32, u"PrintNotes"),
      });
  return table;
}

}  // namespace kelda
