#include "kelda/format/font.h"

#include "kelda/format/palette.h"
#include "kelda/ids.h"

namespace kelda {

int32_t CXFont::Color() const {
  return CPalette::process().colorOr(f_.colorIndex, 0);
}

void CXFont::SetColor(int32_t rgb) {
  f_.colorIndex = CPalette::process().AddCustomColorIndex(rgb);
}

Ref<CXFont> CXFont::clone() const {
  Ref<CXFont> copy = make<CXFont>();
  copy->f_ = f_;
  return copy;
}

const automation::DispatchTable& CXFont::dispatchTable() const {
  using namespace automation;
  using C = CXFont;
  static const DispatchTable table(
      IID_IXFont, u"IXFont",
      {
          prop<&C::Name, &C::SetName>(0, u"Name"),
          prop<&C::Key, &C::SetKey>(1, u"Key"),
          prop<&C::Size, &C::SetSize>(2, u"Size"),
          prop<&C::Style, &C::SetStyle>(3, u"Style"),
          prop<&C::ColorIndex, &C::SetColorIndex>(4, u"ColorIndex"),
          prop<&C::Color, &C::SetColor>(5, u"Color"),
          prop<&C::Underline, &C::SetUnderline>(6, u"Underline"),
          prop<&C::SubSuperScript, &C::SetSubSuperScript>(7, u"SubSuperScript"),
          prop<&C::CharSet, &C::SetCharSet>(8, u"CharSet"),
          prop<&C::Size2, &C::SetSize2>(9, u"Size2"),
      });
  return table;
}

}  // namespace kelda
