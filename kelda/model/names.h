#pragma once
// The workbook's defined names in file order (the order formulas count them in): the
// keyed-collection members, a string index matching a name exactly.
#include "kelda/model/name.h"
#include "kelda/platform/automation/keyed_collection.h"

namespace kelda {

class CNames final : public KeyedCollection<CNames, CName> {
 public:
  CNames() = default;  // free-standing (an enumerator's clone)
  explicit CNames(automation::Object* owner) : KeyedCollection(owner) {}

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
