// Compiled for AVX2 function by function; only called when the kernels'
// feature mask has CPU_FEATURE_KERNEL_AVX2. Two 128-bit halves at a time:
// YUV to RGB in the SSE4.1 blocks' 16-bit fixed point (each channel within
// 1 of the plain formula); RGB to YUV with the plain formulas' integer
// results, from (B, R) and (G, A) 16-bit lanes.
#include "YuvRgbBlocks.h"

#include <immintrin.h>

#include <cstring>

#define NIM_AVX2 __attribute__((target("avx2")))

namespace nim {
namespace avx2 {
namespace {

NIM_AVX2 inline __m256i pair16(int lo, int hi) {
  const uint32_t packed =
      (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16) | static_cast<uint16_t>(lo);
  return _mm256_set1_epi32(static_cast<int>(packed));
}

NIM_AVX2 inline __m256i load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
NIM_AVX2 inline void store(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// 16 pixels as BGRA. The 128-bit halves of the input lanes go through the
// conversion side by side: with input halves of pixels a | b, px[0] holds
// the first four pixels of a | of b, px[1] the last four.
struct Bgra16 {
  __m256i px[2];
};

// B, G and R (16-bit lanes) as BGRA. Packing with unsigned saturation
// clamps to 0..255.
NIM_AVX2 inline Bgra16 packChannels(__m256i b, __m256i g, __m256i r) {
  const __m256i br = _mm256_packus_epi16(b, r);
  const __m256i ga = _mm256_packus_epi16(g, _mm256_set1_epi16(255));
  // B R and G A byte pairs, so that one interleave gives B G R A.
  const __m256i pairs = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8,
                                         1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
  const __m256i brPairs = _mm256_shuffle_epi8(br, pairs), gaPairs = _mm256_shuffle_epi8(ga, pairs);
  return {{_mm256_unpacklo_epi8(brPairs, gaPairs), _mm256_unpackhi_epi8(brPairs, gaPairs)}};
}

// Input halves are pixels 0-3, 8-11 | 4-7, 12-15 (Quartered) or 0-7 | 8-15.
template <bool Quartered>
NIM_AVX2 inline void storeRgb32(uint8_t* d, const Bgra16& p) {
  if (Quartered) {
    store(d, p.px[0]);
    store(d + 32, p.px[1]);
  } else {
    store(d, _mm256_permute2x128_si256(p.px[0], p.px[1], 0x20));
    store(d + 32, _mm256_permute2x128_si256(p.px[0], p.px[1], 0x31));
  }
}

// Four runs of 12 bytes, each 16-byte store overwriting the previous one's
// last 4 bytes: 4 bytes past the 48 are written too.
template <bool Quartered>
NIM_AVX2 inline void storeRgb24(uint8_t* d, const Bgra16& p) {
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                        1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i first = _mm256_shuffle_epi8(p.px[0], pack);
  const __m256i second = _mm256_shuffle_epi8(p.px[1], pack);
  const __m128i runs[2][2] = {
      {_mm256_castsi256_si128(first), _mm256_extracti128_si256(first, 1)},
      {_mm256_castsi256_si128(second), _mm256_extracti128_si256(second, 1)}};
  // In pixel order, so that each store's extra bytes are overwritten.
  for (int k = 0; k < 4; ++k) {
    const __m128i run = Quartered ? runs[k / 2][k % 2] : runs[k % 2][k / 2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 12 * k), run);
  }
}

template <bool Quartered>
NIM_AVX2 inline void storeRgb(uint8_t* d, const Bgra16& p, int rgbBytes) {
  if (rgbBytes == 4)
    storeRgb32<Quartered>(d, p);
  else
    storeRgb24<Quartered>(d, p);
}

// The same 16-byte shuffle pattern in both 128-bit halves.
NIM_AVX2 inline __m256i laneShuffle(char b0, char b1, char b2, char b3, char b4, char b5, char b6,
                                    char b7, char b8, char b9, char b10, char b11, char b12,
                                    char b13, char b14, char b15) {
  return _mm256_broadcastsi128_si256(
      _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15));
}

// YUV to RGB in the SSE4.1 blocks' 16-bit fixed point with 6 fraction bits
// (the same values: each channel within 1 of YuvToRgbPixel). The luma is
// Y * 257 (the byte in both halves of its lane) times 76309 * 64 / 257 by
// the high half of an unsigned product; the chroma is (U - 128) * 256 and
// (V - 128) * 256 (the byte in the high half, its top bit flipped) times the
// 16.16 coefficient / 8 by a rounding high product; a saturated sum is far
// beyond 255 or below 0 already. 16-bit lanes hold pixels 0-3, 8-11 |
// 4-7, 12-15 of a block, so that the output needs no lane permute.
NIM_AVX2 inline __m256i fixedLuma(__m256i lumaTwice) {
  const __m256i product = _mm256_mulhi_epu16(lumaTwice, _mm256_set1_epi16(19003));
  return _mm256_add_epi16(product, _mm256_set1_epi16(-1192));
}

NIM_AVX2 inline __m256i flipTopBits(__m256i highBytes) {
  return _mm256_xor_si256(highBytes, _mm256_set1_epi16(static_cast<short>(0x8000)));
}

// The B, G and R chroma terms of each pixel, from (U - 128) * 256 (d) and
// (V - 128) * 256 (e).
struct FixedChroma {
  __m256i b, g, r;
};

NIM_AVX2 inline FixedChroma fixedChroma(__m256i d, __m256i e) {
  return {_mm256_mulhrs_epi16(d, _mm256_set1_epi16(16525)),
          _mm256_add_epi16(_mm256_mulhrs_epi16(d, _mm256_set1_epi16(-3209)),
                           _mm256_mulhrs_epi16(e, _mm256_set1_epi16(-6660))),
          _mm256_mulhrs_epi16(e, _mm256_set1_epi16(13075))};
}

NIM_AVX2 inline Bgra16 fixedToBgra(__m256i luma, const FixedChroma& k) {
  auto channel = [&](__m256i chroma)
                     NIM_AVX2 { return _mm256_srai_epi16(_mm256_adds_epi16(luma, chroma), 6); };
  return packChannels(channel(k.b), channel(k.g), channel(k.r));
}

// Sixteen pixels of packed 4:2:2, the input's quarters taken in the order
// 0 2 1 3.
template <bool Uyvy>
NIM_AVX2 inline Bgra16 packedToBgra(const uint8_t* s) {
  const __m256i in = _mm256_permute4x64_epi64(load(s), _MM_SHUFFLE(3, 1, 2, 0));
  const __m256i lumaTwice = Uyvy
                                ? laneShuffle(1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15)
                                : laneShuffle(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14);
  const __m256i uHigh = Uyvy
                            ? laneShuffle(-1, 0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12)
                            : laneShuffle(-1, 1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13);
  const __m256i vHigh =
      Uyvy ? laneShuffle(-1, 2, -1, 2, -1, 6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14)
           : laneShuffle(-1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15);
  const FixedChroma chroma = fixedChroma(flipTopBits(_mm256_shuffle_epi8(in, uHigh)),
                                         flipTopBits(_mm256_shuffle_epi8(in, vHigh)));
  return fixedToBgra(fixedLuma(_mm256_shuffle_epi8(in, lumaTwice)), chroma);
}

template <bool Uyvy, int RgbBytes>
NIM_AVX2 void packedRowToRgb(const uint8_t* src, uint8_t* dst, int blocks) {
  for (int i = 0; i < blocks; ++i)
    storeRgb<true>(dst + i * 16 * RgbBytes, packedToBgra<Uyvy>(src + i * 32), RgbBytes);
}

// Sixteen lumas of a 4:2:0 row as Y * 257: the 16 bytes in both halves,
// each half picking its pixels.
NIM_AVX2 inline __m256i planarLumaTwice(const uint8_t* y) {
  const __m256i bytes =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
  const __m256i order = _mm256_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 8, 8, 9, 9, 10, 10, 11, 11, 4, 4,
                                         5, 5, 6, 6, 7, 7, 12, 12, 13, 13, 14, 14, 15, 15);
  return _mm256_shuffle_epi8(bytes, order);
}

// Eight chroma samples of a 4:2:0 row pair as (C - 128) * 256, one per
// pixel.
NIM_AVX2 inline __m256i planarChromaHigh(const uint8_t* c) {
  int64_t eight;
  std::memcpy(&eight, c, 8);
  const __m256i order = _mm256_setr_epi8(-1, 0, -1, 0, -1, 1, -1, 1, -1, 4, -1, 4, -1, 5, -1, 5, -1,
                                         2, -1, 2, -1, 3, -1, 3, -1, 6, -1, 6, -1, 7, -1, 7);
  return flipTopBits(_mm256_shuffle_epi8(_mm256_set1_epi64x(eight), order));
}

// The 16-bit lanes (B, R) and (G, A) of eight BGRA pixels.
struct BgraWords {
  __m256i br, ga;
};

// Eight pixels of RGB32, or of RGB24 spread to four bytes each (the fourth
// byte 0; 4 bytes past the 24 are read).
template <int RgbBytes>
NIM_AVX2 inline BgraWords bgraWords(const uint8_t* p) {
  __m256i in;
  if (RgbBytes == 4) {
    in = load(p);
  } else {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                            1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
    in = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1),
                             spread);
  }
  return {_mm256_and_si256(in, _mm256_set1_epi16(0x00FF)), _mm256_srli_epi16(in, 8)};
}

