// The kelHeap* calls over the process-wide handle table.
#include "kelPltfm.h"

#include "KelHeapTable.h"

namespace {

// Heap id 0 is the only one accepted. For any other id, each call returns its failure value, 0 or
// null, without touching the table.
constexpr uint32_t kProcessHeap = 0;

}  // namespace

// The flags are ignored; size 0 still gets a block of its own.
KELHANDLE kelHeapAlloc(uint32_t heap, uint32_t size, uint32_t /*flags*/) {
  if (heap != kProcessHeap) return 0;
  return KelHeapTable::instance().allocate(size);
}

void* kelHeapLock(uint32_t heap, KELHANDLE handle, uint32_t /*flags*/) {
  if (heap != kProcessHeap) return nullptr;
  return KelHeapTable::instance().lock(handle);
}

int32_t kelHeapUnlock(uint32_t heap, KELHANDLE handle, uint32_t /*flag*/) {
  if (heap != kProcessHeap) return 0;
  return KelHeapTable::instance().unlock(handle) ? 1 : 0;
}

// A block is freed even while locks are counted on it.
int32_t kelHeapFree(uint32_t heap, KELHANDLE handle) {
  if (heap != kProcessHeap) return 0;
  return KelHeapTable::instance().release(handle) ? 1 : 0;
}

uint32_t kelHeapSize(uint32_t heap, KELHANDLE handle) {
  if (heap != kProcessHeap) return 0;
  return KelHeapTable::instance().size(handle);
}
