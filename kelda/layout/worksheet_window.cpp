/*
 * Publishes a worksheet's window settings and translates the gridline colour between RGB and a
 * palette index; only the index is stored, and the process palette is asked at each colour read
 * and write.
 */
#include "kelda/layout/worksheet_window.h"

#include "kelda/format/palette.h"
#include "kelda/ids.h"

namespace kelda {

int32_t CWorksheetWindow::GridlineColor() const {
  return CPalette::process().colorOr(f_.gridlineColorIndex, 0xC0C0C0);
}

// A colour the palette lacks is stored as index 8, so the next read gives what GridlineColor finds
// for 8 rather than rgb. useAutomaticGridlineColor stays as it is.
void CWorksheetWindow::SetGridlineColor(int32_t rgb) {
  f_.gridlineColorIndex = CPalette::process().ColorToIndex(rgb);
}

const automation::DispatchTable& CWorksheetWindow::dispatchTable() const {
  using namespace automation;
  using C = CWorksheetWindow;
  using F = C::Fields;
  // Ids 11 and 12 are two ways into one stored value, so a put to either shows in both. Pane
  // cannot be replaced, yet the object it returns takes puts.
  static const DispatchTable table(
      IID_IWorksheetWindow, u"IWorksheetWindow",
      {
          field<&C::f_, &F::displayFormulas>(1, u"DisplayFormulas"),
          field<&C::f_, &F::displayGridlines>(2, u"DisplayGridlines"),
          field<&C::f_, &F::displayHeadings>(3, u"DisplayHeadings"),
          field<&C::f_, &F::displayAutoPageBreak>(4, u"DisplayAutoPageBreak"),
          field<&C::f_, &F::displayZeros>(5, u"DisplayZeros"),
          field<&C::f_, &F::useAutomaticGridlineColor>(6, u"UseAutomaticGridlineColor"),
          field<&C::f_, &F::displayOutline>(7, u"DisplayOutline"),
          field<&C::f_, &F::view>(8, u"View"),
          field<&C::f_, &F::scrollRow>(9, u"ScrollRow"),
          field<&C::f_, &F::scrollColumn>(10, u"ScrollColumn"),
          field<&C::f_, &F::gridlineColorIndex>(11, u"GridlineColorIndex"),
          prop<&C::GridlineColor, &C::SetGridlineColor>(12, u"GridlineColor"),
          field<&C::f_, &F::normalViewZoom>(13, u"NormalViewZoom"),
          field<&C::f_, &F::pageBreakPreviewZoom>(14, u"PageBreakPreviewZoom"),
          readOnly<&C::Pane>(15, u"Pane"),
          hidden(method<&C::SetSheetProtect>(31, u"SetSheetProtect")),
          hidden(method<&C::AddImage>(32, u"AddImage")),
      });
  return table;
}

}  // namespace kelda
