#pragma once
// A part of an automation object (a collection, a settings object) that is made when it is
// first used for a change, so that an object whose parts stay empty costs a pointer for
// each. Reading a part not made yet sees one shared empty part, which nothing changes.
#include <memory>

#include "kelda/platform/automation/object.h"

namespace kelda {

template <class Part>
class LazyPart {
 public:
  // The part, made now if it was not, sharing the reference count of `owner`.
  Part& get(automation::Object* owner) {
    if (!part_) part_ = std::make_unique<Part>(owner);
    return *part_;
  }
  const Part& get() const { return part_ ? *part_ : empty(); }

 private:
  static const Part& empty() {
    static const Part none(nullptr);
    return none;
  }
  std::unique_ptr<Part> part_;
};

}  // namespace kelda
