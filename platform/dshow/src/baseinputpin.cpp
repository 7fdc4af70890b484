/*
 * Serves the input side of the sample transport: allocator negotiation, streaming checks, reading
 * sample properties and flushing. GetAllocator makes a CMemAllocator on the first call, and
 * NotifyAllocator replaces it with the one the upstream pin chose. BreakConnect drops that
 * allocator and Inactive only decommits it. Receive here only checks the state and any type
 * change. It returns S_OK for a sample that may be processed, so an override can call it first and
 * go on only on S_OK.
 */
#include "dshow/baseinputpin.h"

#include "dshow/memallocator.h"

#include <new>

CBaseInputPin::CBaseInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock,
                             HRESULT* phr, LPCWSTR pinName)
  : CBasePin(objectName, filter, lock, phr, pinName, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
  if (m_pAllocator) m_pAllocator->Release();
  DeleteMediaType(m_pReceivedType);
}

STDMETHODIMP CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMemInputPin) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** ppAllocator) {
  if (!ppAllocator) return E_POINTER;
  *ppAllocator = nullptr;
  CAutoLock locker(m_pLock);
  // One allocator per pin, made when first asked for; the caller always gets its own reference.
  if (!m_pAllocator) {
    HRESULT hr = S_OK;
    auto* allocator = new (std::nothrow) CMemAllocator("input pin allocator", nullptr, &hr);
    if (!allocator) return E_OUTOFMEMORY;
    // The pin's hold uses the non-delegating count of an allocator with no outer object; a failed
    // construction drops it again.
    allocator->NonDelegatingAddRef();
    if (FAILED(hr)) {
      allocator->NonDelegatingRelease();
      return hr;
    }
    m_pAllocator = allocator;
  }
  *ppAllocator = m_pAllocator;
  m_pAllocator->AddRef();
  return S_OK;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) {
  if (!pAllocator) return E_POINTER;
  CAutoLock locker(m_pLock);
  // m_bReadOnly below records whether upstream's buffers must not be written.
  pAllocator->AddRef();  // before the release: it may be the same allocator
  if (m_pAllocator) m_pAllocator->Release();
  m_pAllocator = pAllocator;
  m_bReadOnly = bReadOnly != FALSE;
  return S_OK;
}

// E_NOTIMPL means no requirements; CBaseOutputPin::DecideAllocator then uses all-zero properties.
STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

HRESULT CBaseInputPin::CheckStreaming() {
  // Order matters: not connected, then stopped, then flushing, which gives S_FALSE so the sample
  // is refused without an error, then an earlier type error.
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  if (IsStopped()) return VFW_E_WRONG_STATE;
  if (m_bFlushing) return S_FALSE;
  if (m_bRunTimeError) return VFW_E_RUNTIME_ERROR;
  return S_OK;
}

void CBaseInputPin::ReadSampleProps(IMediaSample* pSample) {
  // The type kept from the previous sample is freed first.
  DeleteMediaType(m_pReceivedType);
  m_pReceivedType = nullptr;
  IMediaSample2* sample2 = nullptr;
  // IMediaSample2 fills m_SampleProps in one call; when it is missing or fails, the properties are
  // built from the IMediaSample getters below.
  if (SUCCEEDED(pSample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&sample2)))) {
    const HRESULT hr =
        sample2->GetProperties(sizeof(m_SampleProps), reinterpret_cast<BYTE*>(&m_SampleProps));
    sample2->Release();
    if (SUCCEEDED(hr)) return;
  }
  AM_SAMPLE2_PROPERTIES props{};
  props.cbData = sizeof(props);
  props.dwStreamId = AM_STREAM_MEDIA;
  if (pSample->IsSyncPoint() == S_OK) props.dwSampleFlags |= AM_SAMPLE_SPLICEPOINT;
  if (pSample->IsPreroll() == S_OK) props.dwSampleFlags |= AM_SAMPLE_PREROLL;
  if (pSample->IsDiscontinuity() == S_OK) props.dwSampleFlags |= AM_SAMPLE_DATADISCONTINUITY;
  const HRESULT timeResult = pSample->GetTime(&props.tStart, &props.tStop);
  // S_OK means both times are set and marks the stop as valid; any other success marks only the
  // start as valid.
  if (SUCCEEDED(timeResult)) {
    props.dwSampleFlags |= AM_SAMPLE_TIMEVALID;
    if (timeResult == S_OK) props.dwSampleFlags |= AM_SAMPLE_STOPVALID;
  }
  // m_pReceivedType is owned by the pin and freed on the next sample or in the destructor.
  if (pSample->GetMediaType(&m_pReceivedType) == S_OK && m_pReceivedType) {
    props.dwSampleFlags |= AM_SAMPLE_TYPECHANGED;
    props.pMediaType = m_pReceivedType;
  }
  pSample->GetPointer(&props.pbBuffer);
  props.cbBuffer = pSample->GetSize();
  props.lActual = pSample->GetActualDataLength();
  m_SampleProps = props;
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* pSample) {
  if (!pSample) return E_POINTER;
  const HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  ReadSampleProps(pSample);
  // A refused type change sets m_bRunTimeError, so later samples fail with VFW_E_RUNTIME_ERROR
  // until EndFlush or Inactive. It also signals end of stream and posts EC_ERRORABORT.
  if ((m_SampleProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) && m_SampleProps.pMediaType) {
    const CMediaType changed(*m_SampleProps.pMediaType);
    if (CheckMediaType(&changed) != S_OK) {
      m_bRunTimeError = true;
      EndOfStream();
      m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
      return VFW_E_INVALIDMEDIATYPE;
    }
  }
  return S_OK;
}

STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** pSamples, long nSamples,
                                            long* nSamplesProcessed) {
  if (!pSamples || !nSamplesProcessed) return E_POINTER;
  *nSamplesProcessed = 0;
  HRESULT hr = S_OK;
  // Stops at the first result other than S_OK; the count is the number of samples accepted. For
  // three samples with S_FALSE on the second, the count is 1 and the result S_FALSE. A count of
  // zero or less gives S_OK with 0.
  while (*nSamplesProcessed < nSamples) {
    hr = Receive(pSamples[*nSamplesProcessed]);
    if (hr != S_OK) break;
    ++*nSamplesProcessed;
  }
  return hr;
}

STDMETHODIMP CBaseInputPin::ReceiveCanBlock() { return S_OK; }

STDMETHODIMP CBaseInputPin::BeginFlush() {
  CAutoLock locker(m_pLock);
  m_bFlushing = true;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush() {
  CAutoLock locker(m_pLock);
  m_bFlushing = false;
  // Ending a flush also clears a type error from Receive.
  m_bRunTimeError = false;
  return S_OK;
}

HRESULT CBaseInputPin::BreakConnect() {
  // The allocator is decommitted and dropped, so the next connection negotiates again.
  if (m_pAllocator) {
    m_pAllocator->Decommit();
    m_pAllocator->Release();
    m_pAllocator = nullptr;
  }
  m_bReadOnly = false;
  return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
  m_bRunTimeError = false;
  m_bFlushing = false;
  // Decommits but keeps the allocator for the next Active.
  if (m_pAllocator) m_pAllocator->Decommit();
  return S_OK;
}