// (RgbToLuma - 16) of eight pixels in 32 bits. The luma coefficients are
// all even: halved, they fit 16-bit lanes, and the sum is shifted by 15.
NIM_AVX2 inline __m256i lumaOf8(const BgraWords& w) {
  const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(w.br, pair16(3208, 8414)),
                                       _mm256_madd_epi16(w.ga, pair16(16519, 0)));
  return _mm256_srai_epi32(sum, 15);
}

// The channel sums of the pixel pairs of pixels 0-7 (a) and 8-15 (b): in
// 128-bit half j, pairs (macropixels) 2j, 2j + 1, 4 + 2j, 5 + 2j.
NIM_AVX2 inline __m256i pairSums(__m256i a, __m256i b) {
  const __m256 fa = _mm256_castsi256_ps(a), fb = _mm256_castsi256_ps(b);
  return _mm256_add_epi16(_mm256_castps_si256(_mm256_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                          _mm256_castps_si256(_mm256_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))));
}

// RgbSumsToU or RgbSumsToV (brCoef: the B and R coefficients, gCoef: G) of
// the channel sums of pixel pairs (Shift 17) or 2x2 blocks (18), less 128.
template <int Shift>
NIM_AVX2 inline __m256i chromaOfSums(__m256i sumsBr, __m256i sumsGa, __m256i brCoef,
                                     __m256i gCoef) {
  return _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_madd_epi16(sumsBr, brCoef), _mm256_madd_epi16(sumsGa, gCoef)), Shift);
}

