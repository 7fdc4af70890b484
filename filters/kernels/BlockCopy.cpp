#include "BlockCopy.h"

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "CpuFeatures.h"

namespace nim {
namespace {

constexpr size_t kChunk = 128;

void blockCopySse2(uint8_t* dst, const uint8_t* src, size_t len) {
  const size_t chunks = len / kChunk;
  for (size_t c = 0; c < chunks; ++c) {
    _mm_prefetch(reinterpret_cast<const char*>(src + kChunk), _MM_HINT_NTA);
    __m128i r[8];
    for (int i = 0; i < 8; ++i)
      r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src) + i);
    for (int i = 0; i < 8; ++i)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst) + i, r[i]);
    src += kChunk;
    dst += kChunk;
  }
  std::memcpy(dst, src, len % kChunk);
}

}  // namespace

void BlockCopy(void* dst, const void* src, size_t len) {
  if (len == 0) return;
  // The 16-byte loop serves processors before the AVX2 generation. On those
  // of it the C library's copy (wide vectors, fast string moves that skip
  // reading the destination's lines first) measured 20-40% faster on frames.
  const int mask = KernelFeatureMask();
  if ((mask & CPU_FEATURE_SSE2) && !(mask & CPU_FEATURE_KERNEL_AVX2))
    blockCopySse2(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), len);
  else
    std::memcpy(dst, src, len);
}

}  // namespace nim
