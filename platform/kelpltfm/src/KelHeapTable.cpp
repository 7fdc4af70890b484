#include "KelHeapTable.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

struct Block {
  void* memory = nullptr;
  uint32_t size = 0;
  uint32_t locks = 0;
};

}  // namespace

struct KelHeapTable::Private {
  std::mutex mutex;
  std::unordered_map<uint32_t, Block> blocks;  // guarded by mutex
  uint32_t lastHandle = 0;                     // guarded by mutex

  // Handles count up and wrap, skipping 0 and live handles, so a freed
  // handle is not handed out again until 2^32 allocations later.
  uint32_t nextFreeHandle() {
    if (blocks.size() >= UINT32_MAX) return 0;
    do {
      ++lastHandle;
    } while (lastHandle == 0 || blocks.count(lastHandle) != 0);
    return lastHandle;
  }
};

KelHeapTable& KelHeapTable::instance() {
  static KelHeapTable table;
  return table;
}

KelHeapTable::KelHeapTable() : d(new Private) {}

// Blocks still allocated at exit belong to their callers; the process ends.
KelHeapTable::~KelHeapTable() = default;

uint32_t KelHeapTable::allocate(uint32_t size) {
  // A zero-size block still gets its own address.
  void* memory = std::calloc(size == 0 ? 1 : size, 1);
  if (!memory) return 0;
  std::lock_guard<std::mutex> guard(d->mutex);
  const uint32_t handle = d->nextFreeHandle();
  if (handle == 0) {
    std::free(memory);
    return 0;
  }
  d->blocks[handle] = Block{memory, size, 0};
  return handle;
}

void* KelHeapTable::lock(uint32_t handle) {
  std::lock_guard<std::mutex> guard(d->mutex);
  const auto it = d->blocks.find(handle);
  if (it == d->blocks.end()) return nullptr;
  ++it->second.locks;
  return it->second.memory;
}

bool KelHeapTable::unlock(uint32_t handle) {
  std::lock_guard<std::mutex> guard(d->mutex);
  const auto it = d->blocks.find(handle);
  if (it == d->blocks.end() || it->second.locks == 0) return false;
  --it->second.locks;
  return true;
}

bool KelHeapTable::release(uint32_t handle) {
  void* memory = nullptr;
  {
    std::lock_guard<std::mutex> guard(d->mutex);
    const auto it = d->blocks.find(handle);
    if (it == d->blocks.end()) return false;
    memory = it->second.memory;
    d->blocks.erase(it);
  }
  std::free(memory);
  return true;
}

uint32_t KelHeapTable::size(uint32_t handle) {
  std::lock_guard<std::mutex> guard(d->mutex);
  const auto it = d->blocks.find(handle);
  return it == d->blocks.end() ? 0 : it->second.size;
}
