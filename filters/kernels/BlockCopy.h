// Fast copy of a block of bytes.
#pragma once

#include <cstddef>

namespace nim {

// Copies len bytes from src to dst (the ranges must not overlap). Takes 128
// bytes at a time with 16-byte loads and stores on processors with SSE2,
// then the rest; neither pointer needs any alignment.
void BlockCopy(void* dst, const void* src, size_t len);

}  // namespace nim