// Sixteen pixels of RGB32 to eight macropixels.
template <bool Uyvy>
NIM_AVX2 inline void rgb32ToPackedBlock(const uint8_t* s, uint8_t* d) {
  const BgraWords a = bgraWords<4>(s), b = bgraWords<4>(s + 32);
  // Per half j: Y of pixels 4j..4j+3 and 8+4j..8+4j+3.
  const __m256i luma =
      _mm256_add_epi16(_mm256_packs_epi32(lumaOf8(a), lumaOf8(b)), _mm256_set1_epi16(16));
  const __m256i sumsBr = pairSums(a.br, b.br), sumsGa = pairSums(a.ga, b.ga);
  const __m256i u = chromaOfSums<17>(sumsBr, sumsGa, pair16(28784, -9713), pair16(-19070, 0));
  const __m256i v = chromaOfSums<17>(sumsBr, sumsGa, pair16(-4681, 28784), pair16(-24103, 0));
  // Per half j: U, then V of macropixels 2j, 2j+1, 4+2j, 5+2j, whose lumas
  // are those above: each half makes those four macropixels.
  const __m256i uv = _mm256_add_epi16(_mm256_packs_epi32(u, v), _mm256_set1_epi16(128));
  const __m256i order =
      Uyvy ? _mm256_setr_epi8(8, 0, 12, 1, 9, 2, 13, 3, 10, 4, 14, 5, 11, 6, 15, 7, 8, 0, 12, 1, 9,
                              2, 13, 3, 10, 4, 14, 5, 11, 6, 15, 7)
           : _mm256_setr_epi8(0, 8, 1, 12, 2, 9, 3, 13, 4, 10, 5, 14, 6, 11, 7, 15, 0, 8, 1, 12, 2,
                              9, 3, 13, 4, 10, 5, 14, 6, 11, 7, 15);
  const __m256i macropixels = _mm256_shuffle_epi8(_mm256_packus_epi16(luma, uv), order);
  store(d, _mm256_permute4x64_epi64(macropixels, _MM_SHUFFLE(3, 1, 2, 0)));
}

