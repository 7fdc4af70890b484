/*
 * Output pin of the copying transform filter. It can negotiate only after the input pin is
 * connected, because every type check and offered type is derived from the input's current type
 * through the filter's CheckTransform and GetMediaType. Connection hooks go to the filter with
 * PINDIR_OUTPUT first and then to the base pin. Buffer sizing is left to the filter's
 * DecideBufferSize.
 */
#include "dshow/transformoutputpin.h"

#include "dshow/transformfilter.h"

CTransformOutputPin::CTransformOutputPin(const char* objectName, CTransformFilter* filter,
                                         HRESULT* phr, LPCWSTR pinName)
  : CBaseOutputPin(objectName, filter, &filter->m_csFilter, phr, pinName),
    m_pTransformFilter(filter) {}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* pmt) {
  CTransformInputPin* input = m_pTransformFilter->m_pInput;
  if (!input || !input->IsConnected()) return E_UNEXPECTED;
  return m_pTransformFilter->CheckTransform(&input->CurrentMediaType(), pmt);
}

HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* pmt) {
  CTransformInputPin* input = m_pTransformFilter->m_pInput;
  // VFW_S_NO_MORE_ITEMS makes the type enumeration look empty instead of failing while no input is
  // connected.
  if (!input || !input->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  return m_pTransformFilter->GetMediaType(position, pmt);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* pmt) {
  const HRESULT hr = CBaseOutputPin::SetMediaType(pmt);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, pmt);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pPin) {
  CTransformInputPin* input = m_pTransformFilter->m_pInput;
  // A connection attempt before the input is connected fails with E_UNEXPECTED, before the
  // filter's hook runs.
  if (!input || !input->IsConnected()) return E_UNEXPECTED;
  const HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pPin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CheckConnect(pPin);
}

HRESULT CTransformOutputPin::BreakConnect() {
  // The filter's answer is ignored, so the base pin always breaks the connection.
  m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
  return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* pReceivePin) {
  const HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, pReceivePin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CompleteConnect(pReceivePin);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  return m_pTransformFilter->DecideBufferSize(pAlloc, pProps);
}
