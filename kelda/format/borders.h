#pragma once
// The six border lines of a cell format, in XlBordersIndex order; always six,
// created with the format and embedded in it. Item takes a position only. The
// ColorIndex, Color and LineStyle puts give all six lines the value; their gets
// read 0.
#include <array>
#include <cstdint>

#include "kelda/format/border.h"
#include "kelda/platform/automation/enumerator.h"

namespace kelda {

// XlBordersIndex.
enum : int32_t {
  xlEdgeLeft = 0,
  xlEdgeTop = 1,
  xlEdgeRight = 2,
  xlEdgeBottom = 3,
  xlDiagonalDown = 4,
  xlDiagonalUp = 5,
};

class CBorders final : public automation::Object, public automation::EnumSource {
 public:
  static constexpr int32_t kCount = 6;

  explicit CBorders(automation::Object* owner);

  // ---- automation members ----
  // The line at a position 0 to 5; null for anything else.
  CBorder* Item(const automation::Variant& index);
  int32_t Count() const { return kCount; }
  int32_t ColorIndex() const { return 0; }
  // Every line takes the low 16 bits of the value.
  void SetColorIndex(int32_t v);
  int32_t Color() const { return 0; }
  // Every line takes the colour, stored once as a custom colour.
  void SetColor(int32_t rgb);
  uint8_t LineStyle() const { return 0; }
  void SetLineStyle(uint8_t v);
  IUnknown* _NewEnum();

  // ---- C++ API ----
  CBorder& at(size_t position) { return lines_[position]; }
  const CBorder& at(size_t position) const { return lines_[position]; }
  // Copies the six lines of another format.
  void copyFrom(const CBorders& other);
  bool operator==(const CBorders& other) const;

  // ---- enumeration ----
  int32_t enumCount() const override { return kCount; }
  automation::Variant enumItem(int32_t position) override;
  HRESULT enumClone(int32_t cursor, IEnumVARIANT** out) override;

  const automation::DispatchTable& dispatchTable() const override;

 private:
  std::array<CBorder, kCount> lines_;
  automation::Enumerator enum_{*this, *this};
};

}  // namespace kelda
