// Compiled for AVX-512 function by function; only called when the kernels'
// feature mask has CPU_FEATURE_KERNEL_AVX512. The arithmetic is that of the
// AVX2 blocks (YuvRgbAvx2.cpp), with the sums that feed a product taken into
// VNNI dot products and the bytes put in place by VBMI byte permutes.
// GCC 12's AVX-512 shift and extract intrinsics start from a register left
// undefined on purpose, which its own warnings then report as uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "YuvRgbBlocks.h"

#include <immintrin.h>

#include <array>

#define NIM_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vnni")))

namespace nim {
namespace avx512 {
namespace {

// The byte indexes of a byte permute.
using ByteTable = std::array<uint8_t, 64>;

NIM_AVX512 inline __m512i table(const ByteTable& t) { return _mm512_loadu_si512(t.data()); }
NIM_AVX512 inline __m512i load(const uint8_t* p) { return _mm512_loadu_si512(p); }
NIM_AVX512 inline void store(uint8_t* p, __m512i v) { _mm512_storeu_si512(p, v); }
NIM_AVX512 inline void store32(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
NIM_AVX512 inline void store16(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

NIM_AVX512 inline __m512i pair16(int lo, int hi) {
  const uint32_t packed =
      (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16) | static_cast<uint16_t>(lo);
  return _mm512_set1_epi32(static_cast<int>(packed));
}

// ---- YUV to RGB ----------------------------------------------------------

// B, G, R terms of the chroma of 16 macropixels (one per 32-bit lane, from
// the 16-bit pairs D = U - 128, E = V - 128): 132201 * D; -25674 * D -
// 53278 * E; 104597 * E, the 65536 multiples taken apart from the products.
struct ChromaTerms {
  __m512i b, g, r;
};

NIM_AVX512 inline ChromaTerms chromaTerms(__m512i de) {
  const __m512i e65536 = _mm512_and_si512(de, _mm512_set1_epi32(static_cast<int>(0xFFFF0000u)));
  return {_mm512_dpwssd_epi32(_mm512_slli_epi32(de, 17), de, pair16(1129, 0)),
          _mm512_dpwssd_epi32(_mm512_sub_epi32(_mm512_setzero_si512(), e65536), de,
                              pair16(-25674, 12258)),
          _mm512_dpwssd_epi32(_mm512_add_epi32(e65536, e65536), de, pair16(0, -26475))};
}

// One channel of YuvToRgbPixel for 32 pixels, c = Y - 16 in pixel order
// (16-bit lanes, the two of a macropixel in its 32-bit lane). As in the AVX2
// blocks, 76309 * C is 65536 * C + 10773 * C: the 10773 * C part goes into
// the 32-bit sum (left and right pixel apart), C is added to its high half.
NIM_AVX512 inline __m512i channel(__m512i c, __m512i chroma) {
  const __m512i left = _mm512_srli_epi32(_mm512_dpwssd_epi32(chroma, c, pair16(10773, 0)), 16);
  const __m512i right = _mm512_dpwssd_epi32(chroma, c, pair16(0, 10773));
  return _mm512_add_epi16(_mm512_mask_blend_epi16(0xAAAAAAAAu, left, right), c);
}

// Saturated bytes of 32 pixels: in each 128-bit lane j, br holds B of pixels
// 8j..8j+7 then R of the same, ga G then 0xFF.
struct BgraBytes {
  __m512i br, ga;
};

NIM_AVX512 inline BgraBytes yuvToBgra(__m512i c, const ChromaTerms& k) {
  return {_mm512_packus_epi16(channel(c, k.b), channel(c, k.r)),
          _mm512_packus_epi16(channel(c, k.g), _mm512_set1_epi16(255))};
}

// Where channel ch (B, G, R, A) of pixel p lies in br (0-63) and ga (64-127).
constexpr int bgraByte(int p, int ch) {
  return (ch % 2 ? 64 : 0) + 16 * (p / 8) + (ch >= 2 ? 8 : 0) + p % 8;
}

// The 64 output bytes from firstByte of 32 pixels of rgbBytes each.
constexpr ByteTable rgbOrder(int rgbBytes, int firstByte) {
  ByteTable t{};
  for (int i = 0; i < 64; ++i) {
    const int n = firstByte + i;
    t[i] = static_cast<uint8_t>(bgraByte(n / rgbBytes, n % rgbBytes) & 127);
  }
  return t;
}

template <int RgbBytes>
NIM_AVX512 inline void storeRgb(uint8_t* d, const BgraBytes& p) {
  static constexpr ByteTable kFirst = rgbOrder(RgbBytes, 0), kSecond = rgbOrder(RgbBytes, 64);
  store(d, _mm512_permutex2var_epi8(p.br, table(kFirst), p.ga));
  const __m512i rest = _mm512_permutex2var_epi8(p.br, table(kSecond), p.ga);
  if (RgbBytes == 4)
    store(d + 64, rest);
  else
    store32(d + 64, _mm512_castsi512_si256(rest));
}

template <bool Uyvy, int RgbBytes>
NIM_AVX512 inline void packedToRgbBlock(const uint8_t* s, uint8_t* d) {
  const __m512i in = load(s);
  const __m512i lowBytes = _mm512_set1_epi16(0x00FF);
  const __m512i y = Uyvy ? _mm512_srli_epi16(in, 8) : _mm512_and_si512(in, lowBytes);
  const __m512i uv = Uyvy ? _mm512_and_si512(in, lowBytes) : _mm512_srli_epi16(in, 8);
  const ChromaTerms chroma = chromaTerms(_mm512_sub_epi16(uv, _mm512_set1_epi16(128)));
  storeRgb<RgbBytes>(d, yuvToBgra(_mm512_sub_epi16(y, _mm512_set1_epi16(16)), chroma));
}

// U, V of macropixel k as the 16-bit lanes of 32-bit lane k (U at 0-15 of
// the first source, V at 64-79 of the second; the high bytes are zeroed).
constexpr ByteTable interleaveOrder() {
  ByteTable t{};
  for (int k = 0; k < 16; ++k) {
    t[4 * k] = static_cast<uint8_t>(k);
    t[4 * k + 2] = static_cast<uint8_t>(64 + k);
  }
  return t;
}

// D, E of 16 macropixels of a 4:2:0 chroma row.
NIM_AVX512 inline __m512i planarChroma(const uint8_t* u, const uint8_t* v) {
  static constexpr ByteTable kInterleave = interleaveOrder();
  const __m512i us = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u)));
  const __m512i vs = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
  const __m512i uv =
      _mm512_maskz_permutex2var_epi8(0x5555555555555555ull, us, table(kInterleave), vs);
  return _mm512_sub_epi16(uv, _mm512_set1_epi16(128));
}

NIM_AVX512 inline __m512i planarLuma(const uint8_t* y) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
  return _mm512_sub_epi16(_mm512_cvtepu8_epi16(bytes), _mm512_set1_epi16(16));
}

template <int RgbBytes>
NIM_AVX512 void planarRowsToRgb(const uint8_t* const y[2], const uint8_t* u, const uint8_t* v,
                                uint8_t* const d[2], int rows, int blocks) {
  for (int i = 0; i < blocks; ++i) {
    const ChromaTerms chroma = chromaTerms(planarChroma(u + i * 16, v + i * 16));
    for (int r = 0; r < rows; ++r)
      storeRgb<RgbBytes>(d[r] + i * 32 * RgbBytes, yuvToBgra(planarLuma(y[r] + i * 32), chroma));
  }
}

template <bool Uyvy, int RgbBytes>
NIM_AVX512 void packedRowToRgb(const uint8_t* src, uint8_t* dst, int blocks) {
  for (int i = 0; i < blocks; ++i)
    packedToRgbBlock<Uyvy, RgbBytes>(src + i * 64, dst + i * 32 * RgbBytes);
}

// ---- RGB to YUV ----------------------------------------------------------

// The 16-bit lanes (B, R) and (G, A) of 16 BGRA pixels.
struct BgraWords {
  __m512i br, ga;
};

// B, G, R, B of each three bytes (the fourth byte counts 0 in every sum).
constexpr ByteTable spreadOrder() {
  ByteTable t{};
  for (int i = 0; i < 64; ++i) t[i] = static_cast<uint8_t>(3 * (i / 4) + (i % 4 == 3 ? 0 : i % 4));
  return t;
}

// Sixteen pixels of RGB32, or of RGB24 read by a masked load (no byte past
// the 48) and spread to four bytes each.
template <int RgbBytes>
NIM_AVX512 inline BgraWords bgraWords(const uint8_t* p) {
  __m512i in;
  if (RgbBytes == 4) {
    in = load(p);
  } else {
    static constexpr ByteTable kSpread = spreadOrder();
    in = _mm512_permutexvar_epi8(table(kSpread), _mm512_maskz_loadu_epi8(0xFFFFFFFFFFFFull, p));
  }
  return {_mm512_and_si512(in, _mm512_set1_epi16(0x00FF)), _mm512_srli_epi16(in, 8)};
}

// RgbToLuma of 16 pixels in 32 bits. The luma coefficients are all even:
// halved, they fit 16-bit lanes, and the sum is shifted by 15; the 16 is
// added before the shift as 16 << 15.
NIM_AVX512 inline __m512i lumaOf16(const BgraWords& w) {
  const __m512i sum = _mm512_dpwssd_epi32(_mm512_set1_epi32(16 << 15), w.br, pair16(3208, 8414));
  return _mm512_srai_epi32(_mm512_dpwssd_epi32(sum, w.ga, pair16(16519, 0)), 15);
}

// The channel sums of the pixel pairs of pixels 0-15 (a) and 16-31 (b): in
// 128-bit lane j, pairs (macropixels) 2j, 2j + 1, 8 + 2j, 9 + 2j.
NIM_AVX512 inline __m512i pairSums(__m512i a, __m512i b) {
  const __m512 fa = _mm512_castsi512_ps(a), fb = _mm512_castsi512_ps(b);
  return _mm512_add_epi16(_mm512_castps_si512(_mm512_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                          _mm512_castps_si512(_mm512_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))));
}

