/*
 * Answers a host's safety queries on behalf of an outer object. No options are stored: the answer
 * follows from the interface id alone, and setting options only checks that the request equals
 * what is reported as enabled. Identity and reference counting go to the outer object, so a host
 * sees this as one more interface of it.
 */
#include "kelda/platform/automation/object_safety.h"

#include "kelda/platform/automation/object.h"

namespace kelda::automation {
namespace {

// IPersistPropertyBag, IPersistStream, IPersistStreamInit, IPersistStorage, IPersistMemory.
const IID kPersistenceIids[] = {
    {0x37D84F60, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}},
    {0x00000109, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}},
    {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}},
    {0x0000010A, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}},
    {0xBD1AE5E0, 0xA6AE, 0x11CE, {0xBD, 0x37, 0x50, 0x42, 0x00, 0xC1, 0x00, 0x00}},
};

bool isPersistence(const IID& iid) {
  for (const IID& p : kPersistenceIids)
    if (p == iid) return true;
  return false;
}

}  // namespace

HRESULT ObjectSafety::QueryInterface(const IID& iid, void** out) {
  return outer_.QueryInterface(iid, out);
}
ULONG ObjectSafety::AddRef() {
  return outer_.AddRef();
}
ULONG ObjectSafety::Release() {
  return outer_.Release();
}

HRESULT ObjectSafety::GetInterfaceSafetyOptions(const IID& iid, uint32_t* supported,
                                                uint32_t* enabled) {
  if (!supported || !enabled) return E_POINTER;
  *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
  if (iid == IID_IDispatch) {
    *enabled = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
  } else if (isPersistence(iid)) {
    *enabled = INTERFACESAFE_FOR_UNTRUSTED_DATA;
  } else {
    *supported = 0;
    *enabled = 0;
    return E_NOINTERFACE;
  }
  return S_OK;
}

HRESULT ObjectSafety::SetInterfaceSafetyOptions(const IID& iid, uint32_t mask, uint32_t options) {
  // Comes before the interface checks, so a request for nothing succeeds even for an interface
  // that is not known.
  if (mask == 0 && options == 0) return S_OK;
  // Only the exact pair passes: mask 1 with options 1 succeeds, while 1 with 0, or 3 with 3, gives
  // E_FAIL.
  if (iid == IID_IDispatch)
    return mask == INTERFACESAFE_FOR_UNTRUSTED_CALLER && options == mask ? S_OK : E_FAIL;
  if (isPersistence(iid))
    return mask == INTERFACESAFE_FOR_UNTRUSTED_DATA && options == mask ? S_OK : E_FAIL;
  return E_NOINTERFACE;
}

}  // namespace kelda::automation
