#pragma once
// One named cell style ("Kelda.Style.NEW"): at once an automation object and the
// stored element of the style table. All fields are plain stored values.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/dispatch_table.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

class CStyle final : public automation::SafeObject {
 public:
  CStyle() = default;

  // ---- automation members (and the C++ accessors of the stored fields) ----
  std::u16string Name() const { return f_.name; }
  void SetName(const std::u16string& v) { f_.name = v; }
  std::u16string Key() const { return f_.key; }
  void SetKey(const std::u16string& v) { f_.key = v; }
  int32_t CellFormatIndex() const { return f_.cellFormatIndex; }
  void SetCellFormatIndex(int32_t v) { f_.cellFormatIndex = v; }
  uint8_t OutlineLevels() const { return f_.outlineLevels; }
  void SetOutlineLevels(uint8_t v) { f_.outlineLevels = v; }

  // ---- C++ API ----
  // Every field takes part, Key included.
  bool operator==(const CStyle& other) const { return f_ == other.f_; }
  Ref<CStyle> clone() const;

  const automation::DispatchTable& dispatchTable() const override;

 private:
  struct Fields {
    std::u16string name;
    std::u16string key;
    int32_t cellFormatIndex = 0;  // position in the cell-format table
    uint8_t outlineLevels = 0;    // the level of a row-level or column-level style
    bool operator==(const Fields&) const = default;
  };
  Fields f_;
};

}  // namespace kelda
