#pragma once
// One cell format ("Kelda.CellFormat.NEW"), an entry of the workbook's table of
// extended formats: font, number format, alignment, rotation, indent, text
// control, protection, six border lines and the fill. At once an automation object
// and the stored element of the table; every field is a plain stored value, each
// XF record field in a member of its own.
#include <cstdint>
#include <string>

#include "kelda/format/borders.h"
#include "kelda/format/interior.h"
#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

// XlCellFormatType.
enum : uint8_t { xlXFormatNormal = 0, xlXFormatStyle = 1 };

// The parent index of a style format (the XF record's 12-bit "no parent").
inline constexpr uint16_t kNoParentFormat = 0xFFF;

class CXFormat final : public automation::SafeObject {
 private:
  struct Fields {
    uint16_t parentFormatIndex = 0;
    uint8_t usedAttributes = 0x3D;
    std::u16string key;
    int32_t fontIndex = 0;
    int32_t numberFormatIndex = 0;
    uint8_t horizAlignment = 0;     // XlHorizAlignment
    uint8_t vertAlignment = 2;      // XlVertAlignment: bottom
    uint8_t textRotationAngle = 0;  // the record's coding: 0-90, 91-180, 255
    uint8_t textIndent = 0;
    uint8_t textControl = 0;     // bit 0 wrap, bit 1 shrink to fit
    uint8_t cellProtection = 1;  // bit 0 locked, bit 1 formula hidden
    bool operator==(const Fields&) const = default;
  };
  Fields f_;
  uint8_t type_ = xlXFormatNormal;  // kept apart: it does not take part in equality
  CBorders borders_{this};
  CInterior interior_{this};

 public:
  CXFormat() = default;

  // ---- automation members (and the C++ accessors of the stored fields) ----
  KELDA_FIELD(Key, f_.key);
  KELDA_FIELD(FontIndex, f_.fontIndex);
  KELDA_FIELD(NumberFormatIndex, f_.numberFormatIndex);
  KELDA_FIELD(Type, type_);
  KELDA_FIELD(HorizAlignment, f_.horizAlignment);
  KELDA_FIELD(VertAlignment, f_.vertAlignment);
  KELDA_FIELD(TextRotationAngle, f_.textRotationAngle);
  KELDA_FIELD(TextIndent, f_.textIndent);
  KELDA_FIELD(TextControl, f_.textControl);
  KELDA_FIELD(CellProtection, f_.cellProtection);
  CBorders* Borders() { return &borders_; }
  CInterior* Interior() { return &interior_; }

  // ---- C++ API: the fields the host does not see ----
  // The style format this one inherits from (ixfParent; 0xFFF in style formats).
  uint16_t parentFormatIndex() const { return f_.parentFormatIndex; }
  void setParentFormatIndex(uint16_t v) { f_.parentFormatIndex = v; }
  // The six attribute-used bits in record order: number format, font, alignment,
  // border, fill, protection.
  uint8_t usedAttributes() const { return f_.usedAttributes; }
  void setUsedAttributes(uint8_t v) { f_.usedAttributes = v; }
  CBorders& borders() { return borders_; }
  const CBorders& borders() const { return borders_; }
  CInterior& interior() { return interior_; }
  const CInterior& interior() const { return interior_; }

  // Every field takes part, Key, borders and fill included, except Type.
  bool operator==(const CXFormat& other) const;
  // A copy with its borders and fill.
  Ref<CXFormat> clone() const;

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
