/*
 * Gives automation objects their COM identity, their lifetime and late-bound calls.
 * QueryInterface, GetIDsOfNames and Invoke all consult the table that the derived class returns
 * from dispatchTable(), and Invoke turns the exceptions it catches into HRESULTs. The constructors
 * record the address of the shared QueryInterface, which ownObject later compares to recognise an
 * object without calling it.
 */
#include "kelda/platform/automation/object.h"

#include <cstring>
#include <new>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/dispatch_table.h"
#include "kelda/platform/automation/error.h"

extern "C" {
// The platform's own interface identifiers.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IEnumVARIANT = {0x00020404, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IObjectSafety = {
    0xCB5BDC81, 0x93C1, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
}

namespace kelda::automation {

namespace {
std::atomic<long> gLiveObjects{0};

// The first entry of an interface's vtable, its QueryInterface, read as every COM
// caller reads it (com.h's C view: the object starts with its vtable pointer).
const void* queryInterfaceEntry(const IUnknown* unknown) {
  const void* const* vtable = nullptr;
  std::memcpy(&vtable, static_cast<const void*>(unknown), sizeof vtable);
  return vtable[0];
}

// The QueryInterface entry of every Object (it is final), noted by the first one made.
std::atomic<const void*> gObjectEntry{nullptr};

// Runs in the constructor, while the vtable pointer is still Object's own. The entry read there
// holds for derived classes too, because QueryInterface is final.
void noteObjectEntry(const Object* object) {
  const void* entry = queryInterfaceEntry(object);
  if (gObjectEntry.load(std::memory_order_relaxed) != entry)
    gObjectEntry.store(entry, std::memory_order_relaxed);
}

void fillException(EXCEPINFO* excep, HRESULT code, const std::string& description) {
  if (!excep) return;
  // Leaves the help fields and the deferred fill-in pointer null. The two strings below pass to
  // the host, which frees them.
  std::memset(excep, 0, sizeof(EXCEPINFO));
  excep->scode = code;
  excep->bstrSource = SysAllocString(u"Kelda");
  auto text = fromUtf8(description);
  excep->bstrDescription = SysAllocStringLen(text.data(), uint32_t(text.size()));
}
}  // namespace

bool operator==(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

Object::Object() {
  ++gLiveObjects;
  noteObjectEntry(this);
}
Object::Object(Object* owner) : owner_(owner) {
  noteObjectEntry(this);
}
Object::~Object() {
  // Embedded objects were not counted when constructed, so they are not subtracted here.
  if (!owner_) --gLiveObjects;
}

long Object::liveObjects() {
  return gLiveObjects.load();
}

IUnknown* Object::findInterface(const IID&) {
  return nullptr;
}

HRESULT Object::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == dispatchTable().iid())
    found = static_cast<IDispatch*>(this);
  else
    found = findInterface(iid);
  if (!found) return E_NOINTERFACE;
  found->AddRef();
  *out = found;
  return S_OK;
}

Object* ownObject(IUnknown* unknown) {
  if (!unknown) return nullptr;
  const void* entry = gObjectEntry.load(std::memory_order_relaxed);
  if (!entry || queryInterfaceEntry(unknown) != entry) return nullptr;
  // Only an Object's IDispatch (its first base) starts with that vtable entry.
  return static_cast<Object*>(static_cast<IDispatch*>(unknown));
}

ULONG Object::AddRef() {
  // The call climbs to the free-standing object at the top; an embedded object's own refs_ stays
  // 0.
  if (owner_) return owner_->AddRef();
  return ++refs_;
}

ULONG Object::Release() {
  if (owner_) return owner_->Release();
  // Kept in a local because refs_ is gone after the delete.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT Object::GetTypeInfoCount(uint32_t* count) {
  if (!count) return E_INVALIDARG;
  *count = 1;
  return S_OK;
}

HRESULT Object::GetTypeInfo(uint32_t index, LCID, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  *out = dispatchTable().typeInfo();
  (*out)->AddRef();
  return S_OK;
}

HRESULT Object::GetIDsOfNames(const IID&, OLECHAR** names, uint32_t count, LCID, DISPID* ids) {
  if (!names || !ids) return E_INVALIDARG;
  if (count == 0) return S_OK;
  HRESULT hr = S_OK;
  ids[0] = dispatchTable().idOf(names[0] ? std::u16string_view(names[0]) : std::u16string_view());
  if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  // Parameter names are not known to the tables.
  for (uint32_t i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    hr = DISP_E_UNKNOWNNAME;
  }
  // A parameter name fails the call as a whole, yet ids[0] still holds the member's id if that
  // name was found.
  return hr;
}

// Lookup, named arguments and argument count are checked in that order before the member runs, and
// result is not touched until they have passed.
HRESULT Object::Invoke(DISPID id, const IID&, LCID, uint16_t flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excep, uint32_t* argErr) {
  static DISPPARAMS noParams{nullptr, nullptr, 0, 0};
  if (!params) params = &noParams;
  const DispatchTable& table = dispatchTable();
  const Member* member = table.find(id, flags);
  bool isPut = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  if (!member) {
    // Separates a property that exists without a setter, reported with a description, from an id
    // the table does not know.
    if (isPut && table.hasId(id)) {
      fillException(excep, CTL_E_SETNOTSUPPORTED, "the property is read only");
      return DISP_E_EXCEPTION;
    }
    return DISP_E_MEMBERNOTFOUND;
  }
  // The only named argument understood is the value of a put.
  if (params->cNamedArgs > (isPut ? 1u : 0u)) return DISP_E_NONAMEDARGS;
  if (params->cNamedArgs && !params->rgdispidNamedArgs) return E_INVALIDARG;
  if (isPut && (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT ||
                params->cArgs < 1))
    return DISP_E_PARAMNOTOPTIONAL;
  if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
  Args args(*params);
  // A putter's params includes the assigned value, while args.size() is compared without it: a
  // stored property has params 1, so declared is 0. A method with 2 params, 1 of them optional,
  // takes 1 or 2 arguments.
  uint32_t declared = isPut ? member->params - 1 : member->params;
  if (args.size() > declared || args.size() < declared - member->optional)
    return DISP_E_BADPARAMCOUNT;
  if (result) VariantInit(result);
  // Takes the member's value when the caller passed no result; each path out of the call clears
  // it.
  VARIANT scratch;
  VariantInit(&scratch);
  try {
    member->call(*this, args, result ? result : &scratch);
    VariantClear(&scratch);
    return S_OK;
  } catch (const ArgumentError& e) {
    // With three arguments to a method, position 0 is rgvarg[2], so argErr becomes 3 - 1 - 0 = 2.
    VariantClear(&scratch);
    // rgvarg is in reverse order; the put value is rgvarg[0].
    if (argErr) *argErr = isPut && e.position == args.size() ? 0 : params->cArgs - 1 - e.position;
    return e.code == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
  } catch (const Error& e) {
    VariantClear(&scratch);
    fillException(excep, e.code(), e.what());
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the one for std::exception, its base class, or running out
    // of memory would be reported as E_FAIL.
    VariantClear(&scratch);
    fillException(excep, E_OUTOFMEMORY, "out of memory");
  } catch (const std::exception& e) {
    VariantClear(&scratch);
    fillException(excep, E_FAIL, e.what());
  }
  // The member may have stored a value before it threw, and a failed call must not hand one back.
  if (result) VariantClear(result);
  return DISP_E_EXCEPTION;
}

}  // namespace kelda::automation
