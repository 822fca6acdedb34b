#pragma once
// A worksheet's Hyperlinks, in order, without keys. Embedded in the worksheet,
// whose reference count it shares.
#include "kelda/drawing/hyperlink.h"
#include "kelda/ids.h"
#include "kelda/platform/automation/unkeyed_collection.h"

namespace kelda {

class CHyperlinks final : public UnkeyedCollection<CHyperlinks, CHyperlink> {
 public:
  CHyperlinks() = default;  // free-standing (an enumerator's clone)
  explicit CHyperlinks(automation::Object* owner) : UnkeyedCollection(owner) {}

  static constexpr const IID& kIid = IID_IHyperlinks;
  static constexpr std::u16string_view kInterfaceName = u"IHyperlinks";
};

}  // namespace kelda