// RgbSumsToU or RgbSumsToV (brCoef: the B and R coefficients, gCoef: G) of
// the channel sums of pixel pairs (Shift 17) or 2x2 blocks (18), 128 added
// before the shift as 128 << Shift.
template <int Shift>
NIM_AVX512 inline __m512i chromaOf16(__m512i sumsBr, __m512i sumsGa, __m512i brCoef,
                                     __m512i gCoef) {
  const __m512i sum = _mm512_dpwssd_epi32(_mm512_set1_epi32(128 << Shift), sumsBr, brCoef);
  return _mm512_srai_epi32(_mm512_dpwssd_epi32(sum, sumsGa, gCoef), Shift);
}

// U and V of 16 macropixels as 16-bit lanes: in 128-bit lane j, U of the
// four pairs pairSums gives, then V of the same.
template <int Shift>
NIM_AVX512 inline __m512i uvOf16(__m512i sumsBr, __m512i sumsGa) {
  return _mm512_packs_epi32(
      chromaOf16<Shift>(sumsBr, sumsGa, pair16(28784, -9713), pair16(-19070, 0)),
      chromaOf16<Shift>(sumsBr, sumsGa, pair16(-4681, 28784), pair16(-24103, 0)));
}

// Byte places after _mm512_packus_epi16(first, second) of the 16-bit lanes
// above: lumaByte is pixel p's in the luma of pixels 0-15 and 16-31 packed
// by _mm512_packs_epi32, chromaByte U or V of macropixel m.
constexpr int packedByte(int lane, int word, bool second) {
  return 16 * lane + (second ? 8 : 0) + word;
}
constexpr int lumaByte(int p, bool second) {
  return packedByte(p % 16 / 4, 4 * (p / 16) + p % 4, second);
}
constexpr int chromaByte(int m, bool isV, bool second) {
  return packedByte(m % 8 / 2, 2 * (m / 8) + m % 2 + (isV ? 4 : 0), second);
}

