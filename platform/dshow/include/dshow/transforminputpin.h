// CTransformInputPin: the input pin of a CTransformFilter. It hands type
// checks, connection steps, samples and stream events to its filter;
// Receive and EndOfStream run under the filter's receive lock.
#pragma once

#include "dshow/baseinputpin.h"

class CTransformFilter;

class CTransformInputPin : public CBaseInputPin {
 public:
  CTransformInputPin(const char* objectName, CTransformFilter* filter, HRESULT* phr,
                     LPCWSTR pinName);

  // The filter's CheckInputType, then CheckTransform against the output
  // type when the output pin is connected.
  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT SetMediaType(const CMediaType* pmt) override;
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;

  STDMETHODIMP Receive(IMediaSample* pSample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

 protected:
  CTransformFilter* m_pTransformFilter;
};
