// CTransInPlaceInputPin: the input pin of a CTransInPlaceFilter.
//
// Allocator sharing: while the output pin is connected, GetAllocator offers
// the output's allocator and NotifyAllocator passes upstream's allocator on
// downstream, so one set of buffers serves both connections. Buffers that
// upstream marks read-only are never shared with a filter that modifies
// data: NotifyAllocator refuses the output's own allocator then (E_FAIL),
// and a different allocator makes the filter copy each sample into an
// output buffer. Types offered while the output is connected are the
// downstream pin's; a type is accepted when the filter's CheckInputType
// and, when connected, the downstream pin accept it.
#pragma once

#include "dshow/transforminputpin.h"

class CTransInPlaceFilter;

class CTransInPlaceInputPin : public CTransformInputPin {
 public:
  CTransInPlaceInputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* phr,
                        LPCWSTR pinName);

  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
  HRESULT CheckMediaType(const CMediaType* pmt) override;
  STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override;
  STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;

 protected:
  // Grows the output allocator so that a copy of any upstream buffer fits.
  HRESULT MakeOutputHold(IMemAllocator* upstream);

  CTransInPlaceFilter* m_pTIPFilter;
};
