#include "kelda/layout/worksheet_window.h"

#include "kelda/format/palette.h"
#include "kelda/ids.h"

namespace kelda {

int32_t CWorksheetWindow::GridlineColor() const {
  return CPalette::process().colorOr(f_.gridlineColorIndex, 0xC0C0C0);
}

void CWorksheetWindow::SetGridlineColor(int32_t rgb) {
  f_.gridlineColorIndex = CPalette::process().ColorToIndex(rgb);
}

const automation::DispatchTable& CWorksheetWindow::dispatchTable() const {
  using namespace automation;
  using C = CWorksheetWindow;
  static const DispatchTable table(
      IID_IWorksheetWindow, u"IWorksheetWindow",
      {
          prop<&C::DisplayFormulas, &C::SetDisplayFormulas>(1, u"DisplayFormulas"),
          prop<&C::DisplayGridlines, &C::SetDisplayGridlines>(2, u"DisplayGridlines"),
          prop<&C::DisplayHeadings, &C::SetDisplayHeadings>(3, u"DisplayHeadings"),
          prop<&C::DisplayAutoPageBreak, &C::SetDisplayAutoPageBreak>(4, u"DisplayAutoPageBreak"),
          prop<&C::DisplayZeros, &C::SetDisplayZeros>(5, u"DisplayZeros"),
          prop<&C::UseAutomaticGridlineColor, &C::SetUseAutomaticGridlineColor>(
              6, u"UseAutomaticGridlineColor"),
          prop<&C::DisplayOutline, &C::SetDisplayOutline>(7, u"DisplayOutline"),
          prop<&C::View, &C::SetView>(8, u"View"),
          prop<&C::ScrollRow, &C::SetScrollRow>(9, u"ScrollRow"),
          prop<&C::ScrollColumn, &C::SetScrollColumn>(10, u"ScrollColumn"),
          prop<&C::GridlineColorIndex, &C::SetGridlineColorIndex>(11, u"GridlineColorIndex"),
          prop<&C::GridlineColor, &C::SetGridlineColor>(12, u"GridlineColor"),
          prop<&C::NormalViewZoom, &C::SetNormalViewZoom>(13, u"NormalViewZoom"),
          prop<&C::PageBreakPreviewZoom, &C::SetPageBreakPreviewZoom>(14, u"PageBreakPreviewZoom"),
          readOnly<&C::Pane>(15, u"Pane"),
          hidden(method<&C::SetSheetProtect>(31, u"SetSheetProtect")),
          hidden(method<&C::AddImage>(32, u"AddImage")),
      });
  return table;
}

}  // namespace kelda
