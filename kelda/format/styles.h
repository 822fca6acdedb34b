#pragma once
// The workbook's named styles (Styles). Positions 0 to 9 hold the built-in styles,
// the position being the BIFF8 built-in style id; user styles follow. Add is the
// keyed collection's find-or-append by style equality.
#include <cstdint>
#include <string>

#include "kelda/format/style.h"
#include "kelda/platform/automation/keyed_collection.h"

namespace kelda {

class CStyles final : public KeyedCollection<CStyles, CStyle> {
 public:
  CStyles() = default;  // free-standing (a clone made by the enumerator)
  explicit CStyles(automation::Object* owner) : KeyedCollection(owner) {}

  // Appends the ten built-in styles, each on cell format 0.
  void appendDefaults();
  // A built-in STYLE record: style `id` takes the format (its low 12 bits) and the
  // level. An id without a position raises E_INVALIDARG.
  void updateBuiltIn(int32_t id, int32_t cellFormatIndex, uint8_t level);
  // A user-defined STYLE record: appended without searching; returns its position.
  int32_t appendUser(const std::u16string& name, int32_t cellFormatIndex);

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
