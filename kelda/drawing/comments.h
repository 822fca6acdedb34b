#pragma once
// A worksheet's Comments, in order, without keys. Embedded in the worksheet, whose
// reference count it shares.
#include "kelda/drawing/comment.h"
#include "kelda/ids.h"
#include "kelda/platform/automation/unkeyed_collection.h"

namespace kelda {

class CComments final : public UnkeyedCollection<CComments, CComment> {
 public:
  CComments() = default;  // free-standing (an enumerator's clone)
  explicit CComments(automation::Object* owner) : UnkeyedCollection(owner) {}

  // The first stored comment read from the note with this object id, or null.
  CComment* findByObjectId(uint16_t objectId) const {
    for (const auto& c : items_)
      if (c->objectId() == objectId) return c.get();
    return nullptr;
  }

  static constexpr const IID& kIid = IID_IComments;
  static constexpr std::u16string_view kInterfaceName = u"IComments";
};

}  // namespace kelda
