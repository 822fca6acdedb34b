#pragma once
// One border line of a cell format: a palette index and an XlLineStyle (the XF
// record's line code). Embedded in its format's Borders: a host holding it keeps
// the format alive, and changes through it change the format.
#include <cstdint>

#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object.h"

namespace kelda {

// The stored fields of a border line.
struct BorderLine {
  int32_t colorIndex = 0;
  uint8_t lineStyle = 0;  // XlLineStyle: 0 none, 1 thin, ... 13 slanted dash-dot
  bool operator==(const BorderLine&) const = default;
};

class CBorder final : public automation::Object {
 private:
  BorderLine line_;

 public:
  explicit CBorder(automation::Object* owner) : Object(owner) {}

  // ---- automation members ----
  KELDA_FIELD(ColorIndex, line_.colorIndex);
  KELDA_FIELD(LineStyle, line_.lineStyle);
  // The palette colour of ColorIndex; 0 for an index outside the palette.
  int32_t Color() const;
  // Stores the colour as a custom colour and keeps the index it resolves to.
  void SetColor(int32_t rgb);

  // ---- C++ API ----
  const BorderLine& line() const { return line_; }
  void setLine(const BorderLine& line) { line_ = line; }

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
