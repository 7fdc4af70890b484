/*
 * Initializes, clears and copies VARIANT values of a fixed set of supported types. Clear releases
 * what the variant owns (a byte safe array, a BSTR or an interface reference) and then resets it
 * to VT_EMPTY. Copy clears the destination and gives it its own copy or reference of each owned
 * resource.
 */
#include "com/variant.h"

#include "com/hresult.h"

#include <cstring>

namespace {

bool isKnownType(VARTYPE vt) {
  if (vt & VT_BYREF) return true;  // references are not owned
  // Byte arrays are the only array types accepted, matching what SafeArrayCreate can build.
  if (vt == (VT_ARRAY | VT_UI1) || vt == (VT_ARRAY | VT_I1)) return true;
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

}  // namespace

void VariantInit(VARIANTARG* v) {
  if (!v) return;
  std::memset(v, 0, sizeof(VARIANT));
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* v) {
  if (!v) return E_INVALIDARG;
  if (!isKnownType(v->vt)) return DISP_E_BADVARTYPE;
  if (v->vt & VT_ARRAY) {
    const HRESULT hr = SafeArrayDestroy(v->parray);
    // A locked array makes Clear fail with the variant left unchanged.
    if (FAILED(hr)) return hr;
  } else if (v->vt == VT_BSTR) {
    SysFreeString(v->bstrVal);
  } else if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) {
    if (v->punkVal) v->punkVal->Release();
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source) {
  if (!dest || !source) return E_INVALIDARG;
  // Without this early return, clearing dest would free the data the source still points to.
  if (dest == source) return S_OK;
  // The source type is checked before dest is cleared, so a bad source leaves dest intact.
  if (!isKnownType(source->vt)) return DISP_E_BADVARTYPE;
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  // The bitwise copy is taken first; owned pointers are then replaced by fresh copies or gain a
  // reference.
  VARIANT copy = *source;
  if (source->vt & VT_ARRAY) {
    // Dest has already been cleared, so a failure here leaves it VT_EMPTY.
    if (FAILED(SafeArrayCopy(source->parray, &copy.parray))) return E_OUTOFMEMORY;
  } else if (source->vt == VT_BSTR && source->bstrVal) {
    // Copying by byte length keeps embedded nulls and odd byte lengths.
    copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source->bstrVal),
                                         SysStringByteLen(source->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
    source->punkVal->AddRef();
  }
  *dest = copy;
  return S_OK;
}
