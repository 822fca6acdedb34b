#pragma once
// The fill of a cell format: an XlPattern (the XF record's fill code), the
// background colour index (icvBack) and the pattern colour index (icvFore). With
// the solid pattern the visible colour is the pattern colour. Embedded in its
// format: a host holding it keeps the format alive.
#include <cstdint>

#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object.h"

namespace kelda {

// The automatic colours a new fill starts with.
inline constexpr int32_t kAutomaticForeground = 0x40;
inline constexpr int32_t kAutomaticBackground = 0x41;
// XlPattern: the one value the fill's colours depend on.
inline constexpr uint8_t xlPatternSolid = 1;

// The stored fields of a fill.
struct Fill {
  uint8_t pattern = 0;
  int32_t colorIndex = kAutomaticBackground;
  int32_t patternColorIndex = kAutomaticForeground;
  bool operator==(const Fill&) const = default;
};

class CInterior final : public automation::Object {
 private:
  Fill fill_;

 public:
  explicit CInterior(automation::Object* owner) : Object(owner) {}

  // ---- automation members ----
  KELDA_FIELD(Pattern, fill_.pattern);
  KELDA_FIELD(ColorIndex, fill_.colorIndex);
  KELDA_FIELD(PatternColorIndex, fill_.patternColorIndex);
  // The background colour; white for an index outside the palette.
  int32_t Color() const;
  void SetColor(int32_t rgb);
  // The pattern colour; for an index outside the palette white under the solid
  // pattern (the automatic fill of a solid cell), black otherwise.
  int32_t PatternColor() const;
  void SetPatternColor(int32_t rgb);

  // ---- C++ API ----
  const Fill& fill() const { return fill_; }
  void setFill(const Fill& fill) { fill_ = fill; }

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
