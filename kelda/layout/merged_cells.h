#pragma once
// A worksheet's merged ranges, in the order read or added: the keyed-collection
// members. The rectangles are not validated, sorted, merged or split, and the cells
// they cover are not touched.
#include "kelda/layout/merged_cell.h"
#include "kelda/platform/automation/keyed_collection.h"

namespace kelda {

class CMergedCells final : public KeyedCollection<CMergedCells, CMergedCell> {
 public:
  CMergedCells() = default;  // free-standing (an enumerator's clone)
  explicit CMergedCells(automation::Object* owner) : KeyedCollection(owner) {}

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
