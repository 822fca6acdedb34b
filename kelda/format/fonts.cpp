/*
 * Fills a new workbook's font table with six equal 12-point fonts and one of 9 points.
 */
#include "kelda/format/fonts.h"

#include "kelda/ids.h"

namespace kelda {

void CXFonts::appendDefaults() {
  constexpr int32_t kSizes[] = {12, 12, 12, 12, 12, 12, 9};
  constexpr uint8_t kGB2312 = 134;
  for (int32_t size : kSizes) {
    // A new object per pass keeps equal entries independent when one is changed later.
    Ref<CXFont> font = make<CXFont>();
    font->SetSize(size);
    font->SetCharSet(kGB2312);
    append(std::move(font));
  }
}

const automation::DispatchTable& CXFonts::dispatchTable() const {
  static const automation::DispatchTable table(IID_IXFonts, u"IXFonts", commonMembers(), {});
  return table;
}

}  // namespace kelda
