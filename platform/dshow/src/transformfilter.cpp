/*
 * Implements a copying transform filter. Each media sample on the input pin gets a fresh output
 * buffer stamped with the input's times and flags, then passes through the subclass's Transform.
 * It is delivered or dropped according to Transform's answer. The two pins are made together on
 * first GetPin and deleted with the filter; they call back into the filter for type checks and
 * connection hooks, which the default virtuals here accept. m_csFilter guards state changes and
 * pin creation, and m_csReceive serializes streaming; Stop takes them in that order.
 */
#include "dshow/transformfilter.h"

#include "transformsample_p.h"

using namespace dshow::detail;

CTransformFilter::CTransformFilter(const char* name, IUnknown* outer, REFCLSID clsid)
  : CBaseFilter(name, outer, &m_csFilter, clsid) {}

CTransformFilter::~CTransformFilter() {
  delete m_pInput;
  delete m_pOutput;
}

int CTransformFilter::GetPinCount() { return 2; }

CBasePin* CTransformFilter::GetPin(int n) {
  CAutoLock locker(&m_csFilter);  // pins are made on first use, from any thread
  if (!m_pInput) m_pInput = newPin<CTransformInputPin>("Transform input pin", this, u"XForm In");
  // The output pin is attempted only once the input exists, so when memory runs out both may stay
  // null and GetPin returns null for either index.
  if (m_pInput && !m_pOutput)
    m_pOutput = newPin<CTransformOutputPin>("Transform output pin", this, u"XForm Out");
  if (n == 0) return m_pInput;
  if (n == 1) return m_pOutput;
  return nullptr;
}

CTransformInputPin* CTransformFilter::InputPin() {
  GetPin(0);
  return m_pInput;
}

CTransformOutputPin* CTransformFilter::OutputPin() {
  GetPin(1);
  return m_pOutput;
}

STDMETHODIMP CTransformFilter::Stop() {
  CAutoLock locker(&m_csFilter);
  if (m_State == State_Stopped) return S_OK;
  // With either side unconnected Pause never called StartStreaming, so the state changes without
  // StopStreaming.
  if (!m_pInput || !m_pInput->IsConnected() || !m_pOutput->IsConnected()) {
    m_State = State_Stopped;
    m_bEOSDelivered = false;
    return S_OK;
  }
  m_pInput->Inactive();  // refuses further samples before the receive lock is taken
  // Taking the receive lock waits for a Receive already in progress to finish before the output
  // goes inactive and streaming stops.
  CAutoLock receiveLocker(&m_csReceive);
  m_pOutput->Inactive();
  const HRESULT hr = StopStreaming();
  // If StopStreaming fails, the filter state is left as it was and the error is returned.
  if (SUCCEEDED(hr)) {
    m_State = State_Stopped;
    m_bEOSDelivered = false;
  }
  return hr;
}

STDMETHODIMP CTransformFilter::Pause() {
  CAutoLock locker(&m_csFilter);
  if (m_State == State_Paused) return S_OK;
  HRESULT hr = S_OK;
  if (!m_pInput || !m_pInput->IsConnected()) {
    // Nothing will come in: tell downstream at once that nothing follows.
    if (m_pOutput && m_pOutput->IsConnected() && !m_bEOSDelivered) {
      m_pOutput->DeliverEndOfStream();
      m_bEOSDelivered = true;
    }
    m_State = State_Paused;
  } else if (!m_pOutput->IsConnected()) {
    m_State = State_Paused;
  } else {
    // Streaming starts only when leaving Stopped; a Pause from Running just lets the base class
    // change state.
    if (m_State == State_Stopped) {
      CAutoLock receiveLocker(&m_csReceive);
      hr = StartStreaming();
    }
    if (SUCCEEDED(hr)) hr = CBaseFilter::Pause();
  }
  // Each Pause clears the skipped mark, so the first buffer afterwards is not flagged as following
  // a skipped frame.
  m_bSampleSkipped = false;
  return hr;
}

