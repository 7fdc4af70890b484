// Compiled for SSSE3 and SSE4.1 function by function; only called when the
// kernels' feature mask has CPU_FEATURE_KERNEL_SSE41. The AVX2 blocks'
// arithmetic on one 128-bit register of eight pixels: YUV to RGB in 16-bit
// fixed point (each channel within 1 of the plain formula in YuvRgb.cpp),
// RGB to YUV with the plain formulas' integer results. RGB24 is packed and
// spread by byte shuffles; no block reads or writes outside its own pixels.
#include "YuvRgbBlocks.h"

#include <immintrin.h>

#include <cstring>

#define NIM_SSE41 __attribute__((target("ssse3,sse4.1")))

namespace nim {
namespace sse41 {
namespace {

NIM_SSE41 inline __m128i pair16(int lo, int hi) {
  const uint32_t packed =
      (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16) | static_cast<uint16_t>(lo);
  return _mm_set1_epi32(static_cast<int>(packed));
}

NIM_SSE41 inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
NIM_SSE41 inline __m128i load8(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
NIM_SSE41 inline __m128i load4(const uint8_t* p) {
  int32_t bytes;
  std::memcpy(&bytes, p, 4);
  return _mm_cvtsi32_si128(bytes);
}
NIM_SSE41 inline void store(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
NIM_SSE41 inline void store8(uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}
NIM_SSE41 inline void store4(uint8_t* p, __m128i v) {
  const int32_t bytes = _mm_cvtsi128_si32(v);
  std::memcpy(p, &bytes, 4);
}

// Eight pixels in their output bytes: BGRA of pixels 0-3 and 4-7 (RGB32),
// or the 24 BGR bytes in the first register and the low half of the second
// (RGB24).
struct Pixels8 {
  __m128i bytes[2];
};

// B, G and R of eight pixels (16-bit lanes, pixel order) in their output
// bytes. Packing with unsigned saturation clamps to 0..255: B0-B7 R0-R7 and
// G0-G7 followed by A (RGB32) or by G0-G7 again (RGB24, not used).
template <int RgbBytes>
NIM_SSE41 inline Pixels8 packChannels(__m128i b, __m128i g, __m128i r) {
  const __m128i br = _mm_packus_epi16(b, r);
  const __m128i ga = _mm_packus_epi16(g, RgbBytes == 4 ? _mm_set1_epi16(255) : g);
  if (RgbBytes == 3) {
    // Each output byte picked from br or ga; -1 leaves a zero to be or-ed.
    const __m128i brFirst = _mm_setr_epi8(0, -1, 8, 1, -1, 9, 2, -1, 10, 3, -1, 11, 4, -1, 12, 5);
    const __m128i gFirst = _mm_setr_epi8(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1);
    const __m128i brSecond =
        _mm_setr_epi8(-1, 13, 6, -1, 14, 7, -1, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i gSecond =
        _mm_setr_epi8(5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    return {{_mm_or_si128(_mm_shuffle_epi8(br, brFirst), _mm_shuffle_epi8(ga, gFirst)),
             _mm_or_si128(_mm_shuffle_epi8(br, brSecond), _mm_shuffle_epi8(ga, gSecond))}};
  }
  // B R and G A byte pairs, so that one interleave gives B G R A.
  const __m128i pairs = _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
  const __m128i brPairs = _mm_shuffle_epi8(br, pairs), gaPairs = _mm_shuffle_epi8(ga, pairs);
  return {{_mm_unpacklo_epi8(brPairs, gaPairs), _mm_unpackhi_epi8(brPairs, gaPairs)}};
}

// RGB32: 32 bytes; RGB24: one 16-byte and one 8-byte store (exactly 24
// bytes).
template <int RgbBytes>
NIM_SSE41 inline void storeRgb(uint8_t* d, const Pixels8& p) {
  store(d, p.bytes[0]);
  if (RgbBytes == 4)
    store(d + 16, p.bytes[1]);
  else
    store8(d + 16, p.bytes[1]);
}

// YUV to RGB in 16-bit fixed point with 6 fraction bits: each channel
// within 1 of YuvToRgbPixel (an exhaustive check over every Y, U, V found
// 0.4 % of the channels 1 off), in 25 operations for eight packed pixels
// with the load instead of the exact form's 39. The luma is Y * 257 (the
// byte in both halves of its lane) times 76309 * 64 / 257 by the high half
// of an unsigned product; the chroma is (U - 128) * 256 and (V - 128) * 256
// (the byte in the high half, its top bit flipped) times the 16.16
// coefficient / 8 by a rounding high product. Only two terms are added with
// saturation: a sum saturated at 32767 or -32768 is far beyond 255 or below
// 0 already.
NIM_SSE41 inline __m128i fixedLuma(__m128i lumaTwice) {
  // 1192.3 = 16 * 76309 * 64 / 65536; -1192 measured fewest channels off.
  return _mm_add_epi16(_mm_mulhi_epu16(lumaTwice, _mm_set1_epi16(19003)), _mm_set1_epi16(-1192));
}

NIM_SSE41 inline __m128i flipTopBits(__m128i highBytes) {
  return _mm_xor_si128(highBytes, _mm_set1_epi16(static_cast<short>(0x8000)));
}

// The B, G and R chroma terms of each pixel, from (U - 128) * 256 (d) and
// (V - 128) * 256 (e).
struct FixedChroma {
  __m128i b, g, r;
};

NIM_SSE41 inline FixedChroma fixedChroma(__m128i d, __m128i e) {
  return {_mm_mulhrs_epi16(d, _mm_set1_epi16(16525)),
          _mm_add_epi16(_mm_mulhrs_epi16(d, _mm_set1_epi16(-3209)),
                        _mm_mulhrs_epi16(e, _mm_set1_epi16(-6660))),
          _mm_mulhrs_epi16(e, _mm_set1_epi16(13075))};
}

template <int RgbBytes>
NIM_SSE41 inline Pixels8 fixedToRgb(__m128i luma, const FixedChroma& k) {
  auto channel = [&](__m128i chroma)
                     NIM_SSE41 { return _mm_srai_epi16(_mm_adds_epi16(luma, chroma), 6); };
  return packChannels<RgbBytes>(channel(k.b), channel(k.g), channel(k.r));
}

// Eight pixels of packed 4:2:2.
template <bool Uyvy, int RgbBytes>
NIM_SSE41 inline Pixels8 packedToRgb(const uint8_t* s) {
  const __m128i in = load(s);
  const __m128i lumaTwice =
      Uyvy ? _mm_setr_epi8(1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15)
           : _mm_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14);
  const __m128i uHigh =
      Uyvy ? _mm_setr_epi8(-1, 0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12)
           : _mm_setr_epi8(-1, 1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13);
  const __m128i vHigh =
      Uyvy ? _mm_setr_epi8(-1, 2, -1, 2, -1, 6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14)
           : _mm_setr_epi8(-1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15);
  const FixedChroma chroma = fixedChroma(flipTopBits(_mm_shuffle_epi8(in, uHigh)),
                                         flipTopBits(_mm_shuffle_epi8(in, vHigh)));
  return fixedToRgb<RgbBytes>(fixedLuma(_mm_shuffle_epi8(in, lumaTwice)), chroma);
}

template <bool Uyvy, int RgbBytes>
NIM_SSE41 void packedRowToRgb(const uint8_t* src, uint8_t* dst, int blocks) {
  for (int i = 0; i < blocks; ++i)
    storeRgb<RgbBytes>(dst + i * 8 * RgbBytes, packedToRgb<Uyvy, RgbBytes>(src + i * 16));
}

NIM_SSE41 void packed422ToRgb(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy,
                              int rgbBytes) {
  if (blocks <= 0) return;
  if (rgbBytes == 4)
    uyvy ? packedRowToRgb<true, 4>(src, dst, blocks) : packedRowToRgb<false, 4>(src, dst, blocks);
  else
    uyvy ? packedRowToRgb<true, 3>(src, dst, blocks) : packedRowToRgb<false, 3>(src, dst, blocks);
}

// Four chroma samples of a 4:2:0 row pair as (C - 128) * 256, one per
// pixel.
NIM_SSE41 inline __m128i planarChromaHigh(const uint8_t* c) {
  const __m128i order = _mm_setr_epi8(-1, 0, -1, 0, -1, 1, -1, 1, -1, 2, -1, 2, -1, 3, -1, 3);
  return flipTopBits(_mm_shuffle_epi8(load4(c), order));
}

// The fixed-point luma of eight pixels of a 4:2:0 row.
NIM_SSE41 inline __m128i planarLuma(const uint8_t* y) {
  const __m128i order = _mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
  return fixedLuma(_mm_shuffle_epi8(load8(y), order));
}

// The chroma terms of a run of blocks (a whole row of up to 2048 pixels)
// are computed once and kept, then each row goes through the run in turn:
// writing the two rows a block at a time, or a few blocks at a time,
// measured up to a fifth slower on frames larger than the caches, whole
// rows as fast as on frames that fit them.
constexpr int kRunBlocks = 256;

NIM_SSE41 inline void chromaRun(const uint8_t* u, const uint8_t* v, int blocks,
                                FixedChroma* terms) {
  for (int i = 0; i < blocks; ++i)
    terms[i] = fixedChroma(planarChromaHigh(u + i * 4), planarChromaHigh(v + i * 4));
}

template <int RgbBytes>
NIM_SSE41 void planarRowsToRgb(const uint8_t* const y[2], const uint8_t* u, const uint8_t* v,
                               uint8_t* const d[2], int rows, int blocks) {
  FixedChroma terms[kRunBlocks];
  for (int start = 0; start < blocks; start += kRunBlocks) {
    const int count = blocks - start < kRunBlocks ? blocks - start : kRunBlocks;
    chromaRun(u + start * 4, v + start * 4, count, terms);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* luma = y[r] + start * 8;
      uint8_t* out = d[r] + start * 8 * RgbBytes;
      for (int i = 0; i < count; ++i)
        storeRgb<RgbBytes>(out + i * 8 * RgbBytes,
                           fixedToRgb<RgbBytes>(planarLuma(luma + i * 8), terms[i]));
    }
  }
}

NIM_SSE41 void planar420RowsToRgb(const uint8_t* const y[2], const uint8_t* u, const uint8_t* v,
                                  uint8_t* const d[2], int rows, int blocks, int rgbBytes) {
  if (rgbBytes == 4)
    planarRowsToRgb<4>(y, u, v, d, rows, blocks);
  else
    planarRowsToRgb<3>(y, u, v, d, rows, blocks);
}

// The 16-bit lanes (B, R) and (G, A) of four BGRA pixels.
struct BgraWords {
  __m128i br, ga;
};

NIM_SSE41 inline BgraWords bgraWords(__m128i in) {
  return {_mm_and_si128(in, _mm_set1_epi16(0x00FF)), _mm_srli_epi16(in, 8)};
}

// Pixels 0-3 and 4-7 of RGB32, or of RGB24 spread to four bytes each (the
// fourth byte 0), reading the block's 24 bytes only.
template <int RgbBytes>
NIM_SSE41 inline void bgraWords8(const uint8_t* p, BgraWords* first, BgraWords* second) {
  if (RgbBytes == 4) {
    *first = bgraWords(load(p));
    *second = bgraWords(load(p + 16));
    return;
  }
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i low = load(p), high = load8(p + 16);
  *first = bgraWords(_mm_shuffle_epi8(low, spread));
  *second = bgraWords(_mm_shuffle_epi8(_mm_alignr_epi8(high, low, 12), spread));
}

// (RgbToLuma - 16) of four pixels in 32 bits. The luma coefficients are all
// even: halved, they fit 16-bit lanes, and the sum is shifted by 15.
NIM_SSE41 inline __m128i lumaOf4(const BgraWords& w) {
  const __m128i sum = _mm_add_epi32(_mm_madd_epi16(w.br, pair16(3208, 8414)),
                                    _mm_madd_epi16(w.ga, pair16(16519, 0)));
  return _mm_srai_epi32(sum, 15);
}

// The channel sums of the pixel pairs of pixels 0-3 (a) and 4-7 (b), in
// pair order.
NIM_SSE41 inline __m128i pairSums(__m128i a, __m128i b) {
  const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
  return _mm_add_epi16(_mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                       _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))));
}

// RgbSumsToU or RgbSumsToV (brCoef: the B and R coefficients, gCoef: G) of
// the channel sums of pixel pairs (Shift 17) or 2x2 blocks (18), less 128.
template <int Shift>
NIM_SSE41 inline __m128i chromaOfSums(__m128i sumsBr, __m128i sumsGa, __m128i brCoef,
                                      __m128i gCoef) {
  return _mm_srai_epi32(
      _mm_add_epi32(_mm_madd_epi16(sumsBr, brCoef), _mm_madd_epi16(sumsGa, gCoef)), Shift);
}

NIM_SSE41 inline __m128i uOfSums17(__m128i br, __m128i ga) {
  return chromaOfSums<17>(br, ga, pair16(28784, -9713), pair16(-19070, 0));
}
NIM_SSE41 inline __m128i vOfSums17(__m128i br, __m128i ga) {
  return chromaOfSums<17>(br, ga, pair16(-4681, 28784), pair16(-24103, 0));
}

// Eight pixels of RGB32 or RGB24 to four macropixels.
template <bool Uyvy, int RgbBytes>
NIM_SSE41 inline void rgbToPackedBlock(const uint8_t* s, uint8_t* d) {
  BgraWords a, b;
  bgraWords8<RgbBytes>(s, &a, &b);
  const __m128i luma = _mm_add_epi16(_mm_packs_epi32(lumaOf4(a), lumaOf4(b)), _mm_set1_epi16(16));
  const __m128i sumsBr = pairSums(a.br, b.br), sumsGa = pairSums(a.ga, b.ga);
  const __m128i uv = _mm_add_epi16(
      _mm_packs_epi32(uOfSums17(sumsBr, sumsGa), vOfSums17(sumsBr, sumsGa)), _mm_set1_epi16(128));
  // Y0-Y7, U0-U3, V0-V3 to macropixels.
  const __m128i order = Uyvy ? _mm_setr_epi8(8, 0, 12, 1, 9, 2, 13, 3, 10, 4, 14, 5, 11, 6, 15, 7)
                             : _mm_setr_epi8(0, 8, 1, 12, 2, 9, 3, 13, 4, 10, 5, 14, 6, 11, 7, 15);
  store(d, _mm_shuffle_epi8(_mm_packus_epi16(luma, uv), order));
}

template <bool Uyvy, int RgbBytes>
NIM_SSE41 void rgbRowToPacked(const uint8_t* src, uint8_t* dst, int blocks) {
  for (int i = 0; i < blocks; ++i)
    rgbToPackedBlock<Uyvy, RgbBytes>(src + i * 8 * RgbBytes, dst + i * 16);
}

NIM_SSE41 void rgb32ToPacked422(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy) {
  uyvy ? rgbRowToPacked<true, 4>(src, dst, blocks) : rgbRowToPacked<false, 4>(src, dst, blocks);
}

NIM_SSE41 void rgb24ToPacked422(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy) {
  uyvy ? rgbRowToPacked<true, 3>(src, dst, blocks) : rgbRowToPacked<false, 3>(src, dst, blocks);
}

// The lumas of eight pixels of a row pair (top, then bottom) and the U and
// V of their four 2x2 blocks less 128 (32-bit lanes), with the plain path's
// integer results.
struct PairTerms {
  __m128i lumaTop, lumaBottom;
  __m128i u, v;
};

template <int RgbBytes>
NIM_SSE41 inline PairTerms rowPairTerms(const uint8_t* top, const uint8_t* bottom) {
  BgraWords t0, t1, b0, b1;
  bgraWords8<RgbBytes>(top, &t0, &t1);
  bgraWords8<RgbBytes>(bottom, &b0, &b1);
  const __m128i sumsBr = pairSums(_mm_add_epi16(t0.br, b0.br), _mm_add_epi16(t1.br, b1.br));
  const __m128i sumsGa = pairSums(_mm_add_epi16(t0.ga, b0.ga), _mm_add_epi16(t1.ga, b1.ga));
  return {_mm_packs_epi32(lumaOf4(t0), lumaOf4(t1)), _mm_packs_epi32(lumaOf4(b0), lumaOf4(b1)),
          chromaOfSums<18>(sumsBr, sumsGa, pair16(28784, -9713), pair16(-19070, 0)),
          chromaOfSums<18>(sumsBr, sumsGa, pair16(-4681, 28784), pair16(-24103, 0))};
}

// Sixteen pixels of a row pair: two blocks' terms packed together, so that
// each row's lumas and each chroma plane's samples take one store.
template <int RgbBytes>
NIM_SSE41 inline void rgbRowPairTo420Twice(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop,
                                           uint8_t* yBottom, uint8_t* u, uint8_t* v) {
  const PairTerms a = rowPairTerms<RgbBytes>(top, bottom);
  const PairTerms b = rowPairTerms<RgbBytes>(top + 8 * RgbBytes, bottom + 8 * RgbBytes);
  const __m128i sixteen = _mm_set1_epi8(16);
  store(yTop, _mm_add_epi8(_mm_packus_epi16(a.lumaTop, b.lumaTop), sixteen));
  store(yBottom, _mm_add_epi8(_mm_packus_epi16(a.lumaBottom, b.lumaBottom), sixteen));
  // U 0-7, V 0-7 as signed bytes (-112..112), then 128 added.
  const __m128i bytes =
      _mm_add_epi8(_mm_packs_epi16(_mm_packs_epi32(a.u, b.u), _mm_packs_epi32(a.v, b.v)),
                   _mm_set1_epi8(static_cast<char>(128)));
  store8(u, bytes);
  _mm_storeh_pi(reinterpret_cast<__m64*>(v), _mm_castsi128_ps(bytes));
}

// Eight pixels of a row pair: 8 lumas per row, 4 U and 4 V.
template <int RgbBytes>
NIM_SSE41 inline void rgbRowPairTo420Block(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop,
                                           uint8_t* yBottom, uint8_t* u, uint8_t* v) {
  const PairTerms t = rowPairTerms<RgbBytes>(top, bottom);
  const __m128i luma = _mm_add_epi8(_mm_packus_epi16(t.lumaTop, t.lumaBottom), _mm_set1_epi8(16));
  store8(yTop, luma);
  store8(yBottom, _mm_srli_si128(luma, 8));
  const __m128i words = _mm_packs_epi32(t.u, t.v);
  const __m128i bytes =
      _mm_add_epi8(_mm_packs_epi16(words, words), _mm_set1_epi8(static_cast<char>(128)));
  store4(u, bytes);
  store4(v, _mm_srli_si128(bytes, 4));
}

template <int RgbBytes>
NIM_SSE41 void rowPairTo420(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop,
                            uint8_t* yBottom, uint8_t* u, uint8_t* v, int blocks) {
  int i = 0;
  for (; i + 2 <= blocks; i += 2) {
    const int at = i * 8 * RgbBytes;
    rgbRowPairTo420Twice<RgbBytes>(top + at, bottom + at, yTop + i * 8, yBottom + i * 8, u + i * 4,
                                   v + i * 4);
  }
  if (i < blocks) {
    const int at = i * 8 * RgbBytes;
    rgbRowPairTo420Block<RgbBytes>(top + at, bottom + at, yTop + i * 8, yBottom + i * 8, u + i * 4,
                                   v + i * 4);
  }
}

NIM_SSE41 void rgbRowPairTo420(const uint8_t* top, const uint8_t* bottom, int rgbBytes,
                               uint8_t* yTop, uint8_t* yBottom, uint8_t* u, uint8_t* v,
                               int blocks) {
  if (rgbBytes == 4)
    rowPairTo420<4>(top, bottom, yTop, yBottom, u, v, blocks);
  else
    rowPairTo420<3>(top, bottom, yTop, yBottom, u, v, blocks);
}

}  // namespace

const YuvRgbBlocks kBlocks = {
    8,   0, packed422ToRgb, planar420RowsToRgb, rgb32ToPacked422, rgbRowPairTo420, rgb24ToPacked422,
    true};

}  // namespace sse41
}  // namespace nim
