/*
 * Output pin of the in-place filter. Once the input is connected, it offers upstream's types and
 * accepts only the exact input type, because samples pass through unconverted. DecideAllocator
 * first tries to give downstream the input's allocator, sized by the filter's DecideBufferSize. It
 * falls back to base negotiation when there is no such allocator, when that allocator is read-only
 * and the filter writes, or when downstream refuses.
 */
#include "dshow/transinplaceoutputpin.h"

#include "dshow/transinplacefilter.h"

CTransInPlaceOutputPin::CTransInPlaceOutputPin(const char* objectName, CTransInPlaceFilter* filter,
                                               HRESULT* phr, LPCWSTR pinName)
  : CTransformOutputPin(objectName, filter, phr, pinName), m_pTIPFilter(filter) {}

STDMETHODIMP CTransInPlaceOutputPin::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
  if (!ppEnum) return E_POINTER;
  CTransInPlaceInputPin* input = m_pTIPFilter->MadeInputPin();
  if (input && input->IsConnected()) return input->GetConnected()->EnumMediaTypes(ppEnum);
  return CTransformOutputPin::EnumMediaTypes(ppEnum);
}

HRESULT CTransInPlaceOutputPin::CheckMediaType(const CMediaType* pmt) {
  const HRESULT hr = m_pTIPFilter->CheckInputType(pmt);
  if (hr != S_OK) return hr;
  CTransInPlaceInputPin* input = m_pTIPFilter->MadeInputPin();
  if (input && input->IsConnected() && !(input->CurrentMediaType() == *pmt))
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

// Skips CTransformOutputPin::CheckConnect, so this pin may connect before the input does.
HRESULT CTransInPlaceOutputPin::CheckConnect(IPin* pPin) {
  const HRESULT hr = m_pTIPFilter->CheckConnect(PINDIR_OUTPUT, pPin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CheckConnect(pPin);
}

HRESULT CTransInPlaceOutputPin::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) {
  if (!pPin || !ppAlloc) return E_POINTER;
  *ppAlloc = nullptr;
  CTransInPlaceInputPin* input = m_pTIPFilter->MadeInputPin();
  IMemAllocator* shared = input && input->IsConnected() ? input->PeekAllocator() : nullptr;
  if (shared && !(input->IsReadOnly() && m_pTIPFilter->ModifiesData())) {
    ALLOCATOR_PROPERTIES props{};
    // Downstream's requirements seed the request; DecideBufferSize then raises each field to at
    // least the input allocator's.
    pPin->GetAllocatorRequirements(&props);
    if (props.cbAlign == 0) props.cbAlign = 1;
    HRESULT hr = DecideBufferSize(shared, &props);
    // Downstream is told the input's read-only flag along with the shared allocator.
    if (SUCCEEDED(hr)) hr = pPin->NotifyAllocator(shared, input->IsReadOnly() ? TRUE : FALSE);
    if (SUCCEEDED(hr)) {
      *ppAlloc = shared;
      shared->AddRef();
      return S_OK;
    }
  }
  return CTransformOutputPin::DecideAllocator(pPin, ppAlloc);
}
