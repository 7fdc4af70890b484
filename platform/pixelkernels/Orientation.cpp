#include "Orientation.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

#include "Avx2Helpers.h"
#include "CpuFeatures.h"
#include "Sse2Helpers.h"

namespace {

constexpr uint32_t kYuy2Luma = 0x00FF00FFu;
constexpr uint32_t kUyvyLuma = 0xFF00FF00u;

inline uint32_t loadMacropixel(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void storeMacropixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Exchanges the two luma bytes of a macropixel (little-endian word).
inline uint32_t swapLumas(uint32_t mp, uint32_t lumaMask) {
  const uint32_t luma = mp & lumaMask;
  return (mp & ~lumaMask) | (luma << 16) | (luma >> 16);
}

// Writes into row a the mirror of row b and into row b the mirror of row a,
// macropixels k and m-1-k from position `from` inward. With a == b this
// mirrors one row in place.
void mirrorCrossScalar(uint8_t* a, uint8_t* b, int from, int m, uint32_t lumaMask) {
  for (int k = from; k <= m - 1 - k; ++k) {
    uint8_t* al = a + k * 4;
    uint8_t* ar = a + (m - 1 - k) * 4;
    uint8_t* bl = b + k * 4;
    uint8_t* br = b + (m - 1 - k) * 4;
    const uint32_t val = loadMacropixel(al), var = loadMacropixel(ar);
    const uint32_t vbl = loadMacropixel(bl), vbr = loadMacropixel(br);
    storeMacropixel(al, swapLumas(vbr, lumaMask));
    storeMacropixel(ar, swapLumas(vbl, lumaMask));
    storeMacropixel(bl, swapLumas(var, lumaMask));
    storeMacropixel(br, swapLumas(val, lumaMask));
  }
}

// The same by blocks from both ends: block p of one row and block q of
// the other exchange places, each mirrored. Across two rows the left block
// of a goes with the right block of b and the other way round; in one row
// the left block goes with the right one.
void exchangeMirroredSse2(uint8_t* p, uint8_t* q, __m128i lumaMask) {
  const __m128i vp = nim::sse2::Load(p), vq = nim::sse2::Load(q);
  nim::sse2::Store(p, nim::sse2::MirrorMacropixels(vq, lumaMask));
  nim::sse2::Store(q, nim::sse2::MirrorMacropixels(vp, lumaMask));
}

// 16-byte blocks from position `from` while eight or more macropixels are
// left between them. Returns where it stopped.
int mirrorCrossSse2(uint8_t* a, uint8_t* b, int from, int m, uint32_t lumaMask) {
  const __m128i mask = _mm_set1_epi32(static_cast<int>(lumaMask));
  int k = from;
  for (; m - 2 * k >= 8; k += 4) {
    exchangeMirroredSse2(a + k * 4, b + (m - 4 - k) * 4, mask);
    if (a != b) exchangeMirroredSse2(a + (m - 4 - k) * 4, b + k * 4, mask);
  }
  return k;
}

// Eight macropixels reversed with their lumas exchanged: each lane's four
// reversed by one byte shuffle, then the two lanes exchanged.
NIM_AVX2 inline void exchangeMirroredAvx2(uint8_t* p, uint8_t* q, __m256i laneMirror) {
  auto mirror8 = [laneMirror](__m256i block) NIM_AVX2 {
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(block, laneMirror), 0x4E);
  };
  const __m256i vp = nim::avx2::Load(p), vq = nim::avx2::Load(q);
  nim::avx2::Store(p, mirror8(vq));
  nim::avx2::Store(q, mirror8(vp));
}

// 32-byte blocks from the ends of the rows while sixteen or more
// macropixels are left between them. Returns where it stopped.
NIM_AVX2 int mirrorCrossAvx2(uint8_t* a, uint8_t* b, int m, uint32_t lumaMask) {
  static const int8_t kYuy2[16] = {14, 13, 12, 15, 10, 9, 8, 11, 6, 5, 4, 7, 2, 1, 0, 3};
  static const int8_t kUyvy[16] = {12, 15, 14, 13, 8, 11, 10, 9, 4, 7, 6, 5, 0, 3, 2, 1};
  const __m256i laneMirror = nim::avx2::LaneShuffle(lumaMask == kYuy2Luma ? kYuy2 : kUyvy);
  int k = 0;
  for (; m - 2 * k >= 16; k += 8) {
    exchangeMirroredAvx2(a + k * 4, b + (m - 8 - k) * 4, laneMirror);
    if (a != b) exchangeMirroredAvx2(a + (m - 8 - k) * 4, b + k * 4, laneMirror);
  }
  return k;
}

// Rows a and b (or one row, a == b) of m macropixels mirrored into each
// other by the widest blocks the mask allows, the middle by narrower ones.
void mirrorCross(uint8_t* a, uint8_t* b, int m, uint32_t lumaMask, int featureMask) {
  int k = (featureMask & CPU_FEATURE_KERNEL_AVX2) ? mirrorCrossAvx2(a, b, m, lumaMask) : 0;
  if (featureMask & CPU_FEATURE_SSE2) k = mirrorCrossSse2(a, b, k, m, lumaMask);
  mirrorCrossScalar(a, b, k, m, lumaMask);
}

// ---- the SSE2, 64-bit and byte paths of MirrorYuy2 (AVX2: mirrorCross) --

// Plain stores: the frame goes on to the next plug-in and the converter,
// which want it in the cache (non-temporal stores measured 2-4x slower).
void mirrorRowSse2(uint8_t* row, int width, __m128i mask) {
  const int steps = width / 16;
  uint8_t* left = row;
  uint8_t* right = row + width * 2 - 16;
  for (int i = 0; i < steps; ++i, left += 16, right -= 16) {
    const __m128i l = _mm_load_si128(reinterpret_cast<const __m128i*>(left));
    const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(right));
    _mm_store_si128(reinterpret_cast<__m128i*>(left), nim::sse2::MirrorMacropixels(r, mask));
    _mm_store_si128(reinterpret_cast<__m128i*>(right), nim::sse2::MirrorMacropixels(l, mask));
  }
}

