/*
 * Hands out 16-byte aligned blocks, rounding each size up to a multiple of 16; AlignedBuffer keeps
 * one such block and replaces it only when a copy needs more than its capacity.
 */
#include "AlignedBuffer.h"

#include <cstdlib>

#include "BlockCopy.h"

namespace nim {

uint8_t* AllocateAligned(size_t n) {
  // Rounding up such a size would wrap past SIZE_MAX.
  if (n > SIZE_MAX - kBlockAlignment) return nullptr;
  // aligned_alloc wants a size that is a multiple of the alignment.
  const size_t rounded = (n + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
  return static_cast<uint8_t*>(
      std::aligned_alloc(kBlockAlignment, rounded ? rounded : kBlockAlignment));
}

void FreeAligned(void* block) { std::free(block); }

AlignedBuffer::~AlignedBuffer() { release(); }

bool AlignedBuffer::assign(const void* source, size_t n) {
  // A block large enough is reused and only the size changes.
  if (n > m_capacity) {
    release();
    m_data = AllocateAligned(n);
    if (!m_data) return false;
    m_capacity = n;
  }
  m_size = n;
  if (source) BlockCopy(m_data, source, n);
  return true;
}

void AlignedBuffer::release() {
  FreeAligned(m_data);
  m_data = nullptr;
  m_size = 0;
  m_capacity = 0;
}

}  // namespace nim
