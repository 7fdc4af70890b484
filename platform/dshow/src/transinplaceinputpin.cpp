/*
 * Input pin of the in-place filter. Once the output is connected, it defers to the downstream pin
 * for offered types and type acceptance and tries to share one allocator across the filter.
 * GetAllocator hands out the output's allocator. NotifyAllocator either passes upstream's
 * allocator downstream or makes the output allocator big enough to receive copies. Allocator calls
 * hold the pin lock m_pLock.
 */
#include "dshow/transinplaceinputpin.h"

#include "dshow/transinplacefilter.h"

#include <algorithm>

CTransInPlaceInputPin::CTransInPlaceInputPin(const char* objectName, CTransInPlaceFilter* filter,
                                             HRESULT* phr, LPCWSTR pinName)
  : CTransformInputPin(objectName, filter, phr, pinName), m_pTIPFilter(filter) {}

STDMETHODIMP CTransInPlaceInputPin::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
  if (!ppEnum) return E_POINTER;
  CTransInPlaceOutputPin* output = m_pTIPFilter->MadeOutputPin();
  // Upstream is offered only the downstream pin's types, so it proposes types the output side can
  // also carry.
  if (output && output->IsConnected()) return output->GetConnected()->EnumMediaTypes(ppEnum);
  return CTransformInputPin::EnumMediaTypes(ppEnum);
}

HRESULT CTransInPlaceInputPin::CheckMediaType(const CMediaType* pmt) {
  const HRESULT hr = m_pTIPFilter->CheckInputType(pmt);
  if (hr != S_OK) return hr;
  CTransInPlaceOutputPin* output = m_pTIPFilter->MadeOutputPin();
  // Downstream must accept this very type, because samples pass through unconverted.
  if (output && output->IsConnected() && output->GetConnected()->QueryAccept(pmt) != S_OK)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

STDMETHODIMP CTransInPlaceInputPin::GetAllocator(IMemAllocator** ppAllocator) {
  if (!ppAllocator) return E_POINTER;
  CAutoLock locker(m_pLock);
  CTransInPlaceOutputPin* output = m_pTIPFilter->MadeOutputPin();
  // Handing out the output allocator lets upstream fill buffers that go downstream without a copy;
  // the caller gets its own reference.
  if (output && output->IsConnected() && output->PeekAllocator()) {
    *ppAllocator = output->PeekAllocator();
    (*ppAllocator)->AddRef();
    return S_OK;
  }
  return CTransformInputPin::GetAllocator(ppAllocator);
}

STDMETHODIMP CTransInPlaceInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) {
  if (!pAllocator) return E_POINTER;
  CAutoLock locker(m_pLock);
  CTransInPlaceOutputPin* output = m_pTIPFilter->MadeOutputPin();
  if (!output || !output->IsConnected())
    return CTransformInputPin::NotifyAllocator(pAllocator, bReadOnly);

  IMemAllocator* outputAllocator = output->PeekAllocator();
  if (bReadOnly && m_pTIPFilter->ModifiesData()) {
    // Writing into buffers that upstream keeps is not allowed: copy instead.
    if (pAllocator == outputAllocator) return E_FAIL;
    // Receive will then see different allocators and copy, so the output allocator must hold a
    // whole upstream buffer.
    const HRESULT hr = MakeOutputHold(pAllocator);
    if (FAILED(hr)) return hr;
  } else if (pAllocator != outputAllocator) {
    IMemInputPin* downstream = output->ConnectedIMemInputPin();
    // If downstream accepts upstream's allocator, both sides share it and samples pass without a
    // copy; otherwise the filter copies into the output allocator.
    if (downstream && SUCCEEDED(downstream->NotifyAllocator(pAllocator, bReadOnly))) {
      output->SetAllocator(pAllocator);
    } else {
      const HRESULT hr = MakeOutputHold(pAllocator);
      if (FAILED(hr)) return hr;
    }
  }
  // The base pin records the allocator and read-only flag last, after the output side is settled.
  return CTransformInputPin::NotifyAllocator(pAllocator, bReadOnly);
}

HRESULT CTransInPlaceInputPin::MakeOutputHold(IMemAllocator* upstream) {
  IMemAllocator* outputAllocator = m_pTIPFilter->MadeOutputPin()->PeekAllocator();
  if (!outputAllocator) return E_FAIL;
  ALLOCATOR_PROPERTIES in{}, out{};
  upstream->GetProperties(&in);
  outputAllocator->GetProperties(&out);
  // Nothing changes when output buffers are at least as big as upstream's. Upstream at 8192 bytes
  // against 3 output buffers of 4096 gives a request for 3 buffers of 8192.
  if (out.cbBuffer >= in.cbBuffer && out.cBuffers >= 1) return S_OK;
  ALLOCATOR_PROPERTIES request = out;
  request.cbBuffer = std::max(in.cbBuffer, out.cbBuffer);
  request.cBuffers = std::max<LONG>(out.cBuffers, 1);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = outputAllocator->SetProperties(&request, &actual);
  if (FAILED(hr)) return hr;
  // Only the granted size is checked against the request.
  return actual.cbBuffer >= request.cbBuffer ? S_OK : E_FAIL;
}

STDMETHODIMP CTransInPlaceInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) {
  if (!pProps) return E_POINTER;
  CTransInPlaceOutputPin* output = m_pTIPFilter->MadeOutputPin();
  if (output && output->IsConnected() && output->ConnectedIMemInputPin())
    return output->ConnectedIMemInputPin()->GetAllocatorRequirements(pProps);
  // Without a connected downstream pin there are no requirements to pass upstream.
  return E_NOTIMPL;
}
