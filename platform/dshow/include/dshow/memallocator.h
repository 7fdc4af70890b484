// CMemAllocator: an allocator over one block of process memory, cut into
// m_lCount buffers of m_lSize bytes, each preceded by m_lPrefix bytes; the
// start of each prefix is aligned as asked (GetPointer gives the byte after
// the prefix).
#pragma once

#include "dshow/baseallocator.h"

class CMemAllocator : public CBaseAllocator {
 public:
  CMemAllocator(const char* name, IUnknown* outer, HRESULT* phr);
  ~CMemAllocator() override;

  // Rounds the buffer size so that prefix + size is a multiple of the
  // alignment; an alignment of 0 counts as 1.
  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest,
                             ALLOCATOR_PROPERTIES* pActual) override;

  // Creation function for a class factory (CLSID_MemoryAllocator).
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr);

 protected:
  HRESULT Alloc() override;
  void Free() override;

 private:
  BYTE* m_pBuffer = nullptr;  // guarded by m_lock
};
