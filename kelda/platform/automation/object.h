#pragma once
// The base of every automation object: reference counting, QueryInterface and
// IDispatch served from the class's dispatch table.
//
// An object is either free-standing (its count starts at zero; kelda::make gives the
// first reference and the last Release deletes it) or embedded in an owner (a table
// of the workbook or of a worksheet): an embedded object passes AddRef and Release to
// its owner, so a host that holds the sub-object keeps the owner alive.
#include <atomic>
#include <cstdint>

#include "kelda/platform/automation/com.h"
#include "kelda/platform/automation/ref.h"

namespace kelda::automation {

class DispatchTable;

class Object : public IDispatch {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Final: ownObject() recognises our objects by this function's vtable entry.
  HRESULT QueryInterface(const IID& iid, void** out) final;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetTypeInfoCount(uint32_t* count) override;
  HRESULT GetTypeInfo(uint32_t index, LCID lcid, ITypeInfo** out) override;
  HRESULT GetIDsOfNames(const IID& iid, OLECHAR** names, uint32_t count, LCID lcid,
                        DISPID* ids) override;
  HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, uint16_t flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excep, uint32_t* argErr) override;

  // The members this object answers to.
  virtual const DispatchTable& dispatchTable() const = 0;

  // The object that owns this one, or null for a free-standing object.
  Object* owner() const { return owner_; }

  // The number of free-standing objects alive in the process.
  static long liveObjects();

 protected:
  Object();                        // free-standing
  explicit Object(Object* owner);  // embedded in owner
  virtual ~Object();

  // Further interfaces a class answers to (IObjectSafety, ...): returns the
  // interface pointer or null. The caller adds the reference.
  virtual IUnknown* findInterface(const IID& iid);

 private:
  std::atomic<ULONG> refs_{0};
  Object* owner_ = nullptr;
};

// The Object behind an interface pointer when it is the IDispatch (or IUnknown) of one
// of ours, else null. Told by the pointer itself, never by asking the object: a host
// object whose QueryInterface says yes to everything is not taken for one of ours.
Object* ownObject(IUnknown* unknown);

// The object behind a dispatch pointer when it is one of ours and of class T, else null.
template <class T>
T* objectAs(IUnknown* unknown) {
  return dynamic_cast<T*>(ownObject(unknown));
}

bool operator==(const GUID& a, const GUID& b);

}  // namespace kelda::automation
