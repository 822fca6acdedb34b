#pragma once
// The workbook's cell formats (CellFormats): the table of extended formats, cell
// formats and style formats alike. A format's position is the format index that
// cells, rows, columns and styles store, and the position of its XF record in a
// file. Add is the keyed collection's find-or-append by format equality.
#include "kelda/format/cell_format.h"
#include "kelda/platform/automation/keyed_collection.h"

namespace kelda {

class CXFormats final : public KeyedCollection<CXFormats, CXFormat> {
 public:
  CXFormats() = default;  // free-standing (a clone made by the enumerator)
  explicit CXFormats(automation::Object* owner) : KeyedCollection(owner) {}

  // Appends the 21 formats of a new workbook: 15 style formats, the default cell
  // format at 15, and the style formats of the fixed built-in styles at 16 to 20.
  void appendDefaults();

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
