// The C entry points of libkelda.so: class objects, registration and the
// ProgID lookup that hosts use in place of the operating system's.
#include "kelda/control/classes.h"
#include "kelda/ids.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/object.h"

using kelda::automation::operator==;

extern "C" HRESULT DllGetClassObject(const CLSID* rclsid, const IID* riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!rclsid || !riid) return E_INVALIDARG;
  kelda::ensureClassesRegistered();
  size_t count;
  const auto* classes = kelda::creatableClasses(count);
  for (size_t i = 0; i < count; ++i)
    if (classes[i].clsid == *rclsid)
      return kelda::automation::classFactory(classes[i])->QueryInterface(*riid, ppv);
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT DllCanUnloadNow(void) {
  return kelda::automation::Object::liveObjects() == 0 && kelda::automation::serverLocks() == 0
             ? S_OK
             : S_FALSE;
}

extern "C" HRESULT DllRegisterServer(void) {
  size_t count;
  const auto* classes = kelda::creatableClasses(count);
  kelda::automation::registerClasses(classes, count);
  return S_OK;
}

extern "C" HRESULT DllUnregisterServer(void) {
  kelda::ensureClassesRegistered();  // so that a later first use does not register again
  size_t count;
  const auto* classes = kelda::creatableClasses(count);
  kelda::automation::unregisterClasses(classes, count);
  return S_OK;
}

extern "C" HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  kelda::ensureClassesRegistered();
  std::u16string_view name(progId);
  if (kelda::automation::lookupProgId(name, *clsid)) return S_OK;
  // A CLSID in its text form is accepted as well.
  if (!name.empty() && name.front() == u'{' && kelda::automation::parseGuid(name, *clsid))
    return S_OK;
  return CO_E_CLASSSTRING;
}