// Two macropixels in a 64-bit word: exchange them and their lumas.
inline uint64_t mirrorPair64(uint64_t v) {
  const uint64_t lumaMask = 0x00FF00FF00FF00FFull;
  const uint64_t reversed = (v << 32) | (v >> 32);
  const uint64_t luma = reversed & lumaMask;
  const uint64_t swapped =
      ((luma & 0x0000FFFF0000FFFFull) << 16) | ((luma >> 16) & 0x0000FFFF0000FFFFull);
  return (reversed & ~lumaMask) | swapped;
}

void mirrorRow64(uint8_t* row, int width) {
  const int steps = width / 8;
  uint8_t* left = row;
  uint8_t* right = row + width * 2 - 8;
  for (int i = 0; i < steps; ++i, left += 8, right -= 8) {
    uint64_t l, r;
    std::memcpy(&l, left, 8);
    std::memcpy(&r, right, 8);
    l = mirrorPair64(l);
    r = mirrorPair64(r);
    std::memcpy(left, &r, 8);
    std::memcpy(right, &l, 8);
  }
}

void mirrorRowBytes(uint8_t* row, int width) {
  const int m = width / 2;
  const int steps = ((m - 1) >> 1) + 1;
  for (int k = 0; k < steps && k < m; ++k) {
    uint8_t* l = row + k * 4;
    uint8_t* r = row + (m - 1 - k) * 4;
    const uint8_t ly0 = l[0], lu = l[1], ly1 = l[2], lv = l[3];
    l[0] = r[2];
    l[1] = r[1];
    l[2] = r[0];
    l[3] = r[3];
    r[0] = ly1;
    r[1] = lu;
    r[2] = ly0;
    r[3] = lv;
  }
}

