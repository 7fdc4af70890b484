// Small AVX2 building blocks shared by the byte-moving kernels (internal
// header). Functions using them carry NIM_AVX2 and run only when the kernels'
// mask has CPU_FEATURE_KERNEL_AVX2; the rest of the code stays baseline.
#pragma once

#include <cstdint>

#include <immintrin.h>

#define NIM_AVX2 __attribute__((target("avx2")))

namespace nim {
namespace avx2 {

NIM_AVX2 inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
NIM_AVX2 inline void Store(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The same 16-byte shuffle pattern in both lanes, for _mm256_shuffle_epi8.
NIM_AVX2 inline __m256i LaneShuffle(const int8_t (&pattern)[16]) {
  const __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  return _mm256_broadcastsi128_si256(lane);
}

}  // namespace avx2
}  // namespace nim
