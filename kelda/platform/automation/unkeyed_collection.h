#pragma once
// A collection without keys (Hyperlinks, Comments): the keyed-collection behaviour
// where a string index names nothing, and Add(element) takes no key: it returns the
// position of an equal stored element or appends a copy; -1 for another class.
// Derived names its interface with the constants kIid and kInterfaceName.
#include "kelda/platform/automation/keyed_collection.h"

namespace kelda {

template <class Derived, class Element>
class UnkeyedCollection : public KeyedCollection<Derived, Element, false> {
  using Base = KeyedCollection<Derived, Element, false>;

 public:
  int32_t Add(IDispatch* element) {
    Element* arg = automation::objectAs<Element>(element);
    return arg ? this->findOrAppend(*arg) : -1;
  }

  // The common members with this Add in place of the keyed one.
  const automation::DispatchTable& dispatchTable() const override {
    static const automation::DispatchTable table(Derived::kIid, Derived::kInterfaceName,
                                                 Base::commonMembers(),
                                                 {automation::method<&Derived::Add>(2, u"Add")});
    return table;
  }

 protected:
  using Base::Base;
};

}  // namespace kelda
