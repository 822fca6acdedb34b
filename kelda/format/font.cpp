/*
 * Resolves a font's colour through the process palette, copies the font and describes it to
 * automation. The stored values sit in one struct, so a field added there takes part in clone and
 * equality without further code.
 */
#include "kelda/format/font.h"

#include "kelda/format/palette.h"
#include "kelda/ids.h"

namespace kelda {

int32_t CXFont::Color() const {
  return CPalette::process().colorOr(f_.colorIndex, 0);
}

void CXFont::SetColor(int32_t rgb) {
  // The colour itself is not stored, so different fonts given colours that resolve to one index
  // read back the same colour.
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
  using F = C::Fields;
  // Id 0 makes Name the default member. Size and Size2 are separate stored values: putting one
  // leaves the other unchanged, and pointSize prefers Size2 when it is above 0.
  static const DispatchTable table(IID_IXFont, u"IXFont",
                                   {
                                       field<&C::f_, &F::name>(0, u"Name"),
                                       field<&C::f_, &F::key>(1, u"Key"),
                                       field<&C::f_, &F::size>(2, u"Size"),
                                       field<&C::f_, &F::style>(3, u"Style"),
                                       field<&C::f_, &F::colorIndex>(4, u"ColorIndex"),
                                       prop<&C::Color, &C::SetColor>(5, u"Color"),
                                       field<&C::f_, &F::underline>(6, u"Underline"),
                                       field<&C::f_, &F::subSuperScript>(7, u"SubSuperScript"),
                                       field<&C::f_, &F::charSet>(8, u"CharSet"),
                                       field<&C::f_, &F::size2>(9, u"Size2"),
                                   });
  return table;
}

}  // namespace kelda
