#include "kelda/control/control.h"

#include "kelda/format/palette.h"
#include "kelda/ids.h"

namespace kelda {

CKeldaCtrl::CKeldaCtrl() = default;
CKeldaCtrl::~CKeldaCtrl() = default;

int32_t CKeldaCtrl::Colors(int32_t index) const { return CPalette::process().slot(index); }

void CKeldaCtrl::SetColors(int32_t index, int32_t rgb) {
  CPalette& palette = CPalette::process();
  if (index >= 0) {
    palette.setSlot(index, rgb);
    touch();
  } else if (index == -1) {
    palette.StartCustomColors();
  } else if (index == -2) {
    palette.AddCustomColor(rgb);
  }
}

const automation::DispatchTable& CKeldaCtrl::dispatchTable() const {
  using namespace automation;
  using C = CKeldaCtrl;
  static const DispatchTable table(IID__DKelda, u"_DKelda", {
      prop<&C::FileName, &C::SetFileName>(1, u"FileName"),
      prop<&C::FileFormat, &C::SetFileFormat>(2, u"FileFormat"),
      prop<&C::UserName, &C::SetUserName>(3, u"UserName"),
      prop<&C::ReadOnlyRecommended, &C::SetReadOnlyRecommended>(4, u"ReadOnlyRecommended"),
      prop<&C::DateSystem1904, &C::SetDateSystem1904>(5, u"DateSystem1904"),
      prop<&C::SaveLinkValues, &C::SetSaveLinkValues>(6, u"SaveLinkValues"),
      prop<&C::PrecisionAsDisplayed, &C::SetPrecisionAsDisplayed>(7, u"PrecisionAsDisplayed"),
      prop<&C::AcceptLabelsInFormulas, &C::SetAcceptLabelsInFormulas>(8, u"AcceptLabelsInFormulas"),
      prop<&C::DisplayDrawingObjects, &C::SetDisplayDrawingObjects>(9, u"DisplayDrawingObjects"),
      prop<&C::Calculation, &C::SetCalculation>(10, u"Calculation"),
      prop<&C::CalculateBeforeSave, &C::SetCalculateBeforeSave>(11, u"CalculateBeforeSave"),
      prop<&C::Iteration, &C::SetIteration>(12, u"Iteration"),
      prop<&C::MaxIterations, &C::SetMaxIterations>(13, u"MaxIterations"),
      prop<&C::MaxChange, &C::SetMaxChange>(14, u"MaxChange"),
      prop<&C::ReferenceStyle, &C::SetReferenceStyle>(15, u"ReferenceStyle"),
      readOnly<&C::WorkbookWindow>(16, u"WorkbookWindow"),
      readOnly<&C::Worksheets>(17, u"Worksheets"),
      readOnly<&C::XFonts>(18, u"XFonts"),
      readOnly<&C::NumberFormats>(19, u"NumberFormats"),
      readOnly<&C::Styles>(20, u"Styles"),
      readOnly<&C::CellFormats>(21, u"CellFormats"),
      prop<&C::Colors, &C::SetColors>(22, u"Colors"),
      method<&C::ResetContent>(34, u"ResetContent"),
      method<&C::InitContent>(35, u"InitContent"),
      method<&C::AddSSTString>(36, u"AddSSTString"),
      method<&C::GetSSTString>(37, u"GetSSTString"),
      method<&C::AboutBox>(DISPID_ABOUTBOX, u"AboutBox"),
  });
  return table;
}

}  // namespace kelda