// Macropixels of 32 pixels from packus(luma, uv).
constexpr ByteTable macropixelOrder(bool uyvy) {
  ByteTable t{};
  for (int m = 0; m < 16; ++m) {
    const int y0 = lumaByte(2 * m, false), y1 = lumaByte(2 * m + 1, false);
    const int u = chromaByte(m, false, true), v = chromaByte(m, true, true);
    const int bytes[4] = {uyvy ? u : y0, uyvy ? y0 : u, uyvy ? v : y1, uyvy ? y1 : v};
    for (int i = 0; i < 4; ++i) t[4 * m + i] = static_cast<uint8_t>(bytes[i]);
  }
  return t;
}

template <bool Uyvy>
NIM_AVX512 inline void rgb32ToPackedBlock(const uint8_t* s, uint8_t* d) {
  static constexpr ByteTable kOrder = macropixelOrder(Uyvy);
  const BgraWords a = bgraWords<4>(s), b = bgraWords<4>(s + 64);
  const __m512i luma = _mm512_packs_epi32(lumaOf16(a), lumaOf16(b));
  const __m512i uv = uvOf16<17>(pairSums(a.br, b.br), pairSums(a.ga, b.ga));
  store(d, _mm512_permutexvar_epi8(table(kOrder), _mm512_packus_epi16(luma, uv)));
}

// Luma of the top row (bytes 0-31) and the bottom row (32-63) from
// packus(top luma, bottom luma).
constexpr ByteTable lumaRowsOrder() {
  ByteTable t{};
  for (int i = 0; i < 64; ++i) t[i] = static_cast<uint8_t>(lumaByte(i % 32, i >= 32));
  return t;
}

