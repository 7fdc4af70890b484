// CTransformOutputPin: the output pin of a CTransformFilter. Its types come
// from the filter's GetMediaType (none while the input is unconnected), its
// type check is the filter's CheckTransform against the input type, and
// its buffer size is the filter's DecideBufferSize.
#pragma once

#include "dshow/baseoutputpin.h"

class CTransformFilter;

class CTransformOutputPin : public CBaseOutputPin {
 public:
  CTransformOutputPin(const char* objectName, CTransformFilter* filter, HRESULT* phr,
                      LPCWSTR pinName);

  // E_UNEXPECTED while the input is unconnected.
  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT SetMediaType(const CMediaType* pmt) override;
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;

 protected:
  CTransformFilter* m_pTransformFilter;
};
