// Fast copy of a block of bytes.
#pragma once

#include <cstddef>

namespace nim {

// Copies len bytes from src to dst (the ranges must not overlap). Takes 128
// bytes at a time with 16-byte loads and stores on processors with SSE2,
// then the rest; with the kernels' AVX2 bit one string move does a block of
// 64 KiB or more where the processor has fast string moves, else the C
// library's copy.
// Neither pointer needs any alignment.
void BlockCopy(void* dst, const void* src, size_t len);

}  // namespace nim
