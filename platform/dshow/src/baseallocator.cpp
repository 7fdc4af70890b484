/*
 * Keeps a pool of CMediaSample buffers and hands them out according to the commit state.
 * SetProperties records the count, size, alignment and prefix and marks them changed. Commit
 * rebuilds the pool through Free and Alloc only when nothing is allocated or the properties
 * changed. Decommit frees at once when every buffer is back; otherwise the last ReleaseBuffer
 * frees the pool. GetBuffer and ReleaseBuffer share m_free under m_lock and meet on m_freeChanged,
 * and each sample handed out holds one reference on the allocator.
 */
#include "dshow/baseallocator.h"

namespace {
// Zero and negatives are false; 8 & 7 is 0 so 8 passes, while 12 & 11 is 8 so 12 fails.
bool isPowerOfTwo(LONG value) { return value > 0 && (value & (value - 1)) == 0; }
}  // namespace

CBaseAllocator::CBaseAllocator(const char* name, IUnknown* outer, HRESULT* phr)
  : CUnknown(name, outer, phr) {}

CBaseAllocator::~CBaseAllocator() {
  // Subclasses free their pool in their own destructor; this only catches
  // samples a subclass left behind.
  for (CMediaSample* sample : m_free) delete sample;
}

STDMETHODIMP CBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMemAllocator) return GetInterface(static_cast<IMemAllocator*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest,
                                           ALLOCATOR_PROPERTIES* pActual) {
  if (!pRequest || !pActual) return E_POINTER;
  // A zero alignment means 1, so cbAlign 0 passes the check below and 3 gives VFW_E_BADALIGN.
  const LONG align = pRequest->cbAlign == 0 ? 1 : pRequest->cbAlign;
  if (!isPowerOfTwo(align)) return VFW_E_BADALIGN;
  if (pRequest->cBuffers < 0 || pRequest->cbBuffer < 0 || pRequest->cbPrefix < 0)
    return E_INVALIDARG;
  std::lock_guard<std::mutex> locker(m_lock);
  if (m_committed) return VFW_E_ALREADY_COMMITTED;
  // m_allocated counts every sample made and m_free those returned, so any sample still handed out
  // blocks the change.
  if (static_cast<int>(m_free.size()) != m_allocated) return VFW_E_BUFFERS_OUTSTANDING;
  m_lCount = pRequest->cBuffers;
  m_lSize = pRequest->cbBuffer;
  m_lAlignment = align;
  m_lPrefix = pRequest->cbPrefix;
  // The values are stored as asked, so pActual echoes the request; the flag makes the next Commit
  // drop and rebuild the pool with them.
  m_bChanged = true;
  *pActual = {m_lCount, m_lSize, m_lAlignment, m_lPrefix};
  return S_OK;
}

STDMETHODIMP CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* pProps) {
  if (!pProps) return E_POINTER;
  std::lock_guard<std::mutex> locker(m_lock);
  *pProps = {m_lCount, m_lSize, m_lAlignment, m_lPrefix};
  return S_OK;
}

STDMETHODIMP CBaseAllocator::Commit() {
  std::lock_guard<std::mutex> locker(m_lock);
  if (m_committed) return S_OK;
  if (m_lCount <= 0 || m_lSize <= 0) return VFW_E_SIZENOTSET;
  // An unfinished Decommit is undone without reallocating. The sizes cannot have changed since,
  // because SetProperties fails while buffers are outstanding.
  if (m_decommitPending) {
    // The buffers of the last commit are still there: keep using them.
    m_decommitPending = false;
    m_committed = true;
    return S_OK;
  }
  if (m_allocated == 0 || m_bChanged) {
    // Free first drops an old pool. After a failed Alloc the second Free leaves no partial pool,
    // and m_bChanged stays set so the next Commit tries again.
    Free();
    const HRESULT hr = Alloc();
    if (FAILED(hr)) {
      Free();
      return hr;
    }
    m_bChanged = false;
  }
  m_committed = true;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::Decommit() {
  std::lock_guard<std::mutex> locker(m_lock);
  if (!m_committed) return S_OK;
  m_committed = false;
  // Free only when all buffers are back; otherwise ReleaseBuffer frees on the last return.
  if (static_cast<int>(m_free.size()) == m_allocated)
    Free();
  else
    m_decommitPending = true;
  m_freeChanged.notify_all();  // waiting GetBuffer calls fail now
  return S_OK;
}

STDMETHODIMP CBaseAllocator::GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME*, REFERENCE_TIME*,
                                       DWORD dwFlags) {
  if (!ppBuffer) return E_POINTER;
  *ppBuffer = nullptr;
  CMediaSample* sample = nullptr;
  {
    std::unique_lock<std::mutex> locker(m_lock);
    // State is checked again after each wake-up, so a Decommit during the wait ends in
    // VFW_E_NOT_COMMITTED; with AM_GBF_NOWAIT an empty pool gives VFW_E_TIMEOUT instead of
    // waiting.
    for (;;) {
      if (!m_committed) return VFW_E_NOT_COMMITTED;
      if (!m_free.empty()) break;
      if (dwFlags & AM_GBF_NOWAIT) return VFW_E_TIMEOUT;
      m_freeChanged.wait(locker);
    }
    sample = m_free.back();
    m_free.pop_back();
    // The count starts at 1 for the caller's reference.
    sample->m_cRef = 1;
  }
  NonDelegatingAddRef();  // held by the sample until it comes back
  *ppBuffer = sample;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::ReleaseBuffer(IMediaSample* pBuffer) {
  auto* sample = dynamic_cast<CMediaSample*>(pBuffer);
  // Only samples made by this allocator are taken back.
  if (!sample || sample->m_pAllocator != this) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> locker(m_lock);
    m_free.push_back(sample);
    // The last buffer back after a deferred Decommit frees the pool.
    if (m_decommitPending && static_cast<int>(m_free.size()) == m_allocated) {
      m_decommitPending = false;
      Free();
    }
    m_freeChanged.notify_one();
  }
  NonDelegatingRelease();  // the sample's hold; may delete this allocator
  return S_OK;
}

bool CBaseAllocator::IsCommitted() const {
  std::lock_guard<std::mutex> locker(m_lock);
  return m_committed;
}

int CBaseAllocator::OutstandingCount() const {
  std::lock_guard<std::mutex> locker(m_lock);
  // The number of samples handed out and not yet returned.
  return m_allocated - static_cast<int>(m_free.size());
}

// Takes no lock; the pool and m_allocated change together so the outstanding count stays right.
void CBaseAllocator::AddFreeSample(CMediaSample* sample) {
  m_free.push_back(sample);
  ++m_allocated;
}

std::vector<CMediaSample*> CBaseAllocator::TakeFreeSamples() {
  std::vector<CMediaSample*> samples;
  samples.swap(m_free);
  m_allocated -= static_cast<int>(samples.size());
  return samples;
}
