// Compiled for AVX2 function by function; only called when the kernels'
// feature mask has CPU_FEATURE_KERNEL_AVX2. The arithmetic is that of the
// SSE2 blocks in YuvRgb.cpp, two 128-bit halves at a time.
#include "YuvRgbAvx2.h"

#include <immintrin.h>

// The target attribute lets each marked function, the lambda below included, use AVX2 intrinsics
// while the rest is built for the baseline processor.
#define NIM_AVX2 __attribute__((target("avx2")))

namespace nim {
namespace avx2 {
namespace {

// Puts lo in the low and hi in the high 16 bits of every 32-bit lane, so _mm256_madd_epi16 of a
// lane [a, b] gives a*lo + b*hi.
NIM_AVX2 inline __m256i pair16(int lo, int hi) {
  const uint32_t packed = (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16) |
                          static_cast<uint16_t>(lo);
  return _mm256_set1_epi32(static_cast<int>(packed));
}

NIM_AVX2 inline __m256i load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
NIM_AVX2 inline void store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Sixteen pixels: 32 bytes of 4:2:2 in, 64 bytes of B, G, R, A (alpha 255) out.
template <bool Uyvy>
NIM_AVX2 inline void packedToRgb32Block(const uint8_t* s, uint8_t* d) {
  const __m256i in = load(s);
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i highWord = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u));
  // Each 16-bit lane holds one byte pair. YUY2 puts Y low and U or V high, and UYVY the reverse,
  // so uv holds U in even lanes and V in odd lanes.
  const __m256i y = Uyvy ? _mm256_srli_epi16(in, 8) : _mm256_and_si256(in, lowBytes);
  const __m256i uv = Uyvy ? _mm256_and_si256(in, lowBytes) : _mm256_srli_epi16(in, 8);
  const __m256i c = _mm256_sub_epi16(y, _mm256_set1_epi16(16));
  const __m256i de = _mm256_sub_epi16(uv, _mm256_set1_epi16(128));

  // 16.16 fixed point: for the even pixel, c*10773 plus c << 16 gives c*76309; lumaRight does the
  // same for the odd pixel from the high word.
  const __m256i lumaLeft = _mm256_add_epi32(_mm256_madd_epi16(c, pair16(10773, 0)), _mm256_slli_epi32(c, 16));
  const __m256i lumaRight = _mm256_add_epi32(_mm256_madd_epi16(c, pair16(0, 10773)), _mm256_and_si256(c, highWord));
  const __m256i e65536 = _mm256_and_si256(de, highWord);
  // Weights past the 16-bit range are split into a madd part and a shift. With d = U - 128 and e =
  // V - 128 shared by both pixels of a pair: B = d*132201, G = -25674*d - 53278*e, R = e*104597.
  const __m256i chromaB = _mm256_add_epi32(_mm256_madd_epi16(de, pair16(1129, 0)), _mm256_slli_epi32(de, 17));
  const __m256i chromaG = _mm256_sub_epi32(_mm256_madd_epi16(de, pair16(-25674, 12258)), e65536);
  const __m256i chromaR =
      _mm256_add_epi32(_mm256_madd_epi16(de, pair16(0, -26475)), _mm256_add_epi32(e65536, e65536));

  // The >> 16 of both pixels lands in one 16-bit lane each, in pixel order.
  auto channel = [&](__m256i chroma) NIM_AVX2 {
    // The logical shift leaves the even pixel's result in the low word, and the mask keeps the odd
    // pixel's in the high word. Example: Y 126 with U and V 128 gives c = 110, and 110*76309 >> 16
    // = 128 for every channel.
    const __m256i left = _mm256_srli_epi32(_mm256_add_epi32(lumaLeft, chroma), 16);
    const __m256i right = _mm256_and_si256(_mm256_add_epi32(lumaRight, chroma), highWord);
    return _mm256_or_si256(left, right);
  };
  // Packing with unsigned saturation clamps to 0..255.
  const __m256i br = _mm256_packus_epi16(channel(chromaB), channel(chromaR));
  const __m256i ga = _mm256_packus_epi16(channel(chromaG), _mm256_set1_epi16(255));
  const __m256i bg = _mm256_unpacklo_epi8(br, ga);
  const __m256i ra = _mm256_unpackhi_epi8(br, ga);
  // Unpacking works within each 128-bit half: lo holds pixels 0-3 and 8-11,
  // hi pixels 4-7 and 12-15.
  const __m256i lo = _mm256_unpacklo_epi16(bg, ra);
  const __m256i hi = _mm256_unpackhi_epi16(bg, ra);
  store(d, _mm256_permute2x128_si256(lo, hi, 0x20));
  store(d + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
}

// [a0 b0 a1 b1], [a2 b2 a3 b3] -> [a0+b0 .. a3+b3] in each 128-bit half.
NIM_AVX2 inline __m256i addPairs32(__m256i x, __m256i y) {
  const __m256 fx = _mm256_castsi256_ps(x), fy = _mm256_castsi256_ps(y);
  const __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(fx, fy, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i odd = _mm256_castps_si256(_mm256_shuffle_ps(fx, fy, _MM_SHUFFLE(3, 1, 3, 1)));
  return _mm256_add_epi32(even, odd);
}

// Four lumas per half from B, G, R, A words. G's weight of 33038 is over 32767, the largest madd
// factor, so the shuffle repeats G with 16519 twice: the lane sums are B*6416 + G*16519 and
// R*16828 + G*16519.
NIM_AVX2 inline __m256i lumaOf4(__m256i p01, __m256i p23) {
  const __m256i coef = _mm256_set_epi16(16519, 16828, 16519, 6416, 16519, 16828, 16519, 6416,
                                        16519, 16828, 16519, 6416, 16519, 16828, 16519, 6416);
  const __m256i m01 = _mm256_madd_epi16(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p01, 0x64), 0x64), coef);
  const __m256i m23 = _mm256_madd_epi16(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p23, 0x64), 0x64), coef);
  // Adds the two parts of each pixel, then shifts right by 16 and adds 16. White gives 56282*255
  // >> 16 = 218, so 234; black gives 16.
  return _mm256_add_epi32(_mm256_srai_epi32(addPairs32(m01, m23), 16), _mm256_set1_epi32(16));
}

