/*
 * Input pin of the copying transform filter. It checks types through the filter's CheckInputType
 * and CheckTransform, and sends each connection hook to the filter with PINDIR_INPUT before the
 * base pin's own step. Samples, end of stream, flushes and segments are passed on to the filter.
 * Streaming calls hold the filter's receive lock and flush calls hold its filter lock, so Stop
 * cannot end streaming in the middle of a sample.
 */
#include "dshow/transforminputpin.h"

#include "dshow/transformfilter.h"

CTransformInputPin::CTransformInputPin(const char* objectName, CTransformFilter* filter,
                                       HRESULT* phr, LPCWSTR pinName)
  : CBaseInputPin(objectName, filter, &filter->m_csFilter, phr, pinName),
    m_pTransformFilter(filter) {}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* pmt) {
  HRESULT hr = m_pTransformFilter->CheckInputType(pmt);
  // Anything but S_OK, including success codes such as S_FALSE, rejects the type.
  if (hr != S_OK) return hr;
  CTransformOutputPin* output = m_pTransformFilter->m_pOutput;
  // While the output is unconnected only the input check applies; once it is connected, the input
  // type must also transform into the output's current type.
  if (output && output->IsConnected())
    hr = m_pTransformFilter->CheckTransform(pmt, &output->CurrentMediaType());
  return hr;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* pmt) {
  const HRESULT hr = CBaseInputPin::SetMediaType(pmt);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_INPUT, pmt);
}

HRESULT CTransformInputPin::CheckConnect(IPin* pPin) {
  const HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pPin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CheckConnect(pPin);
}

HRESULT CTransformInputPin::BreakConnect() {
  // The filter's result is ignored, so the base pin always breaks the connection.
  m_pTransformFilter->BreakConnect(PINDIR_INPUT);
  return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* pReceivePin) {
  const HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, pReceivePin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CompleteConnect(pReceivePin);
}

STDMETHODIMP CTransformInputPin::Receive(IMediaSample* pSample) {
  CAutoLock locker(&m_pTransformFilter->m_csReceive);
  const HRESULT hr = CBaseInputPin::Receive(pSample);
  // The base Receive fills the properties the filter reads through SampleProps. A non-S_OK result,
  // such as while flushing or stopped, leaves the sample untransformed.
  if (hr != S_OK) return hr;
  return m_pTransformFilter->Receive(pSample);
}

STDMETHODIMP CTransformInputPin::EndOfStream() {
  CAutoLock locker(&m_pTransformFilter->m_csReceive);
  const HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  return m_pTransformFilter->EndOfStream();
}

STDMETHODIMP CTransformInputPin::BeginFlush() {
  CAutoLock locker(&m_pTransformFilter->m_csFilter);
  if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected()) return VFW_E_NOT_CONNECTED;
  const HRESULT hr = CBaseInputPin::BeginFlush();
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->BeginFlush();
}

STDMETHODIMP CTransformInputPin::EndFlush() {
  CAutoLock locker(&m_pTransformFilter->m_csFilter);
  if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected()) return VFW_E_NOT_CONNECTED;
  // End flush goes downstream before the base pin leaves flushing, the reverse of BeginFlush's
  // order.
  const HRESULT hr = m_pTransformFilter->EndFlush();
  if (FAILED(hr)) return hr;
  return CBaseInputPin::EndFlush();
}

STDMETHODIMP CTransformInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop,
                                            double dRate) {
  // The base pin records the segment; its result is not checked.
  CBasePin::NewSegment(tStart, tStop, dRate);
  return m_pTransformFilter->NewSegment(tStart, tStop, dRate);
}
