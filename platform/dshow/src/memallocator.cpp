/*
 * A memory allocator that backs all its samples with one aligned block split into equal strides.
 * Each sample's data begins after the prefix within its stride. SetProperties rounds the requested
 * buffer size so that prefix plus buffer is a multiple of the alignment before the base class
 * records the request. Alloc builds the block and the samples from the recorded count, size,
 * prefix and alignment and puts the samples on the free list. Free deletes the samples on the free
 * list and releases the block, and the destructor calls it under m_lock.
 */
#include "dshow/memallocator.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {
// Rounds up to a multiple of align; for example, (108, 16) gives 112. The caller must rule out
// overflow.
LONG roundUp(LONG value, LONG align) { return (value + align - 1) / align * align; }
}  // namespace

CMemAllocator::CMemAllocator(const char* name, IUnknown* outer, HRESULT* phr)
  : CBaseAllocator(name, outer, phr) {}

CMemAllocator::~CMemAllocator() {
  std::lock_guard<std::mutex> locker(m_lock);
  Free();
}

CUnknown* CMemAllocator::CreateInstance(IUnknown* outer, HRESULT* phr) {
  CUnknown* allocator = new (std::nothrow) CMemAllocator("CMemAllocator", outer, phr);
  // phr is set here only when allocation fails.
  if (!allocator && phr) *phr = E_OUTOFMEMORY;
  return allocator;
}

STDMETHODIMP CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest,
                                          ALLOCATOR_PROPERTIES* pActual) {
  if (!pRequest || !pActual) return E_POINTER;
  ALLOCATOR_PROPERTIES rounded = *pRequest;
  const LONG align = rounded.cbAlign == 0 ? 1 : rounded.cbAlign;
  // Rounding applies only when the sum fits in a LONG; otherwise the request passes on unrounded.
  // With buffer 100, prefix 8 and alignment 16: 108 rounds to 112, so the buffer becomes 104.
  if (rounded.cbBuffer > 0 && rounded.cbPrefix >= 0 && align > 0 &&
      static_cast<long long>(rounded.cbBuffer) + rounded.cbPrefix + align <=
          std::numeric_limits<LONG>::max())
    rounded.cbBuffer = roundUp(rounded.cbBuffer + rounded.cbPrefix, align) - rounded.cbPrefix;
  return CBaseAllocator::SetProperties(&rounded, pActual);
}

HRESULT CMemAllocator::Alloc() {
  const LONG align = m_lAlignment > 0 ? m_lAlignment : 1;
  // 64-bit arithmetic: count, size and prefix come from other components.
  const long long stride =
      (static_cast<long long>(m_lSize) + m_lPrefix + align - 1) / align * align;
  const long long total = stride * m_lCount;
  // A zero count, a total of zero or less, or a total past the LONG range is reported as
  // E_OUTOFMEMORY.
  if (total <= 0 || total > std::numeric_limits<LONG>::max()) return E_OUTOFMEMORY;
  void* block = nullptr;
  // The block is aligned to at least 16 bytes. posix_memalign refuses alignments that are not
  // powers of two, so an alignment of 24 ends in E_OUTOFMEMORY.
  const size_t blockAlign = align < 16 ? 16 : static_cast<size_t>(align);
  if (posix_memalign(&block, blockAlign, static_cast<size_t>(total)) != 0) return E_OUTOFMEMORY;
  m_pBuffer = static_cast<BYTE*>(block);
  for (LONG i = 0; i < m_lCount; ++i) {
    HRESULT hr = S_OK;
    auto* sample = new (std::nothrow) CMediaSample("CMemAllocator sample", this, &hr,
                                                   m_pBuffer + i * stride + m_lPrefix, m_lSize);
    // If one sample fails, the samples already made stay on the free list and the block stays set,
    // and Free handles both.
    if (!sample) return E_OUTOFMEMORY;
    AddFreeSample(sample);
  }
  return S_OK;
}

void CMemAllocator::Free() {
  // Only samples returned by TakeFreeSamples are deleted before the block is freed.
  for (CMediaSample* sample : TakeFreeSamples()) delete sample;
  std::free(m_pBuffer);
  m_pBuffer = nullptr;
}
