/*
 * Implements the enumerators that filters hand out for their pins and that pins hand out for their
 * media types. Each enumerator holds a reference to its owner, a cursor position and the owner's
 * version number, captured at creation or at Reset. Next, Skip and Clone compare that captured
 * version with the owner's current one and return VFW_E_ENUM_OUT_OF_SYNC once the owner's list has
 * changed, until Reset resynchronises. Clones copy the position and version from their source, so
 * both continue from the same point independently. Reference counting is self-contained, and each
 * object deletes itself when its count reaches zero.
 */
#include "dshow/enumerators.h"

#include "dshow/basefilter.h"
#include "dshow/basepin.h"

#include <com/cunknown.h>

#include <new>

// A clone starts where copyFrom stands and keeps its captured version, so it goes out of sync
// exactly when the original does; a fresh enumerator starts at zero with the filter's current
// version.
CEnumPins::CEnumPins(CBaseFilter* filter, CEnumPins* copyFrom)
  : m_pFilter(filter),
    m_position(copyFrom ? copyFrom->m_position : 0),
    m_version(copyFrom ? copyFrom->m_version : filter->GetPinVersion()) {
  // This reference keeps GetPin, GetPinCount and GetPinVersion callable for the enumerator's whole
  // life; the destructor drops it.
  m_pFilter->AddRef();
}

CEnumPins::~CEnumPins() { m_pFilter->Release(); }

STDMETHODIMP CEnumPins::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEnumPins)
    return GetInterface(static_cast<IEnumPins*>(this), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEnumPins::AddRef() { return static_cast<ULONG>(++m_cRef); }

STDMETHODIMP_(ULONG) CEnumPins::Release() {
  const LONG count = --m_cRef;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

STDMETHODIMP CEnumPins::Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) {
  if (!ppPins) return E_POINTER;
  // pcFetched may be null only when exactly one pin is requested.
  if (cPins != 1 && !pcFetched) return E_INVALIDARG;
  if (pcFetched) *pcFetched = 0;
  if (m_version != m_pFilter->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG fetched = 0;
  while (fetched < cPins && m_position < m_pFilter->GetPinCount()) {
    CBasePin* pin = m_pFilter->GetPin(m_position++);
    // A null slot still advances the position. With slots [A, null, B] and a request for 3, the
    // caller gets A and B, *pcFetched is 2 and the result is S_FALSE.
    if (!pin) continue;
    pin->AddRef();
    ppPins[fetched++] = pin;
  }
  if (pcFetched) *pcFetched = fetched;
  return fetched == cPins ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumPins::Skip(ULONG cPins) {
  if (m_version != m_pFilter->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  const int left = m_pFilter->GetPinCount() - m_position;
  // Widening to long long keeps the comparison signed. With 4 pins at position 1 and cPins 5, left
  // is 3, so the position jumps to 4 and S_FALSE is returned.
  if (static_cast<long long>(cPins) > left) {
    m_position = m_pFilter->GetPinCount();
    return S_FALSE;
  }
  m_position += static_cast<int>(cPins);
  return S_OK;
}

STDMETHODIMP CEnumPins::Reset() {
  // Reset is the only way out of VFW_E_ENUM_OUT_OF_SYNC, because it adopts the owner's current
  // version.
  m_version = m_pFilter->GetPinVersion();
  m_position = 0;
  return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** ppEnum) {
  if (!ppEnum) return E_POINTER;
  if (m_version != m_pFilter->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  *ppEnum = new (std::nothrow) CEnumPins(m_pFilter, this);
  return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, CEnumMediaTypes* copyFrom)
  : m_pPin(pin),
    m_position(copyFrom ? copyFrom->m_position : 0),
    m_version(copyFrom ? copyFrom->m_version : pin->GetMediaTypeVersion()) {
  m_pPin->AddRef();
}

CEnumMediaTypes::~CEnumMediaTypes() { m_pPin->Release(); }

STDMETHODIMP CEnumMediaTypes::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEnumMediaTypes)
    return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEnumMediaTypes::AddRef() { return static_cast<ULONG>(++m_cRef); }

STDMETHODIMP_(ULONG) CEnumMediaTypes::Release() {
  const LONG count = --m_cRef;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

STDMETHODIMP CEnumMediaTypes::Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes,
                                   ULONG* pcFetched) {
  if (!ppMediaTypes) return E_POINTER;
  if (cMediaTypes != 1 && !pcFetched) return E_INVALIDARG;
  if (pcFetched) *pcFetched = 0;
  if (m_version != m_pPin->GetMediaTypeVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG fetched = 0;
  // Types are fetched by index until GetMediaType returns anything but S_OK. Each one is
  // deep-copied with CreateMediaType, and the caller owns the copies. If a copy fails, the loop
  // stops after the position has already advanced, so the next call continues past that type.
  while (fetched < cMediaTypes) {
    CMediaType type;
    if (m_pPin->GetMediaType(m_position, &type) != S_OK) break;
    ++m_position;
    AM_MEDIA_TYPE* copy = CreateMediaType(&type);
    if (!copy) break;
    ppMediaTypes[fetched++] = copy;
  }
  if (pcFetched) *pcFetched = fetched;
  return fetched == cMediaTypes ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumMediaTypes::Skip(ULONG cMediaTypes) {
  if (m_version != m_pPin->GetMediaTypeVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  // The pin exposes only indexed lookup, so skipping asks for each type in turn and stops with
  // S_FALSE at the first index that has none.
  for (ULONG i = 0; i < cMediaTypes; ++i) {
    CMediaType type;
    if (m_pPin->GetMediaType(m_position, &type) != S_OK) return S_FALSE;
    ++m_position;
  }
  return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Reset() {
  m_version = m_pPin->GetMediaTypeVersion();
  m_position = 0;
  return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Clone(IEnumMediaTypes** ppEnum) {
  if (!ppEnum) return E_POINTER;
  if (m_version != m_pPin->GetMediaTypeVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  *ppEnum = new (std::nothrow) CEnumMediaTypes(m_pPin, this);
  return *ppEnum ? S_OK : E_OUTOFMEMORY;
}
