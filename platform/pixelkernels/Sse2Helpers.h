// Small SSE2 building blocks shared by the kernels (internal header).
#pragma once

#include <cstdint>

#include <emmintrin.h>

namespace nim {
namespace sse2 {

// A register of 32-bit lanes each holding the 16-bit pair (lo, hi), the
// coefficient form _mm_madd_epi16 wants.
inline __m128i Pair16(int lo, int hi) {
  const uint32_t packed =
      (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16) | static_cast<uint16_t>(lo);
  return _mm_set1_epi32(static_cast<int>(packed));
}

// [a0 b0 a1 b1], [a2 b2 a3 b3] -> [a0+b0, a1+b1, a2+b2, a3+b3].
inline __m128i AddPairs32(__m128i x, __m128i y) {
  const __m128 fx = _mm_castsi128_ps(x), fy = _mm_castsi128_ps(y);
  const __m128i even = _mm_castps_si128(_mm_shuffle_ps(fx, fy, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(fx, fy, _MM_SHUFFLE(3, 1, 3, 1)));
  return _mm_add_epi32(even, odd);
}

// Reverses the four 32-bit macropixels of a block and exchanges the two
// luma bytes inside each; lumaMask selects the luma bytes (0x00FF00FF for
// YUY2, 0xFF00FF00 for UYVY).
inline __m128i MirrorMacropixels(__m128i block, __m128i lumaMask) {
  const __m128i reversed = _mm_shuffle_epi32(block, _MM_SHUFFLE(0, 1, 2, 3));
  const __m128i luma = _mm_and_si128(reversed, lumaMask);
  const __m128i chroma = _mm_andnot_si128(lumaMask, reversed);
  const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(luma, 0xB1), 0xB1);
  return _mm_or_si128(chroma, swapped);
}

inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace sse2
}  // namespace nim
