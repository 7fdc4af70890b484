/*
 * Forwards the output pin's type check, type list and buffer sizing to the owning filter, which
 * takes its own locks.
 */
#include "FrameFeedPin.h"

#include "FrameFeedFilter.h"

CFrameFeedPin::CFrameFeedPin(CFrameFeedFilter* filter, CCritSec* lock, HRESULT* phr)
  : CBaseOutputPin("CFrameFeedPin", filter, lock, phr, u"Capture"), m_pFeed(filter) {}

HRESULT CFrameFeedPin::CheckMediaType(const CMediaType* pmt) {
  // A null filter fails each call with E_FAIL.
  return m_pFeed ? m_pFeed->CheckMediaType(pmt) : E_FAIL;
}

HRESULT CFrameFeedPin::GetMediaType(int position, CMediaType* pmt) {
  return m_pFeed ? m_pFeed->GetMediaType(position, pmt) : E_FAIL;
}

HRESULT CFrameFeedPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  return m_pFeed ? m_pFeed->DecideBufferSize(pAlloc, pProps) : E_FAIL;
}
