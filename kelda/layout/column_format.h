#pragma once
// One column range with its width, default cell format, hiding and outline level
// ("Kelda.ColumnFormat.NEW"; one COLINFO record). At once an automation object and
// the stored element of ColumnFormats. Plain stored values, no check.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/dispatch_table.h"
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

  // ---- automation members ----
  double Width() const { return f_.width; }
  void SetWidth(double value) { f_.width = value; }
  std::u16string Key() const { return f_.key; }
  void SetKey(const std::u16string& value) { f_.key = value; }
  int32_t FirstCol() const { return f_.firstCol; }
  void SetFirstCol(int32_t value) { f_.firstCol = value; }
  int32_t LastCol() const { return f_.lastCol; }
  void SetLastCol(int32_t value) { f_.lastCol = value; }
  // A 16-bit field: a put keeps the low 16 bits.
  int32_t CellFormatIndex() const { return f_.cellFormatIndex; }
  void SetCellFormatIndex(int32_t value) { f_.cellFormatIndex = int16_t(value); }
  bool Hidden() const { return f_.hidden; }
  void SetHidden(bool value) { f_.hidden = value; }
  uint8_t OutlineLevels() const { return f_.outlineLevels; }
  void SetOutlineLevels(uint8_t value) { f_.outlineLevels = value; }
  bool CollapsedOutline() const { return f_.collapsedOutline; }
  void SetCollapsedOutline(bool value) { f_.collapsedOutline = value; }

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }
  bool operator==(const CColumnFormat& other) const { return f_ == other.f_; }
  Ref<CColumnFormat> clone() const;

  const automation::DispatchTable& dispatchTable() const override;

 private:
  Fields f_;
};

}  // namespace kelda
