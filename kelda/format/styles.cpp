/*
 * Fills the style table with the built-in styles and with those of STYLE records. Built-in styles
 * are found by position, so appendDefaults must run on an empty table before updateBuiltIn or
 * appendUser.
 */
#include "kelda/format/styles.h"

#include <string_view>

#include "kelda/ids.h"

namespace kelda {
namespace {

constexpr int32_t kFormatIndexMask = 0xFFF;  // the STYLE record's 12-bit ixfe

// The built-in styles in the order of their ids.
constexpr std::u16string_view kBuiltInNames[] = {
    u"常规",   u"RowLevel",    u"ColLevel",  u"千位分隔", u"货币",
    u"百分比", u"千位分隔[0]", u"百分比[0]", u"超级链接", u"后继超级链接",
};

}  // namespace

void CStyles::appendDefaults() {
  for (auto name : kBuiltInNames) appendUser(std::u16string(name), 0);
}

void CStyles::updateBuiltIn(int32_t id, int32_t cellFormatIndex, uint8_t level) {
  // A negative id is turned away before the cast to size_t would make it a huge position.
  CStyle* style = id >= 0 ? at(size_t(id)) : nullptr;
  if (!style)
    throwInvalidArg("built-in style " + std::to_string(id) + " has no place among " +
                    std::to_string(size()) + " styles");
  // Bits above the low 12 are dropped: 0xF00F is stored as 0x00F.
  style->SetCellFormatIndex(cellFormatIndex & kFormatIndexMask);
  style->SetOutlineLevels(level);
}

int32_t CStyles::appendUser(const std::u16string& name, int32_t cellFormatIndex) {
  Ref<CStyle> style = make<CStyle>();
  style->SetName(name);
  style->SetCellFormatIndex(cellFormatIndex & kFormatIndexMask);
  // Equal styles are not merged, so each call adds one position.
  return append(std::move(style));
}

const automation::DispatchTable& CStyles::dispatchTable() const {
  static const automation::DispatchTable table(IID_IStyles, u"IStyles", commonMembers(), {});
  return table;
}

}  // namespace kelda
