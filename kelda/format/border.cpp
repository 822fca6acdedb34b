/*
 * Gives a border line its colour through the process palette and describes the line to automation.
 */
#include "kelda/format/border.h"

#include "kelda/format/palette.h"
#include "kelda/ids.h"

namespace kelda {

int32_t CBorder::Color() const {
  return CPalette::process().colorOr(line_.colorIndex, 0);
}

void CBorder::SetColor(int32_t rgb) {
  // Only the index is kept, so Color later returns what the palette holds there at that time.
  line_.colorIndex = CPalette::process().AddCustomColorIndex(rgb);
}

const automation::DispatchTable& CBorder::dispatchTable() const {
  using namespace automation;
  using C = CBorder;
  // Built on the first call and shared by every border.
  static const DispatchTable table(IID_IBorder, u"IBorder",
                                   {
                                       field<&C::line_, &BorderLine::colorIndex>(1, u"ColorIndex"),
                                       prop<&C::Color, &C::SetColor>(2, u"Color"),
                                       field<&C::line_, &BorderLine::lineStyle>(3, u"LineStyle"),
                                   });
  return table;
}

}  // namespace kelda
