// The process-wide table behind the kelHeap* calls: 32-bit handles to
// blocks of memory, guarded by one mutex.
#pragma once

#include <cstdint>
#include <memory>

class KelHeapTable {
 public:
  static KelHeapTable& instance();

  // 0 when out of memory or out of handles.
  uint32_t allocate(uint32_t size);
  // Null for an unknown handle; counts one lock otherwise.
  void* lock(uint32_t handle);
  bool unlock(uint32_t handle);
  bool release(uint32_t handle);
  // 0 for an unknown handle.
  uint32_t size(uint32_t handle);

 private:
  KelHeapTable();
  ~KelHeapTable();
  KelHeapTable(const KelHeapTable&) = delete;
  KelHeapTable& operator=(const KelHeapTable&) = delete;

  struct Private;
  std::unique_ptr<Private> d;
};
