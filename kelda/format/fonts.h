#pragma once
// The workbook's font table (XFonts): a font's position is the font index that cell
// formats store. Position 4 is a placeholder the writer skips, so that positions
// equal the FONT record indices of a file. Add is the keyed collection's
// find-or-append by font equality.
#include "kelda/format/font.h"
#include "kelda/platform/automation/keyed_collection.h"

namespace kelda {

class CXFonts final : public KeyedCollection<CXFonts, CXFont> {
 public:
  CXFonts() = default;  // free-standing (a clone made by the enumerator)
  explicit CXFonts(automation::Object* owner) : KeyedCollection(owner) {}

  // Appends the seven fonts of a new workbook: six of 12 points, one of 9.
  void appendDefaults();

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