// The lumas (RgbToLuma - 16) of sixteen pixels of a row pair, top and
// bottom, as 16-bit lanes of pixels 0-3 8-11 | 4-7 12-15, and U, V less 128
// of their eight 2x2 blocks as 16-bit lanes U 0 1 4 5, V 0 1 4 5 |
// U 2 3 6 7, V 2 3 6 7: the plain path's integer results.
struct PairTerms {
  __m256i lumaTop, lumaBottom, chroma;
};

template <int RgbBytes>
NIM_AVX2 inline PairTerms rowPairTerms(const uint8_t* top, const uint8_t* bottom) {
  const BgraWords t[2] = {bgraWords<RgbBytes>(top), bgraWords<RgbBytes>(top + 8 * RgbBytes)};
  const BgraWords b[2] = {bgraWords<RgbBytes>(bottom), bgraWords<RgbBytes>(bottom + 8 * RgbBytes)};
  // The channel sums of the 2x2 blocks 0 1 4 5 | 2 3 6 7.
  const __m256i sumsBr =
      pairSums(_mm256_add_epi16(t[0].br, b[0].br), _mm256_add_epi16(t[1].br, b[1].br));
  const __m256i sumsGa =
      pairSums(_mm256_add_epi16(t[0].ga, b[0].ga), _mm256_add_epi16(t[1].ga, b[1].ga));
  const __m256i uu = chromaOfSums<18>(sumsBr, sumsGa, pair16(28784, -9713), pair16(-19070, 0));
  const __m256i vv = chromaOfSums<18>(sumsBr, sumsGa, pair16(-4681, 28784), pair16(-24103, 0));
  return {_mm256_packs_epi32(lumaOf8(t[0]), lumaOf8(t[1])),
          _mm256_packs_epi32(lumaOf8(b[0]), lumaOf8(b[1])), _mm256_packs_epi32(uu, vv)};
}

// Thirty-two pixels of a row pair: two blocks' terms packed together, so
// that each row's lumas take one store and each chroma plane's one.
template <int RgbBytes>
NIM_AVX2 inline void rgbRowPairTo420Twice(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop,
                                          uint8_t* yBottom, uint8_t* u, uint8_t* v) {
  const PairTerms a = rowPairTerms<RgbBytes>(top, bottom);
  const PairTerms b = rowPairTerms<RgbBytes>(top + 16 * RgbBytes, bottom + 16 * RgbBytes);
  // Per half, groups of four lumas 0 2 4 6 | 1 3 5 7.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m256i sixteen = _mm256_set1_epi8(16);
  store(yTop, _mm256_permutevar8x32_epi32(
                  _mm256_add_epi8(_mm256_packus_epi16(a.lumaTop, b.lumaTop), sixteen), order));
  store(yBottom,
        _mm256_permutevar8x32_epi32(
            _mm256_add_epi8(_mm256_packus_epi16(a.lumaBottom, b.lumaBottom), sixteen), order));
  // Signed bytes (-112..112) per half: U 0 1 4 5 8 9 12 13, V the same |
  // U 2 3 6 7 10 11 14 15, V the same; pairs of bytes then put in order.
  const __m256i planes = laneShuffle(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15);
  const __m256i bytes =
      _mm256_add_epi8(_mm256_shuffle_epi8(_mm256_packs_epi16(a.chroma, b.chroma), planes),
                      _mm256_set1_epi8(static_cast<char>(128)));
  const __m128i low = _mm256_castsi256_si128(bytes), high = _mm256_extracti128_si256(bytes, 1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm_unpacklo_epi16(low, high));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(v), _mm_unpackhi_epi16(low, high));
}

// Sixteen pixels of a row pair: 16 lumas per row, 8 U and 8 V.
template <int RgbBytes>
NIM_AVX2 inline void rgbRowPairTo420Block(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop,
                                          uint8_t* yBottom, uint8_t* u, uint8_t* v) {
  const PairTerms t = rowPairTerms<RgbBytes>(top, bottom);
  // Per half: top 0-3 8-11 bottom 0-3 8-11 | top 4-7 12-15 bottom 4-7 12-15.
  const __m256i lumaBytes =
      _mm256_add_epi8(_mm256_packus_epi16(t.lumaTop, t.lumaBottom), _mm256_set1_epi8(16));
  const __m256i luma =
      _mm256_permutevar8x32_epi32(lumaBytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(yTop), _mm256_castsi256_si128(luma));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(yBottom), _mm256_extracti128_si256(luma, 1));
  // Signed bytes, then pairs of bytes put in order and 128 added.
  const __m256i bytes = _mm256_packs_epi16(t.chroma, t.chroma);
  const __m128i uv = _mm_add_epi8(
      _mm_unpacklo_epi16(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)),
      _mm_set1_epi8(static_cast<char>(128)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(u), uv);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(v), _mm_srli_si128(uv, 8));
}

