/*
 * Implements a one-dimensional SAFEARRAY holding one-byte elements (VT_UI1 or VT_I1), with both
 * the header and the data block taken from CoTaskMemAlloc. Create stores the element type in
 * fFeatures and zero-fills the data. Elements are read and written by index relative to the lower
 * bound through indexOf, or reached by raw pointer between AccessData and UnaccessData. Each
 * access raises the lock count, and Destroy refuses while that count is nonzero. Copy rebuilds an
 * array with the same type and bounds and copies its bytes.
 */
#include "com/safearray.h"

#include "com/hresult.h"
#include "com/taskmem.h"
#include "com/variant.h"

#include <cstring>

namespace {

// fFeatures bits we use: the element type is kept in the high byte.
constexpr USHORT kHaveVartype = 0x0080;

bool isByteType(VARTYPE vt) { return vt == VT_UI1 || vt == VT_I1; }

// Maps the first index to a byte offset; only dimension one is read. The subtraction is done in
// long long so extreme bounds cannot overflow: with lLbound 5 and 3 elements, index 7 gives offset
// 2 and index 8 is rejected.
bool indexOf(SAFEARRAY* array, const LONG* indices, size_t* offset) {
  if (!indices) return false;
  const LONG first = array->rgsabound[0].lLbound;
  const long long rel = static_cast<long long>(indices[0]) - first;
  if (rel < 0 || rel >= static_cast<long long>(array->rgsabound[0].cElements)) return false;
  *offset = static_cast<size_t>(rel) * array->cbElements;
  return true;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* bounds) {
  // Only byte types are accepted, so cbElements is always 1 and byte counts equal element counts.
  if (!isByteType(vt) || cDims != 1 || !bounds) return nullptr;
  auto* array = static_cast<SAFEARRAY*>(CoTaskMemAlloc(sizeof(SAFEARRAY)));
  if (!array) return nullptr;
  array->cDims = 1;
  array->fFeatures = static_cast<USHORT>(kHaveVartype | (vt << 8));
  array->cbElements = 1;
  array->cLocks = 0;
  array->rgsabound[0] = bounds[0];
  // CoTaskMemAlloc turns a zero request into one byte, so an empty array still gets a non-null
  // data block.
  array->pvData = CoTaskMemAlloc(bounds[0].cElements);
  if (!array->pvData) {
    // The header is freed when the data allocation fails, so a null return leaves nothing
    // allocated.
    CoTaskMemFree(array);
    return nullptr;
  }
  std::memset(array->pvData, 0, bounds[0].cElements);
  return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  SAFEARRAYBOUND bound{elements, lowerBound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  // Any outstanding lock or access makes Destroy fail and leaves the array intact.
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  CoTaskMemFree(array->pvData);
  CoTaskMemFree(array);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  ++array->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  // An unlock without a matching lock is refused rather than wrapping the count.
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  // Access counts as a lock, so each AccessData must be paired with UnaccessData before Destroy
  // can succeed.
  SafeArrayLock(array);
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array ? array->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dim != 1) return DISP_E_BADINDEX;
  *bound = array->rgsabound[0].lLbound;
  return S_OK;
}

// The upper bound is lLbound + cElements - 1, summed in long long before narrowing: lLbound 5 with
// 3 elements gives 7, and an empty array gives 4.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dim != 1) return DISP_E_BADINDEX;
  *bound = static_cast<LONG>(static_cast<long long>(array->rgsabound[0].lLbound) +
                             array->rgsabound[0].cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
  if (!array || !value) return E_INVALIDARG;
  size_t offset = 0;
  if (!indexOf(array, indices, &offset)) return DISP_E_BADINDEX;
  std::memcpy(value, static_cast<BYTE*>(array->pvData) + offset, array->cbElements);
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
  if (!array || !value) return E_INVALIDARG;
  size_t offset = 0;
  if (!indexOf(array, indices, &offset)) return DISP_E_BADINDEX;
  std::memcpy(static_cast<BYTE*>(array->pvData) + offset, value, array->cbElements);
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
  if (!array || !vt) return E_INVALIDARG;
  // An array without the flag has no recorded element type.
  if (!(array->fFeatures & kHaveVartype)) return E_INVALIDARG;
  *vt = static_cast<VARTYPE>(array->fFeatures >> 8);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
  if (!copy) return E_INVALIDARG;
  *copy = nullptr;
  if (!array) return S_OK;
  // VT_UI1 stays in place when the source has no recorded type.
  VARTYPE vt = VT_UI1;
  SafeArrayGetVartype(array, &vt);
  // Passing the source bounds keeps the same lower bound and element count in the copy.
  SAFEARRAY* fresh = SafeArrayCreate(vt, 1, array->rgsabound);
  if (!fresh) return E_OUTOFMEMORY;
  std::memcpy(fresh->pvData, array->pvData, array->rgsabound[0].cElements);
  *copy = fresh;
  return S_OK;
}
