// CTransInPlaceOutputPin: the output pin of a CTransInPlaceFilter. It may
// connect before the input. Its types are the upstream pin's while the
// input is connected, and then only the input's connection type is
// accepted (the filter does not change the format). DecideAllocator hands
// the input's allocator downstream when it may be shared (see
// CTransInPlaceInputPin), else agrees on an allocator of its own.
#pragma once

#include "dshow/transformoutputpin.h"

class CTransInPlaceFilter;

class CTransInPlaceOutputPin : public CTransformOutputPin {
 public:
  CTransInPlaceOutputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* phr,
                         LPCWSTR pinName);

  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) override;

 protected:
  CTransInPlaceFilter* m_pTIPFilter;
};
