#pragma once
// A worksheet's manual page breaks, one collection per direction, in the order
// read or added: the keyed-collection members. Nothing sorts them or removes
// breaks at the same place.
#include "kelda/layout/page_break.h"
#include "kelda/platform/automation/keyed_collection.h"

namespace kelda {

class CHPageBreaks final : public KeyedCollection<CHPageBreaks, CHPageBreak> {
 public:
  CHPageBreaks() = default;  // free-standing (an enumerator's clone)
  explicit CHPageBreaks(automation::Object* owner) : KeyedCollection(owner) {}

  const automation::DispatchTable& dispatchTable() const override;
};

class CVPageBreaks final : public KeyedCollection<CVPageBreaks, CVPageBreak> {
 public:
  CVPageBreaks() = default;  // free-standing (an enumerator's clone)
  explicit CVPageBreaks(automation::Object* owner) : KeyedCollection(owner) {}

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
