#pragma once
// The object-safety answer of the control and of the classes a host can create:
// supported: safe for untrusted callers and data (3); enabled: callers (1) for the
// dispatch interface, data (2) for the persistence interfaces; any other interface
// is not known. Setting succeeds for 0/0, for 1/1 on the dispatch interface and for
// 2/2 on a persistence interface.
#include "kelda/platform/automation/com.h"

namespace kelda::automation {

class Object;

class ObjectSafety final : public IObjectSafety {
 public:
  explicit ObjectSafety(Object& outer) : outer_(outer) {}
  ObjectSafety(const ObjectSafety&) = delete;
  ObjectSafety& operator=(const ObjectSafety&) = delete;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetInterfaceSafetyOptions(const IID& iid, uint32_t* supported,
                                    uint32_t* enabled) override;
  HRESULT SetInterfaceSafetyOptions(const IID& iid, uint32_t mask, uint32_t options) override;

 private:
  Object& outer_;
};

}  // namespace kelda::automation

#include "kelda/platform/automation/object.h"

namespace kelda::automation {

// Base of the classes a host can create: an object that answers the safety question.
class SafeObject : public Object {
 protected:
  SafeObject() = default;
  IUnknown* findInterface(const IID& iid) override {
    return iid == IID_IObjectSafety ? static_cast<IObjectSafety*>(&safety_) : nullptr;
  }

 private:
  ObjectSafety safety_{*this};
};

}  // namespace kelda::automation
