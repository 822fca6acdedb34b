#pragma once
// A worksheet's row formats, in the order read or added: the keyed-collection
// members, with no lookup by row number and nothing sorted or merged.
#include "kelda/layout/row_format.h"
#include "kelda/platform/automation/keyed_collection.h"

namespace kelda {

class CRowFormats final : public KeyedCollection<CRowFormats, CRowFormat> {
 public:
  CRowFormats() = default;  // free-standing (an enumerator's clone)
  explicit CRowFormats(automation::Object* owner) : KeyedCollection(owner) {}

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
