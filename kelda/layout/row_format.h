#pragma once
// One row with its height, default cell format, hiding and outline level
// ("Kelda.RowFormat.NEW"; one ROW record). At once an automation object and the
// stored element of RowFormats. Plain stored values, no check.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/dispatch_table.h"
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

  // ---- automation members ----
  // Row, FirstCol and LastCol are 16-bit fields carried as 32-bit integers: a get
  // zero-extends, a put keeps the low 16 bits.
  int32_t Row() const { return f_.row; }
  void SetRow(int32_t value) { f_.row = uint16_t(value); }
  std::u16string Key() const { return f_.key; }
  void SetKey(const std::u16string& value) { f_.key = value; }
  int32_t FirstCol() const { return f_.firstCol; }
  void SetFirstCol(int32_t value) { f_.firstCol = uint16_t(value); }
  int32_t LastCol() const { return f_.lastCol; }
  void SetLastCol(int32_t value) { f_.lastCol = uint16_t(value); }
  double Height() const { return f_.height; }
  void SetHeight(double value) { f_.height = value; }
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
  bool operator==(const CRowFormat& other) const { return f_ == other.f_; }
  Ref<CRowFormat> clone() const;

  const automation::DispatchTable& dispatchTable() const override;

 private:
  Fields f_;
};

}  // namespace kelda
