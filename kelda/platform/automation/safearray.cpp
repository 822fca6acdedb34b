// Arrays of VARIANTs for hosts that take a block of values in one call (a sheet's cells as
// Range.Value gives them): one or two dimensions, the elements after the header in one
// allocation, OLE Automation's layout (see com.h).
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "kelda/platform/automation/com.h"

namespace {

// The elements of an array: the product of its dimensions' counts (checked when made).
size_t elementCount(const SAFEARRAY* psa) {
  size_t n = 1;
  for (uint16_t d = 0; d < psa->cDims; ++d) n *= psa->rgsabound[d].cElements;
  return n;
}

VARIANT* elements(const SAFEARRAY* psa) {
  return static_cast<VARIANT*>(psa->pvData);
}

// Where the element at `indices` (left-most dimension first) is, or false outside the bounds.
bool offsetOf(const SAFEARRAY* psa, const int32_t* indices, size_t& at) {
  at = 0;
  // The left-most index varies fastest. In a 3 by 2 array with lower bounds of 1, the indices {2,
  // 2} give 1 * 1 + 1 * 3 = 4.
  size_t stride = 1;
  for (uint16_t d = 0; d < psa->cDims; ++d) {
    // rgsabound holds the right-most dimension first.
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - 1 - d];
    const int64_t i = int64_t(indices[d]) - b.lLbound;
    // A dimension with no elements rejects every index, so the null pvData of an empty array is
    // never read through.
    if (i < 0 || i >= int64_t(b.cElements)) return false;
    at += size_t(i) * stride;
    stride *= b.cElements;
  }
  return true;
}

// The limit of two dimensions also protects the fixed bounds[2] in SafeArrayCopy.
bool isVariantArray(const SAFEARRAY* psa) {
  return psa && (psa->fFeatures & FADF_VARIANT) && psa->cDims >= 1 && psa->cDims <= 2;
}

}  // namespace

extern "C" SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t cDims, const SAFEARRAYBOUND* rgsabound) {
  if (vt != VT_VARIANT || cDims < 1 || cDims > 2 || !rgsabound) return nullptr;
  size_t n = 1;
  for (uint32_t d = 0; d < cDims; ++d) {
    const size_t count = rgsabound[d].cElements;
    // Dividing tests the byte size before multiplying, so the product cannot wrap. A count of 0
    // skips the division and makes an empty array.
    if (count && n > std::numeric_limits<size_t>::max() / sizeof(VARIANT) / count) return nullptr;
    n *= count;
  }
  auto* psa = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
  if (!psa) return nullptr;
  // calloc's zeros are VT_EMPTY elements.
  psa->pvData = n ? std::calloc(n, sizeof(VARIANT)) : nullptr;
  // A null pvData is a failure only when there are elements to hold.
  if (n && !psa->pvData) {
    std::free(psa);
    return nullptr;
  }
  psa->cDims = uint16_t(cDims);
  psa->fFeatures = FADF_VARIANT | FADF_HAVEVARTYPE;
  psa->cbElements = sizeof(VARIANT);
  // The caller lists the left-most dimension first and the header stores it last: {rows, columns}
  // becomes {columns, rows}.
  for (uint32_t d = 0; d < cDims; ++d) psa->rgsabound[cDims - 1 - d] = rgsabound[d];
  return psa;
}

extern "C" HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  if (!isVariantArray(psa)) return E_INVALIDARG;
  // A pointer given out by SafeArrayAccessData may still be in use while the lock count is not
  // zero.
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  VARIANT* v = elements(psa);
  // An element may own a string, an object or another array, so it is cleared before the block is
  // freed.
  for (size_t i = 0, n = v ? elementCount(psa) : 0; i < n; ++i) VariantClear(&v[i]);
  std::free(psa->pvData);
  std::free(psa);
  return S_OK;
}

extern "C" HRESULT SafeArrayCopy(const SAFEARRAY* psa, SAFEARRAY** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!psa) return S_OK;
  if (!isVariantArray(psa)) return E_INVALIDARG;
  SAFEARRAYBOUND bounds[2];
  // Put back to left-most first, because SafeArrayCreate reverses the order again; passing the
  // stored bounds would swap the copy's dimensions.
  for (uint16_t d = 0; d < psa->cDims; ++d) bounds[d] = psa->rgsabound[psa->cDims - 1 - d];
  SAFEARRAY* copy = SafeArrayCreate(VT_VARIANT, psa->cDims, bounds);
  if (!copy) return E_OUTOFMEMORY;
  const VARIANT* from = elements(psa);
  VARIANT* to = elements(copy);
  for (size_t i = 0, n = from ? elementCount(psa) : 0; i < n; ++i) {
    if (HRESULT hr = VariantCopy(&to[i], &from[i]); FAILED(hr)) {
      // Elements not reached yet are still VT_EMPTY, so a half-filled copy can be destroyed like a
      // full one.
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *out = copy;
  return S_OK;
}

extern "C" uint32_t SafeArrayGetDim(const SAFEARRAY* psa) {
  return psa ? psa->cDims : 0;
}

extern "C" HRESULT SafeArrayGetLBound(const SAFEARRAY* psa, uint32_t nDim, int32_t* plLbound) {
  if (!psa || !plLbound) return E_INVALIDARG;
  // nDim counts from 1 at the left: of two dimensions, 1 reads rgsabound[1] and 2 reads
  // rgsabound[0].
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
  return S_OK;
}

extern "C" HRESULT SafeArrayGetUBound(const SAFEARRAY* psa, uint32_t nDim, int32_t* plUbound) {
  if (!psa || !plUbound) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
  // A lower bound of 1 with 10 elements gives 10; with none it gives 0, one below the lower bound.
  const int64_t upper = int64_t(b.lLbound) + int64_t(b.cElements) - 1;
  if (upper > std::numeric_limits<int32_t>::max()) return DISP_E_OVERFLOW;
  *plUbound = int32_t(upper);
  return S_OK;
}

extern "C" HRESULT SafeArrayGetElement(const SAFEARRAY* psa, const int32_t* rgIndices, void* pv) {
  if (!isVariantArray(psa) || !rgIndices || !pv) return E_INVALIDARG;
  size_t at;
  if (!offsetOf(psa, rgIndices, at)) return DISP_E_BADINDEX;
  auto* out = static_cast<VARIANT*>(pv);
  // The caller's storage is taken as uninitialized, since VariantCopy would otherwise try to clear
  // whatever it held. A value already there is not released.
  VariantInit(out);
  return VariantCopy(out, &elements(psa)[at]);
}

extern "C" HRESULT SafeArrayPutElement(SAFEARRAY* psa, const int32_t* rgIndices, const void* pv) {
  if (!isVariantArray(psa) || !rgIndices || !pv) return E_INVALIDARG;
  size_t at;
  if (!offsetOf(psa, rgIndices, at)) return DISP_E_BADINDEX;
  // The slot holds a live value, so it is not initialized first; VariantCopy releases the old
  // value.
  return VariantCopy(&elements(psa)[at], static_cast<const VARIANT*>(pv));
}

extern "C" HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!psa || !ppvData) return E_INVALIDARG;
  // Each successful call needs a matching SafeArrayUnaccessData, or SafeArrayDestroy keeps
  // refusing the array.
  ++psa->cLocks;
  *ppvData = psa->pvData;
  return S_OK;
}

extern "C" HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // Refuses a call without a matching access, which would take the lock count below zero.
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}
