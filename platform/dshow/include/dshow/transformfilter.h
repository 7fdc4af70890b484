// CTransformFilter: a filter with one input and one output pin that turns
// each input sample into a new output sample (a copying transform).
//
// The pins are made on the first GetPin call: "XForm In" and "XForm Out".
// Receive (the base) passes samples of other streams (stream id not
// AM_STREAM_MEDIA) downstream unchanged; for media samples it takes an
// output buffer (InitializeOutputSample copies the input's times and
// flags), calls Transform and delivers the output when Transform returns
// S_OK (S_FALSE skips the frame).
//
// Required: Transform(in, out), CheckInputType, CheckTransform,
// DecideBufferSize, GetMediaType (the output pin's types).
// Optional: StartStreaming / StopStreaming (on leaving and entering the
// stopped state, under the receive lock), SetMediaType, CheckConnect,
// BreakConnect, CompleteConnect (per direction), Receive,
// InitializeOutputSample, EndOfStream, BeginFlush, EndFlush, NewSegment.
//
// Locking: m_csFilter is the filter lock (state, connections); m_csReceive
// serialises the streaming calls and the stop.
#pragma once

#include "dshow/basefilter.h"
#include "dshow/transforminputpin.h"
#include "dshow/transformoutputpin.h"

class CTransformFilter : public CBaseFilter {
 public:
  CTransformFilter(const char* name, IUnknown* outer, REFCLSID clsid);
  ~CTransformFilter() override;

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;

  virtual HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) = 0;
  virtual HRESULT CheckInputType(const CMediaType* mtIn) = 0;
  virtual HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) = 0;
  virtual HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) = 0;
  virtual HRESULT GetMediaType(int position, CMediaType* pMediaType) = 0;

  virtual HRESULT StartStreaming();
  virtual HRESULT StopStreaming();
  virtual HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt);
  virtual HRESULT CheckConnect(PIN_DIRECTION dir, IPin* pPin);
  virtual HRESULT BreakConnect(PIN_DIRECTION dir);
  virtual HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pReceivePin);
  virtual HRESULT Receive(IMediaSample* pSample);
  // An output buffer carrying the input's flags and times; the caller
  // releases it.
  virtual HRESULT InitializeOutputSample(IMediaSample* pSample, IMediaSample** ppOutSample);
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

  // The pins, made when missing (null only when out of memory).
  CTransformInputPin* InputPin();
  CTransformOutputPin* OutputPin();

 protected:
  friend class CTransformInputPin;
  friend class CTransformOutputPin;

  bool m_bEOSDelivered = false;   // end of stream sent downstream since the last stop
  bool m_bSampleSkipped = false;  // the last frame was skipped (S_FALSE)
  CCritSec m_csFilter;
  CCritSec m_csReceive;
  CTransformInputPin* m_pInput = nullptr;    // owned
  CTransformOutputPin* m_pOutput = nullptr;  // owned
};
