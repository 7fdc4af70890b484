/*
 * Implements connection and the common IPin calls. Connect agrees a media type, and each candidate
 * type goes through AttemptConnection. That runs CheckConnect, CheckMediaType and SetMediaType,
 * then the peer's ReceiveConnection, then CompleteConnect; ReceiveConnection runs the same steps
 * on the receiving side. Every failure ends in BreakConnect or DisconnectInternal, so no half-made
 * connection stays. The pin's reference count is its filter's, and m_Connected and m_mt change
 * under the lock the filter hands in.
 */
#include "dshow/basepin.h"

#include "dshow/enumerators.h"

#include <com/taskmem.h>
#include <win32/wstring.h>

#include "names_p.h"

#include <cstring>
#include <new>

// No outer object; counting goes to the filter through the methods below.
CBasePin::CBasePin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                   LPCWSTR pinName, PIN_DIRECTION dir)
  : CUnknown(objectName, nullptr, phr),
    m_pFilter(filter),
    m_pLock(lock),
    m_dir(dir),
    m_name(win32::toQString(pinName)) {}

CBasePin::~CBasePin() {
  if (m_Connected) m_Connected->Release();
}

STDMETHODIMP CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IPin) return GetInterface(static_cast<IPin*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// AddRef and Release act on the filter's count.
STDMETHODIMP_(ULONG) CBasePin::NonDelegatingAddRef() { return m_pFilter->AddRef(); }

STDMETHODIMP_(ULONG) CBasePin::NonDelegatingRelease() { return m_pFilter->Release(); }

STDMETHODIMP CBasePin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) {
  if (!pReceivePin) return E_POINTER;
  CAutoLock locker(m_pLock);
  if (m_Connected) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  PIN_DIRECTION other;
  // A failed QueryDirection is not refused here; CheckConnect refuses it later.
  if (SUCCEEDED(pReceivePin->QueryDirection(&other)) && other == m_dir)
    return VFW_E_INVALID_DIRECTION;
  if (!pmt) return AgreeMediaType(pReceivePin, nullptr);
  const CMediaType wanted(*pmt);
  return AgreeMediaType(pReceivePin, &wanted);
}

