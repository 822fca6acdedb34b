#pragma once
// One column range with its width, default cell format, hiding and outline level
// ("Kelda.ColumnFormat.NEW"; one COLINFO record). At once an automation object and
// the stored element of ColumnFormats. Plain stored values, no check.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

class CColumnFormat final : public automation::SafeObject {
 public:
  struct Fields {
    double width = 0.0;  // characters
    std::u16string key;
    int32_t firstCol = 0;  // zero-based, inclusive
    int32_t lastCol = 0;
    int16_t cellFormatIndex = 0;  // the columns' default format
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
  KELDA_FIELD(Width, f_.width);
  KELDA_FIELD(Key, f_.key);
  KELDA_FIELD(FirstCol, f_.firstCol);
  KELDA_FIELD(LastCol, f_.lastCol);
  // A 16-bit field: a put keeps the low 16 bits.
  KELDA_FIELD(CellFormatIndex, f_.cellFormatIndex);
  KELDA_FIELD(Hidden, f_.hidden);
  KELDA_FIELD(OutlineLevels, f_.outlineLevels);
  KELDA_FIELD(CollapsedOutline, f_.collapsedOutline);

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }
  bool operator==(const CColumnFormat& other) const { return f_ == other.f_; }
  Ref<CColumnFormat> clone() const;

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