// Each channel sum spans two 32-bit lanes (B, G and R, A), and madd with addPairs32 gives one
// total per sum. Shift is 16 plus log2 of the pixels summed: 17 for a pair, 18 for a 2x2 block.
// Gray 128 gives U and V of 128, since U's weights add to 1 and V's to 0.
template <int Shift = 17>
NIM_AVX2 inline __m256i chromaOf4(__m256i s01, __m256i s23, __m256i coef) {
  const __m256i sum = addPairs32(_mm256_madd_epi16(s01, coef), _mm256_madd_epi16(s23, coef));
  return _mm256_add_epi32(_mm256_srai_epi32(sum, Shift), _mm256_set1_epi32(128));
}

// Channel sums of the pixel pairs (0, 1), (2, 3) | (4, 5), (6, 7).
NIM_AVX2 inline __m256i pairSums(__m256i p01, __m256i p23) {
  return _mm256_add_epi16(_mm256_unpacklo_epi64(p01, p23), _mm256_unpackhi_epi64(p01, p23));
}

// The B, G, R coefficients of U or V for each BGRA pixel sum (A counts 0).
NIM_AVX2 inline __m256i chromaCoefficients(int b, int g, int r) {
  return _mm256_set_epi16(0, r, g, b, 0, r, g, b, 0, r, g, b, 0, r, g, b);
}

template <bool Uyvy>
NIM_AVX2 inline void rgb32ToPackedBlock(const uint8_t* s, uint8_t* d) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i in0 = load(s);       // pixels 0-3 | 4-7
  const __m256i in1 = load(s + 32);  // pixels 8-11 | 12-15
  // Widening against zero works within each half, so p01 holds pixels 0, 1 | 4, 5, p23 holds 2, 3
  // | 6, 7, p45 holds 8, 9 | 12, 13, and p67 holds 10, 11 | 14, 15.
  const __m256i p01 = _mm256_unpacklo_epi8(in0, zero), p23 = _mm256_unpackhi_epi8(in0, zero);
  const __m256i p45 = _mm256_unpacklo_epi8(in1, zero), p67 = _mm256_unpackhi_epi8(in1, zero);
  // Signed packing saturates at 16 bits, and lumas lie in 16..234, so they pass through unchanged.
  const __m256i luma = _mm256_packs_epi32(lumaOf4(p01, p23), lumaOf4(p45, p67));
  const __m256i s01 = pairSums(p01, p23);
  const __m256i s23 = pairSums(p45, p67);
  const __m256i uCoef = chromaCoefficients(28784, -19070, -9713);
  const __m256i vCoef = chromaCoefficients(-4681, -24103, 28784);
  const __m256i u = chromaOf4(s01, s23, uCoef);
  const __m256i v = chromaOf4(s01, s23, vCoef);
  // U and V come out in 16..239 (the largest U is 510*28784 >> 17 = 111, plus 128), so each lane
  // holds U in its low word and V in its high word.
  const __m256i uv = _mm256_and_si256(_mm256_or_si256(u, _mm256_slli_epi32(v, 16)), _mm256_set1_epi16(0x00FF));
  // Word i takes Y_i in one byte and U or V in the other, giving Y U Y V for YUY2 and U Y V Y for
  // UYVY.
  const __m256i out = Uyvy ? _mm256_or_si256(uv, _mm256_slli_epi16(luma, 8))
                           : _mm256_or_si256(luma, _mm256_slli_epi16(uv, 8));
  // The halves hold pixels 0-3, 8-11 | 4-7, 12-15: put the quarters in order.
  store(d, _mm256_permute4x64_epi64(out, _MM_SHUFFLE(3, 1, 2, 0)));
}