template <int RgbBytes>
NIM_AVX2 void rowPairTo420(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop,
                           uint8_t* yBottom, uint8_t* u, uint8_t* v, int blocks) {
  int i = 0;
  for (; i + 2 <= blocks; i += 2) {
    const int at = i * 16 * RgbBytes;
    rgbRowPairTo420Twice<RgbBytes>(top + at, bottom + at, yTop + i * 16, yBottom + i * 16,
                                   u + i * 8, v + i * 8);
  }
  if (i < blocks) {
    const int at = i * 16 * RgbBytes;
    rgbRowPairTo420Block<RgbBytes>(top + at, bottom + at, yTop + i * 16, yBottom + i * 16,
                                   u + i * 8, v + i * 8);
  }
}

NIM_AVX2 void rgbRowPairTo420(const uint8_t* top, const uint8_t* bottom, int rgbBytes,
                              uint8_t* yTop, uint8_t* yBottom, uint8_t* u, uint8_t* v, int blocks) {
  if (rgbBytes == 4)
    rowPairTo420<4>(top, bottom, yTop, yBottom, u, v, blocks);
  else
    rowPairTo420<3>(top, bottom, yTop, yBottom, u, v, blocks);
}

NIM_AVX2 void packed422ToRgb(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy,
                             int rgbBytes) {
  if (blocks <= 0) return;
  if (rgbBytes == 4)
    uyvy ? packedRowToRgb<true, 4>(src, dst, blocks) : packedRowToRgb<false, 4>(src, dst, blocks);
  else
    uyvy ? packedRowToRgb<true, 3>(src, dst, blocks) : packedRowToRgb<false, 3>(src, dst, blocks);
}

// The chroma terms of a run of blocks (a whole row of up to 2048 pixels)
// are computed once and kept, then each row goes through the run in turn:
// writing the two rows a block at a time measured up to a fifth slower on
// frames larger than the caches.
constexpr int kRunBlocks = 128;

template <int RgbBytes>
NIM_AVX2 void planarRowsToRgb(const uint8_t* const y[2], const uint8_t* u, const uint8_t* v,
                              uint8_t* const d[2], int rows, int blocks) {
  FixedChroma terms[kRunBlocks];
  for (int start = 0; start < blocks; start += kRunBlocks) {
    const int count = blocks - start < kRunBlocks ? blocks - start : kRunBlocks;
    for (int i = 0; i < count; ++i)
      terms[i] =
          fixedChroma(planarChromaHigh(u + (start + i) * 8), planarChromaHigh(v + (start + i) * 8));
    for (int r = 0; r < rows; ++r) {
      const uint8_t* luma = y[r] + start * 16;
      uint8_t* out = d[r] + start * 16 * RgbBytes;
      for (int i = 0; i < count; ++i)
        storeRgb<true>(out + i * 16 * RgbBytes,
                       fixedToBgra(fixedLuma(planarLumaTwice(luma + i * 16)), terms[i]), RgbBytes);
    }
  }
}

NIM_AVX2 void planar420RowsToRgb(const uint8_t* const y[2], const uint8_t* u, const uint8_t* v,
                                 uint8_t* const d[2], int rows, int blocks, int rgbBytes) {
  if (rgbBytes == 4)
    planarRowsToRgb<4>(y, u, v, d, rows, blocks);
  else
    planarRowsToRgb<3>(y, u, v, d, rows, blocks);
}

NIM_AVX2 void rgb32ToPacked422(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy) {
  for (int i = 0; i < blocks; ++i) {
    if (uyvy)
      rgb32ToPackedBlock<true>(src + i * 64, dst + i * 32);
    else
      rgb32ToPackedBlock<false>(src + i * 64, dst + i * 32);
  }
}

}  // namespace

const YuvRgbBlocks kBlocks = {
    16, 2, packed422ToRgb, planar420RowsToRgb, rgb32ToPacked422, rgbRowPairTo420, nullptr, true};

}  // namespace avx2
}  // namespace nim
