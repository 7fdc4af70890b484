// CTransInPlaceFilter: a transform filter that works on the input sample
// itself and delivers that same sample downstream.
//
// Pins: made on the first GetPin call when missing ("Input", "Output"). A
// subclass may make its own input pin (a CTransInPlaceInputPin) in its
// constructor, store it in m_pInput and call GetPin(0) to have the base
// make the output pin at once.
//
// Receive (the base): samples of other streams go downstream unchanged
// when the output is connected (dropped otherwise); a media sample is
// copied into an output buffer first when the two pins use different
// allocators (UsingDifferentAllocators; a failed copy gives E_UNEXPECTED),
// then Transform(sample) runs and an S_OK result is delivered (S_FALSE
// skips the frame, a failure is returned).
//
// Required: Transform(IMediaSample*), CheckInputType.
// Optional: everything of CTransformFilter except the copying Transform;
// CheckTransform answers S_OK, GetMediaType E_UNEXPECTED and
// DecideBufferSize asks for at least what the input's allocator has.
#pragma once

#include "dshow/transformfilter.h"
#include "dshow/transinplaceinputpin.h"
#include "dshow/transinplaceoutputpin.h"

class CTransInPlaceFilter : public CTransformFilter {
 public:
  // modifiesData: the filter writes into the samples it passes, so it may
  // not share read-only buffers.
  CTransInPlaceFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* phr,
                      bool modifiesData = true);

  CBasePin* GetPin(int n) override;

  virtual HRESULT Transform(IMediaSample* pSample) = 0;
  // The copying form is not used by in-place filters.
  HRESULT Transform(IMediaSample*, IMediaSample*) final { return E_UNEXPECTED; }

  HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
  HRESULT GetMediaType(int position, CMediaType* pMediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) override;
  HRESULT Receive(IMediaSample* pSample) override;

  // The pins, made when missing (null only when out of memory).
  CTransInPlaceInputPin* InputPin();
  CTransInPlaceOutputPin* OutputPin();
  // The pins for the pins themselves, without the filter lock: a pin is
  // handed out only after both were made, and they stay while the filter
  // lives. Taking the lock there would take it after the lock of the
  // filter upstream or downstream that is connecting, while connections
  // from this filter take the two the other way round.
  CTransInPlaceInputPin* MadeInputPin() const;
  CTransInPlaceOutputPin* MadeOutputPin() const;
  bool ModifiesData() const { return m_bModifiesData; }
  // True when the input and output pins use different allocators.
  bool UsingDifferentAllocators() const;

 protected:
  // An output buffer holding a copy of source (data, flags, times, type);
  // null when none is free or the data does not fit.
  IMediaSample* Copy(IMediaSample* source);

  bool m_bModifiesData;
};