HRESULT CBasePin::AgreeMediaType(IPin* pReceivePin, const CMediaType* pmt) {
  // A fully specified type is tried once, without enumeration.
  if (pmt && !pmt->IsPartiallySpecified()) return AttemptConnection(pReceivePin, pmt);
  for (int pass = 0; pass < 2; ++pass) {
    // Pass 0 uses this pin's types when m_bTryMyTypesFirst is true and the peer's when false; pass
    // 1 uses the other list. For true: pass 0 gives true == true, so mine; pass 1 gives false ==
    // true, so theirs.
    const bool mine = (pass == 0) == m_bTryMyTypesFirst;
    IEnumMediaTypes* types = nullptr;
    const HRESULT hr = mine ? EnumMediaTypes(&types) : pReceivePin->EnumMediaTypes(&types);
    // A failed enumerator skips to the other pass.
    if (FAILED(hr) || !types) continue;
    const HRESULT tried = TryMediaTypes(pReceivePin, pmt, types);
    types->Release();
    if (SUCCEEDED(tried)) return S_OK;
  }
  return VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT CBasePin::TryMediaTypes(IPin* pReceivePin, const CMediaType* pmt, IEnumMediaTypes* pEnum) {
  pEnum->Reset();
  for (;;) {
    AM_MEDIA_TYPE* offered = nullptr;
    ULONG fetched = 0;
    if (pEnum->Next(1, &offered, &fetched) != S_OK || fetched != 1) break;
    const CMediaType candidate(*offered);
    DeleteMediaType(offered);
    // A partial type keeps only the candidates that match it.
    if (pmt && !candidate.MatchesPartial(pmt)) continue;
    if (SUCCEEDED(AttemptConnection(pReceivePin, &candidate))) return S_OK;
  }
  return VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT CBasePin::AttemptConnection(IPin* pReceivePin, const CMediaType* pmt) {
  HRESULT hr = CheckConnect(pReceivePin);
  if (FAILED(hr)) {
    // BreakConnect runs even when the check fails, undoing partial work such as an output pin's
    // IMemInputPin query.
    BreakConnect();
    return hr;
  }
  hr = CheckMediaType(pmt);
  if (hr != S_OK) {
    BreakConnect();
    // S_FALSE from CheckMediaType becomes VFW_E_TYPE_NOT_ACCEPTED.
    return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The peer is set before SetMediaType and CompleteConnect, so overrides can use it.
  m_Connected = pReceivePin;
  m_Connected->AddRef();
  hr = SetMediaType(pmt);
  if (SUCCEEDED(hr)) {
    hr = pReceivePin->ReceiveConnection(this, pmt);
    if (SUCCEEDED(hr)) {
      hr = CompleteConnect(pReceivePin);
      if (SUCCEEDED(hr)) return S_OK;
      // The peer has already accepted, so it is disconnected too.
      pReceivePin->Disconnect();
    }
  }
  DisconnectInternal();
  return hr;
}

void CBasePin::DisconnectInternal() {
  BreakConnect();
  if (m_Connected) {
    m_Connected->Release();
    m_Connected = nullptr;
  }
  FreeMediaType(m_mt);
  m_mt.InitMediaType();
}

STDMETHODIMP CBasePin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
  // Unlike Connect, the receiving side needs a type.
  if (!pConnector || !pmt) return E_POINTER;
  CAutoLock locker(m_pLock);
  if (m_Connected) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  HRESULT hr = CheckConnect(pConnector);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  const CMediaType offered(*pmt);
  hr = CheckMediaType(&offered);
  if (hr != S_OK) {
    BreakConnect();
    return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
  }
  m_Connected = pConnector;
  m_Connected->AddRef();
  hr = SetMediaType(&offered);
  if (SUCCEEDED(hr)) hr = CompleteConnect(pConnector);
  if (SUCCEEDED(hr)) return S_OK;
  DisconnectInternal();
  return hr;
}

STDMETHODIMP CBasePin::Disconnect() {
  CAutoLock locker(m_pLock);
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  // S_FALSE when there is no connection; a connected pin must be stopped first.
  if (!m_Connected) return S_FALSE;
  DisconnectInternal();
  return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** pPin) {
  if (!pPin) return E_POINTER;
  CAutoLock locker(m_pLock);
  *pPin = m_Connected;
  // *pPin is null when not connected.
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  m_Connected->AddRef();
  return S_OK;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  CAutoLock locker(m_pLock);
  if (!m_Connected) {
    // A zeroed type is returned when not connected.
    std::memset(pmt, 0, sizeof(*pmt));
    return VFW_E_NOT_CONNECTED;
  }
  return CopyMediaType(pmt, &m_mt);
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* pInfo) {
  if (!pInfo) return E_POINTER;
  pInfo->pFilter = m_pFilter;
  // The caller receives a counted filter pointer.
  m_pFilter->AddRef();
  pInfo->dir = m_dir;
  dshow::detail::copyName(pInfo->achName, MAX_PIN_NAME, m_name);
  return S_OK;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* pPinDir) {
  if (!pPinDir) return E_POINTER;
  *pPinDir = m_dir;
  return S_OK;
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* Id) {
  if (!Id) return E_POINTER;
  // The count includes the terminator, so the name "In" takes 3 WCHARs; the caller frees them with
  // CoTaskMemFree.
  const size_t units = static_cast<size_t>(m_name.size()) + 1;
  *Id = static_cast<LPWSTR>(CoTaskMemAlloc(units * sizeof(WCHAR)));
  if (!*Id) return E_OUTOFMEMORY;
  win32::wcopy(*Id, units, m_name);
  return S_OK;
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  const CMediaType offered(*pmt);
  // Any result other than S_OK, errors included, becomes S_FALSE.
  return CheckMediaType(&offered) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = new (std::nothrow) CEnumMediaTypes(this);
  return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

STDMETHODIMP CBasePin::EndOfStream() { return S_OK; }

STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  // Only stores the segment; nothing is passed on from here.
  m_tStart = tStart;
  m_tStop = tStop;
  m_dRate = dRate;
  return S_OK;
}

HRESULT CBasePin::GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }

HRESULT CBasePin::SetMediaType(const CMediaType* pmt) {
  if (!pmt) return E_POINTER;
  return m_mt.Set(*pmt);
}

HRESULT CBasePin::CheckConnect(IPin* pPin) {
  PIN_DIRECTION other;
  const HRESULT hr = pPin->QueryDirection(&other);
  if (FAILED(hr)) return hr;
  // The default check only refuses a peer of the same direction.
  return other == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::BreakConnect() { return S_OK; }
HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }
HRESULT CBasePin::Active() { return S_OK; }

HRESULT CBasePin::Inactive() {
  m_bRunTimeError = false;
  return S_OK;
}

HRESULT CBasePin::Run(REFERENCE_TIME) { return S_OK; }
