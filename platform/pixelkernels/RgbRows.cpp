// The byte shuffles need SSSE3; they run when the kernels' mask has
// CPU_FEATURE_KERNEL_SSE41 or AVX2 (every processor with AVX2 has SSSE3),
// else the plain loops do. RGB32 to RGB24 takes 256-bit blocks first with
// AVX2.
#include "RgbRows.h"

#include <immintrin.h>

#include <vector>

#include "CpuFeatures.h"

#define NIM_SSSE3 __attribute__((target("ssse3")))
#define NIM_AVX2 __attribute__((target("avx2")))

namespace nim {
namespace {

bool useShuffles() {
  return (KernelFeatureMask() & (CPU_FEATURE_KERNEL_SSE41 | CPU_FEATURE_KERNEL_AVX2)) != 0;
}

inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
NIM_AVX2 inline __m256i avx2Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
NIM_AVX2 inline void avx2Store(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Sixteen pixels a step from pixel `from` (a multiple of 16): each 16-byte
// block of four BGRA pixels packs into its 12 BGR bytes, and the four packs
// are laid end to end.
NIM_SSSE3 int rgb32ToRgb24Blocks(const uint8_t* s, uint8_t* d, int from, int width) {
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const int steps = width / 16;
  s += from * 4;
  d += from * 3;
  for (int i = from / 16; i < steps; ++i, s += 64, d += 48) {
    const __m128i a = _mm_shuffle_epi8(load(s), pack);
    const __m128i b = _mm_shuffle_epi8(load(s + 16), pack);
    const __m128i c = _mm_shuffle_epi8(load(s + 32), pack);
    const __m128i e = _mm_shuffle_epi8(load(s + 48), pack);
    store(d, _mm_or_si128(a, _mm_slli_si128(b, 12)));
    store(d + 16, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    store(d + 32, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(e, 4)));
  }
  return steps * 16;
}

// Thirty-two pixels a step: each 128-bit half of eight pixels packs into
// its 12 BGR bytes (three 32-bit lanes), a lane permute per group puts the
// lanes where they go, and blends make three whole 32-byte stores.
NIM_AVX2 int rgb32ToRgb24BlocksAvx2(const uint8_t* s, uint8_t* d, int width) {
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                        1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  // The six packed lanes of a group are 0 1 2 4 5 6; the 24 bytes of groups
  // a, b, c, e fill lanes 0-5 of the first store, 6-7 and 0-3 of the next
  // ones, and so on.
  const __m256i toA = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0);
  const __m256i toB = _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 1);
  const __m256i toC = _mm256_setr_epi32(5, 6, 0, 0, 0, 1, 2, 4);
  const __m256i toE = _mm256_setr_epi32(0, 0, 0, 1, 2, 4, 5, 6);
  auto group = [&](const uint8_t* p, __m256i to) NIM_AVX2 {
    return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(avx2Load(p), pack), to);
  };
  const int steps = width / 32;
  for (int i = 0; i < steps; ++i, s += 128, d += 96) {
    const __m256i a = group(s, toA), b = group(s + 32, toB), c = group(s + 64, toC),
                  e = group(s + 96, toE);
    avx2Store(d, _mm256_blend_epi32(a, b, 0xC0));
    avx2Store(d + 32, _mm256_blend_epi32(b, c, 0xF0));
    avx2Store(d + 64, _mm256_blend_epi32(c, e, 0xFC));
  }
  return steps * 32;
}

// Sixteen pixels a step: four runs of 12 BGR bytes spread to BGRA.
NIM_SSSE3 int rgb24ToRgb32Blocks(const uint8_t* s, uint8_t* d, int width) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const int steps = width / 16;
  for (int i = 0; i < steps; ++i, s += 48, d += 64) {
    const __m128i in0 = load(s), in1 = load(s + 16), in2 = load(s + 32);
    const __m128i runs[4] = {in0, _mm_alignr_epi8(in1, in0, 12), _mm_alignr_epi8(in2, in1, 8),
                             _mm_srli_si128(in2, 4)};
    for (int k = 0; k < 4; ++k)
      store(d + 16 * k, _mm_or_si128(_mm_shuffle_epi8(runs[k], spread), alpha));
  }
  return steps * 16;
}

}  // namespace

void Rgb32RowToRgb24(const uint8_t* src, uint8_t* dst, int width) {
  int done =
      (KernelFeatureMask() & CPU_FEATURE_KERNEL_AVX2) ? rgb32ToRgb24BlocksAvx2(src, dst, width) : 0;
  if (useShuffles()) done = rgb32ToRgb24Blocks(src, dst, done, width);
  for (int x = done; x < width; ++x) {
    dst[3 * x] = src[4 * x];
    dst[3 * x + 1] = src[4 * x + 1];
    dst[3 * x + 2] = src[4 * x + 2];
  }
}

void Rgb24RowToRgb32(const uint8_t* src, uint8_t* dst, int width) {
  const int done = useShuffles() ? rgb24ToRgb32Blocks(src, dst, width) : 0;
  for (int x = done; x < width; ++x) {
    dst[4 * x] = src[3 * x];
    dst[4 * x + 1] = src[3 * x + 1];
    dst[4 * x + 2] = src[3 * x + 2];
    dst[4 * x + 3] = 0xFF;
  }
}

uint8_t* ScratchRow(int index, int bytes) {
  thread_local std::vector<uint8_t> rows[2];
  std::vector<uint8_t>& row = rows[index];
  if (row.size() < static_cast<size_t>(bytes)) row.resize(static_cast<size_t>(bytes));
  return row.data();
}

}  // namespace nim