// Sixteen lumas of one row: pixels 0-3 | 4-7 and 8-11 | 12-15 as 32-bit
// lanes, in order as bytes.
NIM_AVX2 inline __m128i lumaOf16(__m256i p01, __m256i p23, __m256i p45, __m256i p67) {
  // Reordering the 64-bit quarters before the byte pack puts the 16 lumas in pixel order.
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(lumaOf4(p01, p23), lumaOf4(p45, p67)),
                                                 _MM_SHUFFLE(3, 1, 2, 0));
  return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// Sixteen pixels of a row pair: 16 lumas per row, 8 U and 8 V.
NIM_AVX2 inline void rgb32RowPairTo420Block(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop,
                                            uint8_t* yBottom, uint8_t* u, uint8_t* v) {
  // Sixteen pixels of two rows: each U and V comes from a 2x2 block summed across both rows, hence
  // Shift 18.
  const __m256i zero = _mm256_setzero_si256();
  const __m256i t0 = load(top), t1 = load(top + 32), b0 = load(bottom), b1 = load(bottom + 32);
  const __m256i t01 = _mm256_unpacklo_epi8(t0, zero), t23 = _mm256_unpackhi_epi8(t0, zero);
  const __m256i t45 = _mm256_unpacklo_epi8(t1, zero), t67 = _mm256_unpackhi_epi8(t1, zero);
  const __m256i b01 = _mm256_unpacklo_epi8(b0, zero), b23 = _mm256_unpackhi_epi8(b0, zero);
  const __m256i b45 = _mm256_unpacklo_epi8(b1, zero), b67 = _mm256_unpackhi_epi8(b1, zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(yTop), lumaOf16(t01, t23, t45, t67));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(yBottom), lumaOf16(b01, b23, b45, b67));

  // Blocks 0, 1 | 2, 3 and 4, 5 | 6, 7.
  const __m256i s01 = _mm256_add_epi16(pairSums(t01, t23), pairSums(b01, b23));
  const __m256i s23 = _mm256_add_epi16(pairSums(t45, t67), pairSums(b45, b67));
  const __m256i uCoef = chromaCoefficients(28784, -19070, -9713);
  const __m256i vCoef = chromaCoefficients(-4681, -24103, 28784);
  // The sums come as blocks 0 1 4 5 | 2 3 6 7: put them in order.
  const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  // Lane i of the result takes lane order[i], which gives blocks 0 to 7 in order.
  const __m256i uu = _mm256_permutevar8x32_epi32(chromaOf4<18>(s01, s23, uCoef), order);
  const __m256i vv = _mm256_permutevar8x32_epi32(chromaOf4<18>(s01, s23, vCoef), order);
  // Per half: U0-3 V0-3 | U4-7 V4-7 as words, then as bytes.
  const __m256i words = _mm256_packs_epi32(uu, vv);
  const __m256i bytes = _mm256_packus_epi16(words, words);
  const __m128i low = _mm256_castsi256_si128(bytes), high = _mm256_extracti128_si256(bytes, 1);
  const __m128i uBytes = _mm_unpacklo_epi32(low, high);                      // U0-3 U4-7
  // Shifting each half by 4 bytes skips its U bytes, so the same unpack picks V0-3 and V4-7.
  const __m128i vBytes = _mm_unpacklo_epi32(_mm_srli_si128(low, 4), _mm_srli_si128(high, 4));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(u), uBytes);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(v), vBytes);
}

}  // namespace

// Each block reads 64 bytes of each row and writes 16 lumas per row plus 8 U and 8 V; pixels past
// blocks x 16 are not touched.
NIM_AVX2 void Rgb32RowPairTo420(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop, uint8_t* yBottom,
                                uint8_t* u, uint8_t* v, int blocks) {
  for (int i = 0; i < blocks; ++i)
    rgb32RowPairTo420Block(top + i * 64, bottom + i * 64, yTop + i * 16, yBottom + i * 16, u + i * 8, v + i * 8);
}

// The uyvy flag picks the template for each block; each block reads 32 bytes and writes 64.
NIM_AVX2 void Packed422ToRgb32(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy) {
  for (int i = 0; i < blocks; ++i) {
    if (uyvy)
      packedToRgb32Block<true>(src + i * 32, dst + i * 64);
    else
      packedToRgb32Block<false>(src + i * 32, dst + i * 64);
  }
}

NIM_AVX2 void Rgb32ToPacked422(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy) {
  for (int i = 0; i < blocks; ++i) {
    if (uyvy)
      rgb32ToPackedBlock<true>(src + i * 64, dst + i * 32);
    else
      rgb32ToPackedBlock<false>(src + i * 64, dst + i * 32);
  }
}

}  // namespace avx2
}  // namespace nim
