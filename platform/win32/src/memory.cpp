/*
 * Emulates movable global memory. Each allocation gets a counter-based handle, starting at 0x10000
 * and stepping by 8, which one lock maps to its malloc block, recorded size and lock count.
 * GlobalLock returns the data pointer and raises the count, GlobalUnlock lowers it, and GlobalFree
 * releases both the block and the handle.
 */
#include "win32/memory.h"

#include "win32/errors.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>
#include <cstring>

namespace {

struct Block {
  void* data = nullptr;
  SIZE_T size = 0;
  int locks = 0;
};

struct GlobalHeap {
  QMutex lock;
  QHash<quintptr, Block> blocks;  // guarded by lock
  quintptr next = 0x10000;        // guarded by lock
};

// Never destroyed, as every process-wide table of this layer: exit hooks
// may call in after the statics built later are gone.
GlobalHeap& heap() {
  static GlobalHeap* const h = new GlobalHeap;
  return *h;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  // A zero-byte request still allocates one byte, so a null result means only failure; the
  // recorded size stays 0, and that is what GlobalSize reports.
  void* data = (flags & GMEM_ZEROINIT) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  GlobalHeap& h = heap();
  QMutexLocker locker(&h.lock);
  const quintptr handle = h.next;
  h.next += 8;
  h.blocks.insert(handle, Block{data, bytes, 0});
  return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID GlobalLock(HGLOBAL memory) {
  GlobalHeap& h = heap();
  QMutexLocker locker(&h.lock);
  auto it = h.blocks.find(reinterpret_cast<quintptr>(memory));
  if (it == h.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++it->locks;
  return it->data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
  GlobalHeap& h = heap();
  QMutexLocker locker(&h.lock);
  auto it = h.blocks.find(reinterpret_cast<quintptr>(memory));
  if (it == h.blocks.end() || it->locks == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  --it->locks;
  // Returns TRUE while other locks remain, and FALSE with no error set once the count reaches
  // zero.
  return it->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  GlobalHeap& h = heap();
  QMutexLocker locker(&h.lock);
  auto it = h.blocks.constFind(reinterpret_cast<quintptr>(memory));
  return it == h.blocks.constEnd() ? 0 : it->size;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  GlobalHeap& h = heap();
  QMutexLocker locker(&h.lock);
  auto it = h.blocks.find(reinterpret_cast<quintptr>(memory));
  if (it == h.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    // Returns the handle on failure and null on success, whatever the lock count is.
    return memory;
  }
  free(it->data);
  h.blocks.erase(it);
  return nullptr;
}
