#pragma once
// One row with its height, default cell format, hiding and outline level
// ("Kelda.RowFormat.NEW"; one ROW record). At once an automation object and the
// stored element of RowFormats. Plain stored values, no check.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

class CRowFormat final : public automation::SafeObject {
 public:
  struct Fields {
    uint16_t row = 0;  // zero-based
    std::u16string key;
    uint16_t firstCol = 0;  // first and last column that hold a cell
    uint16_t lastCol = 255;
    double height = 0.0;          // points
    int16_t cellFormatIndex = 0;  // the row's default format
    bool hidden = false;
    uint8_t outlineLevels = 0;
    bool collapsedOutline = false;
    // Add's equality: every field, the key compared exactly.
    bool operator==(const Fields&) const = default;
  };

 private:
  Fields f_;

 public:
  // ---- automation members ----
  // Row, FirstCol and LastCol are 16-bit fields carried as 32-bit integers: a get
  // zero-extends, a put keeps the low 16 bits.
  KELDA_FIELD(Row, f_.row);
  KELDA_FIELD(Key, f_.key);
  KELDA_FIELD(FirstCol, f_.firstCol);
  KELDA_FIELD(LastCol, f_.lastCol);
  KELDA_FIELD(Height, f_.height);
  KELDA_FIELD(CellFormatIndex, f_.cellFormatIndex);
  KELDA_FIELD(Hidden, f_.hidden);
  KELDA_FIELD(OutlineLevels, f_.outlineLevels);
  KELDA_FIELD(CollapsedOutline, f_.collapsedOutline);

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }
  bool operator==(const CRowFormat& other) const { return f_ == other.f_; }
  Ref<CRowFormat> clone() const;

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
