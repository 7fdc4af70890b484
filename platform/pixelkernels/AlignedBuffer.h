// Growable byte store with a 16-byte aligned block: the transform filter's
// frame store, bitmap store and conversion buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nim {

constexpr size_t kBlockAlignment = 16;

// Allocates a 16-byte aligned block of n bytes (null when it cannot);
// release it with FreeAligned.
uint8_t* AllocateAligned(size_t n);
void FreeAligned(void* block);

class AlignedBuffer {
 public:
  AlignedBuffer() = default;
  ~AlignedBuffer();
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;

  // Makes the buffer hold a copy of n bytes of source. A block too small is
  // replaced (its content is not kept). Returns false, with the buffer
  // released, when the block cannot be allocated.
  bool assign(const void* source, size_t n);
  // Frees the block and zeroes data, size and capacity.
  void release();

  uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }
  size_t capacity() const { return m_capacity; }

 private:
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

}  // namespace nim
