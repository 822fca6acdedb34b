#pragma once
// One named cell style ("Kelda.Style.NEW"): at once an automation object and the
// stored element of the style table. All fields are plain stored values.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

class CStyle final : public automation::SafeObject {
 private:
  struct Fields {
    std::u16string name;
    std::u16string key;
    int32_t cellFormatIndex = 0;  // position in the cell-format table
    uint8_t outlineLevels = 0;    // the level of a row-level or column-level style
    bool operator==(const Fields&) const = default;
  };
  Fields f_;

 public:
  CStyle() = default;

  // ---- automation members (and the C++ accessors of the stored fields) ----
  KELDA_FIELD(Name, f_.name);
  KELDA_FIELD(Key, f_.key);
  KELDA_FIELD(CellFormatIndex, f_.cellFormatIndex);
  KELDA_FIELD(OutlineLevels, f_.outlineLevels);

  // ---- C++ API ----
  // Every field takes part, Key included.
  bool operator==(const CStyle& other) const { return f_ == other.f_; }
  Ref<CStyle> clone() const;

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
