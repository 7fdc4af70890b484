/*
 * Serves the output side of the sample transport. CheckConnect takes the downstream pin's
 * IMemInputPin, and CompleteConnect then picks an allocator through DecideAllocator. Active
 * commits that allocator and Inactive decommits it. GetDeliveryBuffer takes buffers from it, and
 * Deliver passes samples to the IMemInputPin. Stream events go to the connected IPin through the
 * Deliver methods, while the same events called on this pin answer E_UNEXPECTED.
 */
#include "dshow/baseoutputpin.h"

#include "dshow/memallocator.h"

#include <new>

CBaseOutputPin::CBaseOutputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock,
                               HRESULT* phr, LPCWSTR pinName)
  : CBasePin(objectName, filter, lock, phr, pinName, PINDIR_OUTPUT) {}

CBaseOutputPin::~CBaseOutputPin() {
  if (m_pAllocator) m_pAllocator->Release();
  if (m_pInputPin) m_pInputPin->Release();
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pPin) {
  HRESULT hr = CBasePin::CheckConnect(pPin);
  if (FAILED(hr)) return hr;
  // Releases the IMemInputPin of an earlier attempt before querying the new pin; a pin without
  // IMemInputPin gives VFW_E_NO_TRANSPORT.
  if (m_pInputPin) {
    m_pInputPin->Release();
    m_pInputPin = nullptr;
  }
  hr = pPin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin));
  return FAILED(hr) ? VFW_E_NO_TRANSPORT : S_OK;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*) {
  // An allocator from an earlier connection is released before a new one is chosen.
  if (m_pAllocator) {
    m_pAllocator->Release();
    m_pAllocator = nullptr;
  }
  return DecideAllocator(m_pInputPin, &m_pAllocator);
}

HRESULT CBaseOutputPin::BreakConnect() {
  if (m_pAllocator) {
    m_pAllocator->Decommit();
    m_pAllocator->Release();
    m_pAllocator = nullptr;
  }
  if (m_pInputPin) {
    m_pInputPin->Release();
    m_pInputPin = nullptr;
  }
  return S_OK;
}

HRESULT CBaseOutputPin::Active() {
  // Without an allocator, CBaseFilter::Pause fails with this result.
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->Commit();
}

HRESULT CBaseOutputPin::Inactive() {
  m_bRunTimeError = false;
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->Decommit();
}

STDMETHODIMP CBaseOutputPin::EndOfStream() { return E_UNEXPECTED; }
STDMETHODIMP CBaseOutputPin::BeginFlush() { return E_UNEXPECTED; }
STDMETHODIMP CBaseOutputPin::EndFlush() { return E_UNEXPECTED; }

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) {
  if (!pPin || !ppAlloc) return E_POINTER;
  *ppAlloc = nullptr;
  ALLOCATOR_PROPERTIES required{};
  // The result is ignored, so when the pin has no requirements they stay all zero.
  pPin->GetAllocatorRequirements(&required);  // E_NOTIMPL: no requirements
  if (required.cbAlign == 0) required.cbAlign = 1;

  // Sizes the allocator just obtained and offers it to the input pin; drops
  // it again when either step fails.
  auto settle = [&](HRESULT hr) {
    if (SUCCEEDED(hr)) {
      // Each attempt sizes from a fresh copy of the requirements.
      ALLOCATOR_PROPERTIES props = required;
      hr = DecideBufferSize(*ppAlloc, &props);
      // FALSE: the buffers are not marked read-only.
      if (SUCCEEDED(hr)) hr = pPin->NotifyAllocator(*ppAlloc, FALSE);
      if (SUCCEEDED(hr)) return S_OK;
    }
    if (*ppAlloc) {
      (*ppAlloc)->Release();
      *ppAlloc = nullptr;
    }
    return hr;
  };
  // The input pin's own allocator first, then one of ours.
  if (SUCCEEDED(settle(pPin->GetAllocator(ppAlloc)))) return S_OK;
  return settle(InitAllocator(ppAlloc));
}

// On success *ppAlloc holds the one reference the new allocator has.
HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** ppAlloc) {
  HRESULT hr = S_OK;
  auto* allocator = new (std::nothrow) CMemAllocator("output pin allocator", nullptr, &hr);
  if (!allocator) return E_OUTOFMEMORY;
  allocator->NonDelegatingAddRef();
  if (FAILED(hr)) {
    allocator->NonDelegatingRelease();
    return hr;
  }
  *ppAlloc = allocator;
  return S_OK;
}

void CBaseOutputPin::SetAllocator(IMemAllocator* pAllocator) {
  // AddRef before Release, so setting the current allocator again does not free it.
  if (pAllocator) pAllocator->AddRef();
  if (m_pAllocator) m_pAllocator->Release();
  m_pAllocator = pAllocator;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                          REFERENCE_TIME* pEndTime, DWORD dwFlags) {
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  // The flags, such as AM_GBF_NOWAIT, go to the allocator's GetBuffer unchanged.
  return m_pAllocator->GetBuffer(ppSample, pStartTime, pEndTime, dwFlags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* pSample) {
  // Uses the IMemInputPin taken in CheckConnect.
  if (!m_pInputPin) return VFW_E_NOT_CONNECTED;
  return m_pInputPin->Receive(pSample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop,
                                          double dRate) {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->NewSegment(tStart, tStop, dRate);
}
