/*
 * A DirectShow in-place filter for YUY2 video. CheckInputType keeps the frame size from the format
 * block. Each sample then passes through the effect list with that size, through Transform on the
 * streaming thread or ApplyEffects on a caller's thread. Every read or edit of the list and the
 * size holds m_settingsLock.
 */
#include "TintletFilter.h"

#include <new>

#include "TintletInputPin.h"

// Returns the object even when the constructor reported a failure in phr, so callers have to check
// phr as well as the pointer.
CUnknown* CTintletFilter::CreateInstance(IUnknown* outer, HRESULT* phr) {
  auto* filter = new (std::nothrow) CTintletFilter(outer, phr);
  if (!filter && phr) *phr = E_OUTOFMEMORY;
  return filter;
}

CTintletFilter::CTintletFilter(IUnknown* outer, HRESULT* phr)
  : CTransInPlaceFilter("Tintlet", outer, CLSID_Tintlet, phr, true) {
  m_pInput = new (std::nothrow) CTintletInputPin(this, phr);
  if (!m_pInput) {
    if (phr) *phr = E_OUTOFMEMORY;
    return;
  }
  GetPin(0);  // the base makes the output pin now
}

// Unloads every plug-in under the lock, so a frame still inside Transform finishes before its
// plug-in goes; the list's own destructor then finds it empty.
CTintletFilter::~CTintletFilter() {
  CAutoLock locker(&m_settingsLock);
  m_effects.Clear();
}

STDMETHODIMP CTintletFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IEffectChain) return GetInterface(static_cast<IEffectChain*>(this), ppv);
  return CTransInPlaceFilter::NonDelegatingQueryInterface(riid, ppv);
}

// The length checks keep a short format block from being read: a FORMAT_VideoInfo block shorter
// than VIDEOINFOHEADER leaves header null and gives E_FAIL, and so does a negative biHeight.
HRESULT CTintletFilter::CheckInputType(const CMediaType* mtIn) {
  if (!mtIn) return E_POINTER;
  const GUID& format = *mtIn->FormatType();
  if (format != FORMAT_VideoInfo && format != FORMAT_VideoInfo2) return E_INVALIDARG;
  if (*mtIn->Type() != MEDIATYPE_Video || *mtIn->Subtype() != MEDIASUBTYPE_YUY2) return E_FAIL;
  const BITMAPINFOHEADER* header = nullptr;
  if (format == FORMAT_VideoInfo && mtIn->FormatLength() >= sizeof(VIDEOINFOHEADER))
    header = &reinterpret_cast<const VIDEOINFOHEADER*>(mtIn->Format())->bmiHeader;
  else if (format == FORMAT_VideoInfo2 && mtIn->FormatLength() >= sizeof(VIDEOINFOHEADER2))
    header = &reinterpret_cast<const VIDEOINFOHEADER2*>(mtIn->Format())->bmiHeader;
  if (!header || header->biWidth <= 0 || header->biHeight <= 0) return E_FAIL;
  CAutoLock locker(&m_settingsLock);
  m_frameWidth = header->biWidth;
  m_frameHeight = header->biHeight;
  return S_OK;
}

HRESULT CTintletFilter::Transform(IMediaSample* pSample) {
  if (!pSample) return E_POINTER;
  CAutoLock locker(&m_settingsLock);
  m_effects.Apply(pSample, m_frameWidth, m_frameHeight);
  return S_OK;
}

STDMETHODIMP CTintletFilter::AddEffect(LPCWSTR path, const int* params) {
  CAutoLock locker(&m_settingsLock);
  return m_effects.Add(path, params);
}

STDMETHODIMP CTintletFilter::SetEffectParam(LPCWSTR path, const int* params) {
  CAutoLock locker(&m_settingsLock);
  return m_effects.SetParams(path, params);
}

STDMETHODIMP CTintletFilter::MoveEffect(LPCWSTR path, int index) {
  CAutoLock locker(&m_settingsLock);
  return m_effects.Move(path, index);
}

// Returns the list's result; before any type has been checked the size is still 0 by 0.
STDMETHODIMP CTintletFilter::ApplyEffects(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  CAutoLock locker(&m_settingsLock);
  return m_effects.Apply(sample, m_frameWidth, m_frameHeight);
}
