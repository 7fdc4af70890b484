// CBaseAllocator: the IMemAllocator logic shared by allocators: properties,
// commit and decommit, a pool of free samples and blocking GetBuffer.
//
// Every sample handed out holds a reference on the allocator, so the
// allocator outlives its samples. GetBuffer waits for a free sample unless
// AM_GBF_NOWAIT is given (then VFW_E_TIMEOUT); a waiting thread wakes with
// VFW_E_NOT_COMMITTED when the allocator is decommitted. Decommit while
// samples are out frees the buffers when the last one comes back.
//
// Subclasses: Required Alloc() (create m_lCount samples of m_lSize bytes
// and put them into the pool with AddFreeSample) and Free() (delete the
// pool's samples and their memory). Optional SetProperties (to round the
// request) and CheckProperties.
#pragma once

#include "dshow/interfaces.h"
#include "dshow/mediasample.h"

#include <com/cunknown.h>

#include <condition_variable>
#include <mutex>
#include <vector>

class CBaseAllocator : public CUnknown, public IMemAllocator {
 public:
  CBaseAllocator(const char* name, IUnknown* outer, HRESULT* phr);
  ~CBaseAllocator() override;
  DECLARE_IUNKNOWN

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // VFW_E_ALREADY_COMMITTED while committed, VFW_E_BUFFERS_OUTSTANDING while
  // samples are out, VFW_E_BADALIGN for an alignment that is not a power of
  // two, E_INVALIDARG for negative counts or sizes.
  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest,
                             ALLOCATOR_PROPERTIES* pActual) override;
  STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* pProps) override;
  // VFW_E_SIZENOTSET before the properties name a count and a size.
  STDMETHODIMP Commit() override;
  STDMETHODIMP Decommit() override;
  // The start and end times are not used.
  STDMETHODIMP GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime,
                         REFERENCE_TIME* pEndTime, DWORD dwFlags) override;
  STDMETHODIMP ReleaseBuffer(IMediaSample* pBuffer) override;

  bool IsCommitted() const;
  // Samples currently handed out.
  int OutstandingCount() const;

 protected:
  virtual HRESULT Alloc() = 0;
  virtual void Free() = 0;

  // Pool management for Alloc and Free; the lock is held by the caller.
  void AddFreeSample(CMediaSample* sample);
  std::vector<CMediaSample*> TakeFreeSamples();

  // Guarded by m_lock.
  LONG m_lCount = 0;
  LONG m_lSize = 0;
  LONG m_lAlignment = 0;
  LONG m_lPrefix = 0;
  bool m_bChanged = false;  // properties changed since the last Alloc

  mutable std::mutex m_lock;

 private:
  std::condition_variable m_freeChanged;
  std::vector<CMediaSample*> m_free;  // guarded by m_lock
  int m_allocated = 0;                // samples created; guarded by m_lock
  bool m_committed = false;           // guarded by m_lock
  bool m_decommitPending = false;     // guarded by m_lock
};
