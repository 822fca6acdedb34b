#pragma once
// A worksheet's column formats, in the order read or added; nothing sorts, merges
// or splits the ranges. Besides the keyed-collection members it finds the range
// that covers a column (ItemByColumn, DISPID 2), which moves Add, Remove and Clear
// to DISPIDs 3, 4 and 5.
#include "kelda/layout/column_format.h"
#include "kelda/platform/automation/keyed_collection.h"

namespace kelda {

class CColumnFormats final : public KeyedCollection<CColumnFormats, CColumnFormat> {
 public:
  CColumnFormats() = default;  // free-standing (an enumerator's clone)
  explicit CColumnFormats(automation::Object* owner) : KeyedCollection(owner) {}

  // The first range, in stored order, whose FirstCol <= col <= LastCol, the bounds
  // taken as unsigned 16-bit values; null when none covers col.
  CColumnFormat* ItemByColumn(int32_t col) const;

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
