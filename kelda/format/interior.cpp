/*
 * Translates between the palette indices a fill stores and the RGB colours callers see, using the
 * process-wide palette. A colour put may claim a custom slot there and keeps just the resulting
 * index, so a later palette change also changes the colour read back.
 */
#include "kelda/format/interior.h"

#include "kelda/format/palette.h"
#include "kelda/ids.h"

namespace kelda {
namespace {
constexpr int32_t kWhite = 0xFFFFFF;
}

int32_t CInterior::Color() const {
  return CPalette::process().colorOr(fill_.colorIndex, kWhite);
}

void CInterior::SetColor(int32_t rgb) {
  // If the palette lacks rgb and has no free custom slot, the index stored is 8.
  fill_.colorIndex = CPalette::process().AddCustomColorIndex(rgb);
}

int32_t CInterior::PatternColor() const {
  // A new fill's index 0x40 is 64, one past the palette's last, so it takes this fallback.
  int32_t absent = fill_.pattern == xlPatternSolid ? kWhite : 0;
  return CPalette::process().colorOr(fill_.patternColorIndex, absent);
}

void CInterior::SetPatternColor(int32_t rgb) {
  fill_.patternColorIndex = CPalette::process().AddCustomColorIndex(rgb);
}

const automation::DispatchTable& CInterior::dispatchTable() const {
  using namespace automation;
  using C = CInterior;
  static const DispatchTable table(
      IID_IInterior, u"IInterior",
      {
          field<&C::fill_, &Fill::pattern>(1, u"Pattern"),
          field<&C::fill_, &Fill::colorIndex>(2, u"ColorIndex"),
          prop<&C::Color, &C::SetColor>(3, u"Color"),
          field<&C::fill_, &Fill::patternColorIndex>(4, u"PatternColorIndex"),
          prop<&C::PatternColor, &C::SetPatternColor>(5, u"PatternColor"),
      });
  return table;
}

}  // namespace kelda