HRESULT CTransformFilter::StartStreaming() { return S_OK; }
HRESULT CTransformFilter::StopStreaming() { return S_OK; }
HRESULT CTransformFilter::SetMediaType(PIN_DIRECTION, const CMediaType*) { return S_OK; }
HRESULT CTransformFilter::CheckConnect(PIN_DIRECTION, IPin*) { return S_OK; }
HRESULT CTransformFilter::BreakConnect(PIN_DIRECTION) { return S_OK; }
HRESULT CTransformFilter::CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }

HRESULT CTransformFilter::InitializeOutputSample(IMediaSample* pSample,
                                                 IMediaSample** ppOutSample) {
  *ppOutSample = nullptr;
  const AM_SAMPLE2_PROPERTIES* in = m_pInput->SampleProps();
  REFERENCE_TIME start = in->tStart, stop = in->tStop;
  IMediaSample* out = nullptr;
  // Start and stop are handed over only when the input flags mark them valid; a sample with
  // AM_SAMPLE_TIMEVALID but no AM_SAMPLE_STOPVALID passes &start and a null stop.
  HRESULT hr = m_pOutput->GetDeliveryBuffer(
      &out, (in->dwSampleFlags & AM_SAMPLE_TIMEVALID) ? &start : nullptr,
      (in->dwSampleFlags & AM_SAMPLE_STOPVALID) ? &stop : nullptr,
      deliveryBufferFlags(*in, m_bSampleSkipped));
  if (FAILED(hr)) return hr;

  IMediaSample2* out2 = nullptr;
  if (SUCCEEDED(out->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&out2)))) {
    AM_SAMPLE2_PROPERTIES props{};
    // The read covers the fields before pbBuffer; the write below stops before dwStreamId, so the
    // output keeps its own data length, stream id and media type.
    hr = out2->GetProperties(offsetof(AM_SAMPLE2_PROPERTIES, pbBuffer),
                             reinterpret_cast<BYTE*>(&props));
    if (SUCCEEDED(hr)) {
      props.dwTypeSpecificFlags = in->dwTypeSpecificFlags;
      // The output keeps its own type-changed mark; everything else comes from the input.
      props.dwSampleFlags = (props.dwSampleFlags & AM_SAMPLE_TYPECHANGED) |
                            (in->dwSampleFlags & ~AM_SAMPLE_TYPECHANGED);
      props.tStart = in->tStart;
      props.tStop = in->tStop;
      props.cbData = offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId);
      hr = out2->SetProperties(props.cbData, reinterpret_cast<BYTE*>(&props));
    }
    out2->Release();
    // On a failed property write the buffer is released here and *ppOutSample stays null.
    if (FAILED(hr)) {
      out->Release();
      return hr;
    }
  } else {
    copySampleMarks(*in, &start, &stop, out);
  }
  // Media time is copied on both paths, after the times and flags.
  copyMediaTime(pSample, out);
  *ppOutSample = out;
  return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* pSample) {
  // Any stream id other than AM_STREAM_MEDIA bypasses Transform and goes downstream unchanged.
  if (m_pInput->SampleProps()->dwStreamId != AM_STREAM_MEDIA) return m_pOutput->Deliver(pSample);
  IMediaSample* out = nullptr;
  HRESULT hr = InitializeOutputSample(pSample, &out);
  if (FAILED(hr)) return hr;
  // Transform writes into out. The local reference is released whether out was delivered or
  // dropped, so downstream must AddRef to keep it.
  hr = deliverTransformed(Transform(pSample, out), m_pOutput, out, &m_bSampleSkipped);
  out->Release();
  return hr;
}

HRESULT CTransformFilter::EndOfStream() {
  if (!m_pOutput) return S_OK;
  return m_pOutput->DeliverEndOfStream();
}

HRESULT CTransformFilter::BeginFlush() { return m_pOutput ? m_pOutput->DeliverBeginFlush() : S_OK; }
HRESULT CTransformFilter::EndFlush() { return m_pOutput ? m_pOutput->DeliverEndFlush() : S_OK; }

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;
  return m_pOutput->DeliverNewSegment(tStart, tStop, dRate);
}
