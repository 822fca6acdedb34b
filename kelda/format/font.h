#pragma once
// One font ("Kelda.XFont.NEW"): at once an automation object and the stored element
// of the font table. Every field is a plain stored value; Color reads and writes
// ColorIndex through the process palette.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

// XlFontStyle bits.
enum : int32_t {
  xlFontStyleNone = 0,
  xlFontStyleBold = 1,
  xlFontStyleItalic = 2,
  xlFontStyleUnderline = 4,
  xlFontStyleStrikethrough = 8,
};

// The automatic font colour, the default ColorIndex of a font.
inline constexpr int32_t kAutomaticFontColor = 0x7FFF;

class CXFont final : public automation::SafeObject {
  struct Fields {
    std::u16string name = u"宋体";
    std::u16string key;
    int32_t size = 12;
    int32_t style = xlFontStyleNone;
    int32_t colorIndex = kAutomaticFontColor;
    uint8_t underline = 0;  // the FONT record's code, passed through unchanged
    int32_t subSuperScript = 0;
    uint8_t charSet = 1;  // xlDEFAULT
    int32_t size2 = 0;    // quarter points; overrides size when above 0
    bool operator==(const Fields&) const = default;
  };
  Fields f_;

 public:
  CXFont() = default;

  // ---- automation members (and the C++ accessors of the stored fields) ----
  KELDA_FIELD(Name, f_.name);
  KELDA_FIELD(Key, f_.key);
  KELDA_FIELD(Size, f_.size);
  KELDA_FIELD(Style, f_.style);
  KELDA_FIELD(ColorIndex, f_.colorIndex);
  // The palette colour of ColorIndex; 0 for an index outside the palette.
  int32_t Color() const;
  // Stores the colour as a custom colour and keeps the index it resolves to.
  void SetColor(int32_t rgb);
  KELDA_FIELD(Underline, f_.underline);
  KELDA_FIELD(SubSuperScript, f_.subSuperScript);
  KELDA_FIELD(CharSet, f_.charSet);
  KELDA_FIELD(Size2, f_.size2);

  // ---- C++ API ----
  // The size in points: Size2 quarter points when Size2 > 0, else Size.
  double pointSize() const { return f_.size2 > 0 ? f_.size2 * 0.25 : double(f_.size); }

  // Every field takes part, Key included.
  bool operator==(const CXFont& other) const { return f_ == other.f_; }
  Ref<CXFont> clone() const;

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
