// The output pin of the push-source filter ("Capture"): its type checks,
// types and buffer size are the filter's.
#pragma once

#include <streams.h>

class CFrameFeedFilter;

class CFrameFeedPin : public CBaseOutputPin {
 public:
  CFrameFeedPin(CFrameFeedFilter* filter, CCritSec* lock, HRESULT* phr);

  // Each E_FAIL without a filter.
  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;

 private:
  CFrameFeedFilter* m_pFeed;
};
