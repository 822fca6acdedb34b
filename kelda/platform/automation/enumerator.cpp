/*
 * Walks a collection in place for a COM host. The bound is asked of the source on each step, so
 * elements added or removed between calls change what Next and Skip find. References are counted
 * on the owner, so holding the enumerator keeps the collection alive.
 */
#include "kelda/platform/automation/enumerator.h"

#include <new>

#include "kelda/platform/automation/object.h"

namespace kelda::automation {

HRESULT Enumerator::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IEnumVARIANT) {
    *out = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG Enumerator::AddRef() {
  return owner_.AddRef();
}
ULONG Enumerator::Release() {
  return owner_.Release();
}

HRESULT Enumerator::Next(ULONG count, VARIANT* out, ULONG* fetched) {
  if (!fetched && count > 1) return E_INVALIDARG;
  if (count && !out) return E_POINTER;
  // Slots past the last delivered element stay VT_EMPTY when the collection runs short.
  for (ULONG i = 0; i < count; ++i) VariantInit(&out[i]);
  ULONG delivered = 0;
  try {
    while (delivered < count && cursor_ >= 0 && cursor_ < source_.enumCount()) {
      out[delivered] = source_.enumItem(cursor_).detach();
      ++cursor_;
      ++delivered;
    }
  } catch (const std::bad_alloc&) {
    for (ULONG i = 0; i < delivered; ++i) VariantClear(&out[i]);
    if (fetched) *fetched = 0;
    return E_OUTOFMEMORY;
  }
  if (fetched) *fetched = delivered;
  return delivered == count ? S_OK : S_FALSE;
}

HRESULT Enumerator::Skip(ULONG count) {
  int64_t total = source_.enumCount();
  int64_t from = cursor_ < 0 ? 0 : cursor_;
  // Summed in 64 bits so a large count cannot overflow. With 5 elements and the cursor at 3,
  // Skip(2) reaches 5; Skip(3) stops at 5 and returns S_FALSE.
  int64_t target = from + int64_t(count);
  if (target <= total) {
    cursor_ = int32_t(target);
    return S_OK;
  }
  cursor_ = int32_t(from > total ? from : total);
  return S_FALSE;
}

HRESULT Enumerator::Reset() {
  cursor_ = 0;
  return S_OK;
}

HRESULT Enumerator::Clone(IEnumVARIANT** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  try {
    return source_.enumClone(cursor_, out);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace kelda::automation