// U of 16 macropixels (bytes 0-15), then V (16-31), from packus(uv, uv).
constexpr ByteTable chromaRowsOrder() {
  ByteTable t{};
  for (int i = 0; i < 32; ++i) t[i] = static_cast<uint8_t>(chromaByte(i % 16, i >= 16, false));
  return t;
}

template <int RgbBytes>
NIM_AVX512 inline void rgbRowPairTo420Block(const uint8_t* top, const uint8_t* bottom,
                                            uint8_t* yTop, uint8_t* yBottom, uint8_t* u,
                                            uint8_t* v) {
  static constexpr ByteTable kLumaRows = lumaRowsOrder(), kChromaRows = chromaRowsOrder();
  const BgraWords t[2] = {bgraWords<RgbBytes>(top), bgraWords<RgbBytes>(top + 16 * RgbBytes)};
  const BgraWords b[2] = {bgraWords<RgbBytes>(bottom), bgraWords<RgbBytes>(bottom + 16 * RgbBytes)};

  const __m512i luma = _mm512_packus_epi16(_mm512_packs_epi32(lumaOf16(t[0]), lumaOf16(t[1])),
                                           _mm512_packs_epi32(lumaOf16(b[0]), lumaOf16(b[1])));
  const __m512i lumaRows = _mm512_permutexvar_epi8(table(kLumaRows), luma);
  store32(yTop, _mm512_castsi512_si256(lumaRows));
  store32(yBottom, _mm512_extracti64x4_epi64(lumaRows, 1));

  const __m512i sumsBr =
      pairSums(_mm512_add_epi16(t[0].br, b[0].br), _mm512_add_epi16(t[1].br, b[1].br));
  const __m512i sumsGa =
      pairSums(_mm512_add_epi16(t[0].ga, b[0].ga), _mm512_add_epi16(t[1].ga, b[1].ga));
  const __m512i uv = uvOf16<18>(sumsBr, sumsGa);
  const __m512i chromaRows =
      _mm512_permutexvar_epi8(table(kChromaRows), _mm512_packus_epi16(uv, uv));
  store16(u, _mm512_castsi512_si128(chromaRows));
  store16(v, _mm512_extracti32x4_epi32(chromaRows, 1));
}

template <int RgbBytes>
NIM_AVX512 void rowPairTo420(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop,
                             uint8_t* yBottom, uint8_t* u, uint8_t* v, int blocks) {
  for (int i = 0; i < blocks; ++i) {
    const int at = i * 32 * RgbBytes;
    rgbRowPairTo420Block<RgbBytes>(top + at, bottom + at, yTop + i * 32, yBottom + i * 32,
                                   u + i * 16, v + i * 16);
  }
}

NIM_AVX512 void packed422ToRgb(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy,
                               int rgbBytes) {
  if (uyvy)
    rgbBytes == 4 ? packedRowToRgb<true, 4>(src, dst, blocks)
                  : packedRowToRgb<true, 3>(src, dst, blocks);
  else
    rgbBytes == 4 ? packedRowToRgb<false, 4>(src, dst, blocks)
                  : packedRowToRgb<false, 3>(src, dst, blocks);
}

NIM_AVX512 void planar420RowsToRgb(const uint8_t* const y[2], const uint8_t* u, const uint8_t* v,
                                   uint8_t* const d[2], int rows, int blocks, int rgbBytes) {
  if (rgbBytes == 4)
    planarRowsToRgb<4>(y, u, v, d, rows, blocks);
  else
    planarRowsToRgb<3>(y, u, v, d, rows, blocks);
}

NIM_AVX512 void rgb32ToPacked422(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy) {
  for (int i = 0; i < blocks; ++i) {
    if (uyvy)
      rgb32ToPackedBlock<true>(src + i * 128, dst + i * 64);
    else
      rgb32ToPackedBlock<false>(src + i * 128, dst + i * 64);
  }
}

NIM_AVX512 void rgbRowPairTo420(const uint8_t* top, const uint8_t* bottom, int rgbBytes,
                                uint8_t* yTop, uint8_t* yBottom, uint8_t* u, uint8_t* v,
                                int blocks) {
  if (rgbBytes == 4)
    rowPairTo420<4>(top, bottom, yTop, yBottom, u, v, blocks);
  else
    rowPairTo420<3>(top, bottom, yTop, yBottom, u, v, blocks);
}

}  // namespace

const YuvRgbBlocks kBlocks = {
    32, 0, packed422ToRgb, planar420RowsToRgb, rgb32ToPacked422, rgbRowPairTo420, nullptr, false};

}  // namespace avx512
}  // namespace nim
