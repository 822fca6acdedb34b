#include "kelda/layout/page_setup.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& CPageSetup::dispatchTable() const {
  using namespace automation;
  using C = CPageSetup;
  static const DispatchTable table(
      IID_IPageSetup, u"IPageSetup",
      {
          prop<&C::PageSize, &C::SetPageSize>(0, u"PageSize"),
          prop<&C::PrintOrientation, &C::SetPrintOrientation>(1, u"PrintOrientation"),
          prop<&C::PrintResolution, &C::SetPrintResolution>(2, u"PrintResolution"),
          prop<&C::PrintVResolution, &C::SetPrintVResolution>(3, u"PrintVResolution"),
          prop<&C::FirstPageNumber, &C::SetFirstPageNumber>(4, u"FirstPageNumber"),
          prop<&C::ScalingFactor, &C::SetScalingFactor>(5, u"ScalingFactor"),
          prop<&C::FitToPagesWide, &C::SetFitToPagesWide>(6, u"FitToPagesWide"),
          prop<&C::FitToPagesTall, &C::SetFitToPagesTall>(7, u"FitToPagesTall"),
          prop<&C::LeftMargin, &C::SetLeftMargin>(8, u"LeftMargin"),
          prop<&C::TopMargin, &C::SetTopMargin>(9, u"TopMargin"),
          prop<&C::RightMargin, &C::SetRightMargin>(10, u"RightMargin"),
          prop<&C::BottomMargin, &C::SetBottomMargin>(11, u"BottomMargin"),
          prop<&C::HeaderMargin, &C::SetHeaderMargin>(12, u"HeaderMargin"),
          prop<&C::FooterMargin, &C::SetFooterMargin>(13, u"FooterMargin"),
          prop<&C::LeftHeader, &C::SetLeftHeader>(14, u"LeftHeader"),
          prop<&C::CenterHeader, &C::SetCenterHeader>(15, u"CenterHeader"),
          prop<&C::RightHeader, &C::SetRightHeader>(16, u"RightHeader"),
          prop<&C::LeftFooter, &C::SetLeftFooter>(17, u"LeftFooter"),
          prop<&C::CenterFooter, &C::SetCenterFooter>(18, u"CenterFooter"),
          prop<&C::RightFooter, &C::SetRightFooter>(19, u"RightFooter"),
          prop<&C::PrintZoom, &C::SetPrintZoom>(20, u"PrintZoom"),
          prop<&C::PrintComments, &C::SetPrintComments>(21, u"PrintComments"),
          prop<&C::PrintErrors, &C::SetPrintErrors>(22, u"PrintErrors"),
          prop<&C::PrintOrder, &C::SetPrintOrder>(23, u"PrintOrder"),
          prop<&C::PrintCopies, &C::SetPrintCopies>(24, u"PrintCopies"),
          prop<&C::PrintGridlines, &C::SetPrintGridlines>(25, u"PrintGridlines"),
          prop<&C::PrintHeadings, &C::SetPrintHeadings>(26, u"PrintHeadings"),
          prop<&C::BlackAndWhite, &C::SetBlackAndWhite>(27, u"BlackAndWhite"),
          prop<&C::DraftQuality, &C::SetDraftQuality>(28, u"DraftQuality"),
          prop<&C::CenterHorizontally, &C::SetCenterHorizontally>(29, u"CenterHorizontally"),
          prop<&C::CenterVertically, &C::SetCenterVertically>(30, u"CenterVertically"),
          prop<&C::AutoPageNumber, &C::SetAutoPageNumber>(31, u"AutoPageNumber"),
          prop<&C::PrintNotes, &C::SetPrintNotes>(32, u"PrintNotes"),
      });
  return table;
}

}  // namespace kelda
