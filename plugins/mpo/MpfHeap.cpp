/*
 * Each block is heap-allocated, locked for its whole life, and prefixed by kHeader bytes holding
 * its handle, which mpfFree reads back to unlock and free it.
 */
#include "MpfHeap.h"

#include <cstddef>

#include "kelPltfm.h"

namespace {

constexpr uint32_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= sizeof(KELHANDLE), "the header holds the handle");

}  // namespace

void* mpfAllocate(uint32_t size) {
  // Keeps size + kHeader from wrapping round to a tiny allocation.
  if (size > UINT32_MAX - kHeader) return nullptr;
  const KELHANDLE handle = kelHeapAlloc(0, size + kHeader, 0);
  if (handle == 0) return nullptr;
  auto* start = static_cast<uint8_t*>(kelHeapLock(0, handle, 0));
  if (!start) {
    kelHeapFree(0, handle);
    return nullptr;
  }
  kelMemCopy(start, &handle, sizeof(handle));
  kelMemZero(start + kHeader, size);
  return start + kHeader;
}

void mpfFree(void* block) {
  if (!block) return;
  KELHANDLE handle = 0;
  kelMemCopy(&handle, static_cast<uint8_t*>(block) - kHeader, sizeof(handle));
  kelHeapUnlock(0, handle, 0);
  kelHeapFree(0, handle);
}