bool isAligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

// With an odd width the macropixel mirror leaves each luma one column too
// far right (the padding pixel came to the front): move them back.
void shiftLumasLeft(uint8_t* row, int width, const nim::PackedYuvOrder& o) {
  auto lumaAt = [&](int x) -> uint8_t& { return row[(x / 2) * 4 + ((x & 1) ? o.y1 : o.y0)]; };
  for (int x = 0; x < width; ++x) lumaAt(x) = lumaAt(x + 1);
}

}  // namespace

void FlipRows(uint8_t* buffer, int stride, int rows) {
  if (!buffer || stride <= 0) return;
  for (int i = 0; i < rows / 2; ++i) {
    uint8_t* top = buffer + static_cast<ptrdiff_t>(i) * stride;
    uint8_t* bottom = buffer + static_cast<ptrdiff_t>(rows - 1 - i) * stride;
    std::swap_ranges(top, top + stride, bottom);
  }
}

void MirrorYuy2(uint8_t* buffer, int stride, int width, int rows) {
  if (!buffer || width <= 0 || width % 2 != 0) return;
  const int mask = nim::KernelFeatureMask();
  if (mask & CPU_FEATURE_KERNEL_AVX2) {
    for (int row = 0; row < rows; ++row) {
      uint8_t* line = buffer + static_cast<ptrdiff_t>(row) * stride;
      mirrorCross(line, line, width / 2, kYuy2Luma, mask);
    }
  } else if ((mask & CPU_FEATURE_SSE2) && width % 32 == 0 && isAligned16(buffer) &&
             stride % 16 == 0) {
    const __m128i lumaMask = _mm_set1_epi32(static_cast<int>(kYuy2Luma));
    for (int row = 0; row < rows; ++row)
      mirrorRowSse2(buffer + static_cast<ptrdiff_t>(row) * stride, width, lumaMask);
  } else if ((mask & CPU_FEATURE_MMX) && width % 8 == 0) {
    for (int row = 0; row < rows; ++row)
      mirrorRow64(buffer + static_cast<ptrdiff_t>(row) * stride, width);
  } else {
    for (int row = 0; row < rows; ++row)
      mirrorRowBytes(buffer + static_cast<ptrdiff_t>(row) * stride, width);
  }
}

namespace nim {
namespace {

void mirrorRowPair(uint8_t* a, uint8_t* b, int width, const PackedYuvOrder& order) {
  const int m = (width + 1) / 2;
  const uint32_t lumaMask = order.y0 == kUyvyOrder.y0 ? kUyvyLuma : kYuy2Luma;
  mirrorCross(a, b, m, lumaMask, KernelFeatureMask());
  if (width % 2 != 0) {
    shiftLumasLeft(a, width, order);
    if (b != a) shiftLumasLeft(b, width, order);
  }
}

}  // namespace

void OrientPacked422(uint8_t* buffer, int stride, int width, int height, int mode,
                     PackedYuvOrder order) {
  if (!buffer || width <= 0 || height <= 0) return;
  const int rowBytes = (width + 1) / 2 * 4;
  auto row = [&](int i) { return buffer + static_cast<ptrdiff_t>(i) * stride; };
  switch (mode) {
    case ORIENT_FLIP:
      for (int i = 0; i < height / 2; ++i)
        std::swap_ranges(row(i), row(i) + rowBytes, row(height - 1 - i));
      break;
    case ORIENT_MIRROR:
      for (int i = 0; i < height; ++i) mirrorRowPair(row(i), row(i), width, order);
      break;
    case ORIENT_BOTH:
      for (int i = 0; i < (height + 1) / 2; ++i)
        mirrorRowPair(row(i), row(height - 1 - i), width, order);
      break;
    default:
      break;
  }
}

}  // namespace nim
