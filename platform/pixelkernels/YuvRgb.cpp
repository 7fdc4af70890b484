#include "YuvRgb.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "ClipTable.h"
#include "RgbRows.h"
#include "YuvResample.h"
#include "CpuFeatures.h"
#include "Sse2Helpers.h"
#include "YuvRgbBlocks.h"

namespace nim {

// 16.16 fixed-point BT.601 coefficients.
namespace {
constexpr int kYScale = 76309;
constexpr int kUToB = 132201;
constexpr int kVToG = 53278;
constexpr int kUToG = 25674;
constexpr int kVToR = 104597;

constexpr int kBToY = 6416;
constexpr int kGToY = 33038;
constexpr int kRToY = 16828;
constexpr int kBToU = 28784;
constexpr int kGToU = 19070;
constexpr int kRToU = 9713;
constexpr int kRToV = 28784;
constexpr int kGToV = 24103;
constexpr int kBToV = 4681;
}  // namespace

void YuvToRgbPixel(int y, int u, int v, uint8_t* out) {
  const int c = y - 16, d = u - 128, e = v - 128;
  out[0] = Clip((kYScale * c + kUToB * d) >> 16);
  out[1] = Clip((kYScale * c - kVToG * e - kUToG * d) >> 16);
  out[2] = Clip((kYScale * c + kVToR * e) >> 16);
}

uint8_t RgbToLuma(int b, int g, int r) {
  return static_cast<uint8_t>(((kBToY * b + kGToY * g + kRToY * r) >> 16) + 16);
}

uint8_t RgbSumsToU(int sumB, int sumG, int sumR, int shift) {
  return static_cast<uint8_t>(((kBToU * sumB - kGToU * sumG - kRToU * sumR) >> shift) + 128);
}

uint8_t RgbSumsToV(int sumB, int sumG, int sumR, int shift) {
  return static_cast<uint8_t>(((kRToV * sumR - kGToV * sumG - kBToV * sumB) >> shift) + 128);
}

namespace {

bool useSse2() { return (KernelFeatureMask() & CPU_FEATURE_SSE2) != 0; }

// The wide blocks the mask allows, the widest first. For conversions to
// RGB, sets within 1 of the formula are left out when the widest set is
// exact.
class WideBlocks {
 public:
  enum Direction { kToYuv, kToRgb };
  explicit WideBlocks(Direction direction) {
    const int mask = KernelFeatureMask();
    const YuvRgbBlocks* allowed[3] = {};
    int count = 0;
    if (mask & CPU_FEATURE_KERNEL_AVX512) allowed[count++] = &avx512::kBlocks;
    if (mask & CPU_FEATURE_KERNEL_AVX2) allowed[count++] = &avx2::kBlocks;
    if (mask & CPU_FEATURE_KERNEL_SSE41) allowed[count++] = &sse41::kBlocks;
    for (int i = 0; i < count; ++i)
      if (direction == kToYuv || !allowed[i]->rgbWithinOne || allowed[0]->rgbWithinOne)
        m_blocks[m_count++] = allowed[i];
  }
  // The widest set, or null when the mask allows none.
  const YuvRgbBlocks* widest() const { return m_count ? m_blocks[0] : nullptr; }
  const YuvRgbBlocks* const* begin() const { return m_blocks; }
  const YuvRgbBlocks* const* end() const { return m_blocks + m_count; }

 private:
  const YuvRgbBlocks* m_blocks[3] = {};
  int m_count = 0;
};

// A run of wide blocks over rows that share a 4:2:0 chroma row: count
// blocks from pixel `from` on.
struct BlockRun {
  const YuvRgbBlocks* blocks;
  int from;
  int count;
};

// The runs of the wide blocks, the widest first, over rows of width pixels
// (rgbBytes each) that share a chroma row of chromaWidth columns: each block
// needs its chroma columns, and with restNeedsChroma the rest of the row, if
// any, needs a chroma column of its own.
class BlockRuns {
 public:
  BlockRuns(const WideBlocks& wide, int width, int chromaWidth, int rgbBytes,
            bool restNeedsChroma) {
    for (const YuvRgbBlocks* blocks : wide) {
      const int chromaBlocks = (chromaWidth - m_done / 2) / (blocks->pixels / 2);
      int count = std::min(blocks->fitting(width - m_done, rgbBytes), chromaBlocks);
      const int end = m_done + count * blocks->pixels;
      if (restNeedsChroma && count > 0 && end < width && end / 2 == chromaWidth) --count;
      if (count > 0) m_runs[m_count++] = {blocks, m_done, count};
      m_done += count * blocks->pixels;
    }
  }
  const BlockRun* begin() const { return m_runs; }
  const BlockRun* end() const { return m_runs + m_count; }
  // The pixels the runs cover from the row's start.
  int done() const { return m_done; }

 private:
  BlockRun m_runs[3] = {};
  int m_count = 0;
  int m_done = 0;
};

inline void putRgb(int y, int u, int v, uint8_t* out, int rgbBytes) {
  YuvToRgbPixel(y, u, v, out);
  if (rgbBytes == 4) out[3] = 0xFF;
}

// ---- 4:2:2 to RGB ------------------------------------------------------

void packed422ToRgbRow(const uint8_t* s, PackedYuvOrder o, uint8_t* d, int rgbBytes, int fromPixel,
                       int width) {
  for (int x = fromPixel; x < width; ++x) {
    const uint8_t* mp = s + (x / 2) * 4;
    putRgb(mp[(x & 1) ? o.y1 : o.y0], mp[o.u], mp[o.v], d + x * rgbBytes, rgbBytes);
  }
}

// Eight pixels (one 16-byte block) of YUY2 or UYVY to RGB32, with the same
// integer results as YuvToRgbPixel. Each 32-bit lane is one macropixel; the
// left and right pixels are computed in separate registers so that chroma
// needs no spreading, and every product is exact in 32 bits: coefficients
// above 16 bits are split as 65536 * whole + rest.
template <bool Uyvy>
inline void packed422ToRgb32Block(const uint8_t* s, uint8_t* d) {
  const __m128i in = sse2::Load(s);
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i highWord = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
  const __m128i y = Uyvy ? _mm_srli_epi16(in, 8) : _mm_and_si128(in, lowBytes);   // Y0, Y1
  const __m128i uv = Uyvy ? _mm_and_si128(in, lowBytes) : _mm_srli_epi16(in, 8);  // U, V
  const __m128i c = _mm_sub_epi16(y, _mm_set1_epi16(16));
  const __m128i de = _mm_sub_epi16(uv, _mm_set1_epi16(128));

  // 76309 * C = 10773 * C + 65536 * C, for the left and the right pixel.
  const __m128i lumaLeft =
      _mm_add_epi32(_mm_madd_epi16(c, sse2::Pair16(10773, 0)), _mm_slli_epi32(c, 16));
  const __m128i lumaRight =
      _mm_add_epi32(_mm_madd_epi16(c, sse2::Pair16(0, 10773)), _mm_and_si128(c, highWord));
  // 132201 * D; -25674 * D - 53278 * E; 104597 * E.
  const __m128i e65536 = _mm_and_si128(de, highWord);
  const __m128i chromaB =
      _mm_add_epi32(_mm_madd_epi16(de, sse2::Pair16(1129, 0)), _mm_slli_epi32(de, 17));
  const __m128i chromaG = _mm_sub_epi32(_mm_madd_epi16(de, sse2::Pair16(-25674, 12258)), e65536);
  const __m128i chromaR =
      _mm_add_epi32(_mm_madd_epi16(de, sse2::Pair16(0, -26475)), _mm_add_epi32(e65536, e65536));

  // The >> 16 of both pixels lands in one 16-bit lane each, in pixel order.
  auto channel = [&](__m128i chroma) {
    const __m128i left = _mm_srli_epi32(_mm_add_epi32(lumaLeft, chroma), 16);
    const __m128i right = _mm_and_si128(_mm_add_epi32(lumaRight, chroma), highWord);
    return _mm_or_si128(left, right);
  };
  // Packing with unsigned saturation clamps to 0..255.
  const __m128i br = _mm_packus_epi16(channel(chromaB), channel(chromaR));
  const __m128i ga = _mm_packus_epi16(channel(chromaG), _mm_set1_epi16(255));
  const __m128i bg = _mm_unpacklo_epi8(br, ga);
  const __m128i ra = _mm_unpackhi_epi8(br, ga);
  sse2::Store(d, _mm_unpacklo_epi16(bg, ra));
  sse2::Store(d + 16, _mm_unpackhi_epi16(bg, ra));
}

// One row by SSE2 blocks of 8 pixels, then pixel by pixel.
template <bool Uyvy>
void packed422ToRgb32RowSse2(const uint8_t* s, uint8_t* d, int width) {
  const int blocks = width / 8;
  for (int i = 0; i < blocks; ++i) packed422ToRgb32Block<Uyvy>(s + i * 16, d + i * 32);
  packed422ToRgbRow(s, Uyvy ? kUyvyOrder : kYuy2Order, d, 4, blocks * 8, width);
}

// A row by the wide blocks, then by SSE2 blocks to RGB32, or through a
// 32-bit scratch row to RGB24.
void packed422ToRgbRowFast(const uint8_t* s, bool uyvy, uint8_t* d, int rgbBytes, int width,
                           const WideBlocks& wide) {
  for (const YuvRgbBlocks* blocks : wide) {
    const int count = blocks->fitting(width, rgbBytes);
    if (count) blocks->packed422ToRgb(s, d, count, uyvy, rgbBytes);
    const int done = count * blocks->pixels;
    s += done * 2;
    d += done * rgbBytes;
    width -= done;
  }
  uint8_t* rgb32 = rgbBytes == 4 ? d : ScratchRow(0, width * 4);
  if (uyvy)
    packed422ToRgb32RowSse2<true>(s, rgb32, width);
  else
    packed422ToRgb32RowSse2<false>(s, rgb32, width);
  if (rgbBytes == 3) Rgb32RowToRgb24(rgb32, d, width);
}

// ---- RGB to 4:2:2 ------------------------------------------------------

void rgbToPacked422Row(const uint8_t* s, int rgbBytes, uint8_t* d, PackedYuvOrder o, int fromPixel,
                       int width) {
  for (int x = fromPixel; x < width; x += 2) {
    const uint8_t* p0 = s + x * rgbBytes;
    // An odd width has no right pixel: the left one stands in for it.
    const uint8_t* p1 = x + 1 < width ? p0 + rgbBytes : p0;
    uint8_t* mp = d + (x / 2) * 4;
    mp[o.y0] = RgbToLuma(p0[0], p0[1], p0[2]);
    mp[o.y1] = RgbToLuma(p1[0], p1[1], p1[2]);
    mp[o.u] = RgbSumsToU(p0[0] + p1[0], p0[1] + p1[1], p0[2] + p1[2], 17);
    mp[o.v] = RgbSumsToV(p0[0] + p1[0], p0[1] + p1[1], p0[2] + p1[2], 17);
  }
}

// Luma of four BGRA pixels (held as 16-bit lanes in two registers) in 32 bits.
inline __m128i lumaOf4(__m128i p01, __m128i p23) {
  // B G R A -> B G R G, so that one madd pair gives 6416B + 16519G and the
  // other 16828R + 16519G (33038 = 2 * 16519 does not fit a signed lane).
  const __m128i coef = _mm_set_epi16(16519, kRToY, 16519, kBToY, 16519, kRToY, 16519, kBToY);
  const __m128i m01 =
      _mm_madd_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(p01, 0x64), 0x64), coef);
  const __m128i m23 =
      _mm_madd_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(p23, 0x64), 0x64), coef);
  const __m128i sum = sse2::AddPairs32(m01, m23);
  return _mm_add_epi32(_mm_srai_epi32(sum, 16), _mm_set1_epi32(16));
}

// Channel sums of the pixel pairs (0, 1) and (2, 3).
inline __m128i pairSums(__m128i p01, __m128i p23) {
  return _mm_add_epi16(_mm_unpacklo_epi64(p01, p23), _mm_unpackhi_epi64(p01, p23));
}

// The B, G, R coefficients of U or V for each BGRA pixel sum (A counts 0).
inline __m128i chromaCoefficients(int b, int g, int r) {
  return _mm_set_epi16(0, r, g, b, 0, r, g, b);
}

// Chroma of four pixel pairs (Shift 17) or 2x2 blocks (Shift 18) whose
// channel sums are in s01 and s23.
template <int Shift = 17>
inline __m128i chromaOf4(__m128i s01, __m128i s23, __m128i coef) {
  const __m128i sum = sse2::AddPairs32(_mm_madd_epi16(s01, coef), _mm_madd_epi16(s23, coef));
  return _mm_add_epi32(_mm_srai_epi32(sum, Shift), _mm_set1_epi32(128));
}

template <bool Uyvy>
inline void rgb32ToPacked422Block(const uint8_t* s, uint8_t* d) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i in0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i in1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
  const __m128i p01 = _mm_unpacklo_epi8(in0, zero), p23 = _mm_unpackhi_epi8(in0, zero);
  const __m128i p45 = _mm_unpacklo_epi8(in1, zero), p67 = _mm_unpackhi_epi8(in1, zero);

  const __m128i luma = _mm_packs_epi32(lumaOf4(p01, p23), lumaOf4(p45, p67));

  // Channel sums of each pair: macropixels 0, 1 and 2, 3.
  const __m128i s01 = pairSums(p01, p23);
  const __m128i s23 = pairSums(p45, p67);
  const __m128i uCoef = chromaCoefficients(kBToU, -kGToU, -kRToU);
  const __m128i vCoef = chromaCoefficients(-kBToV, -kGToV, kRToV);
  const __m128i u = chromaOf4(s01, s23, uCoef);
  const __m128i v = chromaOf4(s01, s23, vCoef);
  // U0 V0 U1 V1 ... as 16-bit lanes, each reduced to its byte.
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i uv = _mm_and_si128(_mm_or_si128(u, _mm_slli_epi32(v, 16)), lowBytes);
  const __m128i out =
      Uyvy ? _mm_or_si128(uv, _mm_slli_epi16(luma, 8)) : _mm_or_si128(luma, _mm_slli_epi16(uv, 8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}

template <bool Uyvy>
void rgb32ToPacked422RowSse2(const uint8_t* s, uint8_t* d, int width, const WideBlocks& wide) {
  int done = 0;
  for (const YuvRgbBlocks* blocks : wide) {
    const int count = (width - done) / blocks->pixels;
    if (count) blocks->rgb32ToPacked422(s + done * 4, d + done * 2, count, Uyvy);
    done += count * blocks->pixels;
  }
  const int blocks = width / 8;
  for (int i = done / 8; i < blocks; ++i) rgb32ToPacked422Block<Uyvy>(s + i * 32, d + i * 16);
  rgbToPacked422Row(s, 4, d, Uyvy ? kUyvyOrder : kYuy2Order, blocks * 8, width);
}

// A row of RGB32; of RGB24 straight by the widest blocks where they take
// it, else through a 32-bit scratch row.
void rgbToPacked422RowFast(const uint8_t* s, int rgbBytes, uint8_t* d, bool uyvy, int width,
                           const WideBlocks& wide) {
  const uint8_t* rgb32 = s;
  const YuvRgbBlocks* widest = wide.widest();
  if (rgbBytes == 3 && widest && widest->rgb24ToPacked422) {
    // Whole macropixels only, so that the rest starts at a macropixel.
    const int count = widest->fitting(width, 3);
    if (count) widest->rgb24ToPacked422(s, d, count, uyvy);
    const int done = count * widest->pixels;
    rgbToPacked422Row(s, 3, d, uyvy ? kUyvyOrder : kYuy2Order, done, width);
    return;
  }
  if (rgbBytes == 3) {
    uint8_t* row = ScratchRow(0, width * 4);
    Rgb24RowToRgb32(s, row, width);
    rgb32 = row;
  }
  if (uyvy)
    rgb32ToPacked422RowSse2<true>(rgb32, d, width, wide);
  else
    rgb32ToPacked422RowSse2<false>(rgb32, d, width, wide);
}

// ---- RGB to 4:2:0 ------------------------------------------------------

// Eight pixels of a row pair (RGB32): the luma of both rows and the chroma
// of their four 2x2 blocks, with the plain path's integer results.
inline void rgb32RowPairTo420Block(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop,
                                   uint8_t* yBottom, uint8_t* u, uint8_t* v) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i t0 = sse2::Load(top), t1 = sse2::Load(top + 16);
  const __m128i b0 = sse2::Load(bottom), b1 = sse2::Load(bottom + 16);
  const __m128i t01 = _mm_unpacklo_epi8(t0, zero), t23 = _mm_unpackhi_epi8(t0, zero);
  const __m128i t45 = _mm_unpacklo_epi8(t1, zero), t67 = _mm_unpackhi_epi8(t1, zero);
  const __m128i b01 = _mm_unpacklo_epi8(b0, zero), b23 = _mm_unpackhi_epi8(b0, zero);
  const __m128i b45 = _mm_unpacklo_epi8(b1, zero), b67 = _mm_unpackhi_epi8(b1, zero);
  const __m128i lumaTop = _mm_packs_epi32(lumaOf4(t01, t23), lumaOf4(t45, t67));
  const __m128i lumaBottom = _mm_packs_epi32(lumaOf4(b01, b23), lumaOf4(b45, b67));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(yTop), _mm_packus_epi16(lumaTop, lumaTop));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(yBottom), _mm_packus_epi16(lumaBottom, lumaBottom));

  // Channel sums of each 2x2 block: blocks 0, 1 and 2, 3.
  const __m128i s01 = _mm_add_epi16(pairSums(t01, t23), pairSums(b01, b23));
  const __m128i s23 = _mm_add_epi16(pairSums(t45, t67), pairSums(b45, b67));
  const __m128i uCoef = chromaCoefficients(kBToU, -kGToU, -kRToU);
  const __m128i vCoef = chromaCoefficients(-kBToV, -kGToV, kRToV);
  const __m128i uv =
      _mm_packs_epi32(chromaOf4<18>(s01, s23, uCoef), chromaOf4<18>(s01, s23, vCoef));
  const __m128i bytes = _mm_packus_epi16(uv, uv);  // U0..U3 V0..V3
  const int uBytes = _mm_cvtsi128_si32(bytes);
  const int vBytes = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 4));
  std::memcpy(u, &uBytes, 4);
  std::memcpy(v, &vBytes, 4);
}

// Luma of one row (RGB32) by blocks of 8, then pixel by pixel.
void rgb32LumaRow(const uint8_t* s, uint8_t* y, int width) {
  const __m128i zero = _mm_setzero_si128();
  const int blocks = width / 8;
  for (int i = 0; i < blocks; ++i) {
    const __m128i in0 = sse2::Load(s + i * 32), in1 = sse2::Load(s + i * 32 + 16);
    const __m128i luma =
        _mm_packs_epi32(lumaOf4(_mm_unpacklo_epi8(in0, zero), _mm_unpackhi_epi8(in0, zero)),
                        lumaOf4(_mm_unpacklo_epi8(in1, zero), _mm_unpackhi_epi8(in1, zero)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(y + i * 8), _mm_packus_epi16(luma, luma));
  }
  for (int x = blocks * 8; x < width; ++x) y[x] = RgbToLuma(s[4 * x], s[4 * x + 1], s[4 * x + 2]);
}

// A row as RGB32: itself, or its copy in scratch row index.
const uint8_t* asRgb32Row(const uint8_t* s, int rgbBytes, int width, int index) {
  if (rgbBytes == 4) return s;
  uint8_t* row = ScratchRow(index, width * 4);
  Rgb24RowToRgb32(s, row, width);
  return row;
}

// Pixels fromPixel (even) to width of a row pair: SSE2 blocks of 8 pixels
// on RGB32 rows, then pixel by pixel.
void rgbRowPairTo420Sse2(const uint8_t* srcTop, const uint8_t* srcBottom, int rgbBytes,
                         uint8_t* yTop, uint8_t* yBottom, uint8_t* u, uint8_t* v, int fromPixel,
                         int width, int chromaWidth) {
  const int from = fromPixel / 2;
  width -= fromPixel;
  chromaWidth -= from;
  const uint8_t* top = asRgb32Row(srcTop + fromPixel * rgbBytes, rgbBytes, width, 0);
  const uint8_t* bottom = asRgb32Row(srcBottom + fromPixel * rgbBytes, rgbBytes, width, 1);
  yTop += fromPixel;
  yBottom += fromPixel;
  u += from;
  v += from;
  const int blocks = chromaWidth / 4;  // 8 pixels each
  for (int i = 0; i < blocks; ++i)
    rgb32RowPairTo420Block(top + i * 32, bottom + i * 32, yTop + i * 8, yBottom + i * 8, u + i * 4,
                           v + i * 4);
  for (int x = blocks * 8; x < width; ++x) {
    yTop[x] = RgbToLuma(top[4 * x], top[4 * x + 1], top[4 * x + 2]);
    yBottom[x] = RgbToLuma(bottom[4 * x], bottom[4 * x + 1], bottom[4 * x + 2]);
  }
  for (int cx = blocks * 4; cx < chromaWidth; ++cx) {
    const uint8_t* a = top + 8 * cx;
    const uint8_t* b = bottom + 8 * cx;
    int sum[3];
    for (int ch = 0; ch < 3; ++ch) sum[ch] = a[ch] + a[ch + 4] + b[ch] + b[ch + 4];
    u[cx] = RgbSumsToU(sum[0], sum[1], sum[2], 18);
    v[cx] = RgbSumsToV(sum[0], sum[1], sum[2], 18);
  }
}

// Row pairs by the wide blocks, read straight from RGB32 or RGB24, the rest
// by SSE2 blocks.
void rgbToPlanar420Sse2(const uint8_t* src, int srcStride, int rgbBytes,
                        const Planes420<uint8_t>& dst, int width, int height) {
  const int chromaRows = std::min(dst.chromaHeight, height / 2);
  const int chromaWidth = std::min(dst.chromaWidth, width / 2);
  const BlockRuns runs(WideBlocks(WideBlocks::kToYuv), width, chromaWidth, rgbBytes, false);
  int row = 0;
  for (int cy = 0; cy < chromaRows; ++cy, row += 2) {
    const uint8_t* top = src + static_cast<ptrdiff_t>(row) * srcStride;
    const uint8_t* bottom = top + srcStride;
    uint8_t* yTop = dst.y + static_cast<ptrdiff_t>(row) * dst.yStride;
    uint8_t* yBottom = yTop + dst.yStride;
    uint8_t* u = dst.u + static_cast<ptrdiff_t>(cy) * dst.chromaStride;
    uint8_t* v = dst.v + static_cast<ptrdiff_t>(cy) * dst.chromaStride;
    for (const BlockRun& run : runs) {
      const int at = run.from * rgbBytes, chromaAt = run.from / 2;
      run.blocks->rgbRowPairTo420(top + at, bottom + at, rgbBytes, yTop + run.from,
                                  yBottom + run.from, u + chromaAt, v + chromaAt, run.count);
    }
    if (runs.done() < width)
      rgbRowPairTo420Sse2(top, bottom, rgbBytes, yTop, yBottom, u, v, runs.done(), width,
                          chromaWidth);
  }
  // Rows without a partner row (odd height) get luma only.
  for (; row < height; ++row)
    rgb32LumaRow(asRgb32Row(src + static_cast<ptrdiff_t>(row) * srcStride, rgbBytes, width, 0),
                 dst.y + static_cast<ptrdiff_t>(row) * dst.yStride, width);
}

bool isUyvy(PackedYuvOrder o) { return o.y0 == kUyvyOrder.y0; }

// The chroma sample of a 4:2:0 plane for pixel (x, y); a frame narrower or
// lower than two pixels has no chroma and counts as grey.
inline int chromaAt(const uint8_t* plane, const Planes420<const uint8_t>& p, int x, int y) {
  if (p.chromaWidth == 0 || p.chromaHeight == 0) return 128;
  const int cx = x / 2 < p.chromaWidth ? x / 2 : p.chromaWidth - 1;
  const int cy = y / 2 < p.chromaHeight ? y / 2 : p.chromaHeight - 1;
  return plane[static_cast<ptrdiff_t>(cy) * p.chromaStride + cx];
}

// Pixels fromPixel (even) to width of a row: laid out as YUY2 in a scratch
// row (the chroma of its block row beside its luma), then converted as
// packed 4:2:2.
void planar420RowToRgb(const Planes420<const uint8_t>& src, int row, uint8_t* d, int rgbBytes,
                       int fromPixel, int width, const WideBlocks& wide) {
  const bool hasChroma = src.chromaWidth > 0 && src.chromaHeight > 0;
  const int cy = hasChroma ? std::min(row / 2, src.chromaHeight - 1) : 0;
  const int cx = fromPixel / 2;
  Planes420<const uint8_t> line = src;
  line.y = src.y + static_cast<ptrdiff_t>(row) * src.yStride + fromPixel;
  line.u = src.u + static_cast<ptrdiff_t>(cy) * src.chromaStride + cx;
  line.v = src.v + static_cast<ptrdiff_t>(cy) * src.chromaStride + cx;
  line.chromaWidth = hasChroma ? src.chromaWidth - cx : 0;
  line.chromaHeight = hasChroma ? 1 : 0;
  const int rest = width - fromPixel;
  uint8_t* packed = ScratchRow(1, (rest + 1) / 2 * 4);
  Planar420ToPacked422(line, packed, 0, kYuy2Order, rest, 1);
  packed422ToRgbRowFast(packed, false, d + fromPixel * rgbBytes, rgbBytes, rest, wide);
}

// The rows of each chroma row are converted together by the wide blocks (the
// chroma terms once for both); the rest of each row as above.
void planar420ToRgbFast(const Planes420<const uint8_t>& src, uint8_t* dst, int dstStride,
                        int rgbBytes, int width, int height) {
  const bool hasChroma = src.chromaWidth > 0 && src.chromaHeight > 0;
  const WideBlocks wide(WideBlocks::kToRgb);
  const BlockRuns runs(wide, width, hasChroma ? src.chromaWidth : 0, rgbBytes, true);
  const int done = runs.done();
  const int step = done ? 2 : 1;
  for (int row = 0; row < height; row += step) {
    const int rows = std::min(step, height - row);
    const int cy = done ? std::min(row / 2, src.chromaHeight - 1) : 0;
    const uint8_t* u = src.u + static_cast<ptrdiff_t>(cy) * src.chromaStride;
    const uint8_t* v = src.v + static_cast<ptrdiff_t>(cy) * src.chromaStride;
    for (const BlockRun& run : runs) {
      const uint8_t* const y[2] = {
          src.y + static_cast<ptrdiff_t>(row) * src.yStride + run.from,
          src.y + static_cast<ptrdiff_t>(row + rows - 1) * src.yStride + run.from};
      uint8_t* const d[2] = {
          dst + static_cast<ptrdiff_t>(row) * dstStride + run.from * rgbBytes,
          dst + static_cast<ptrdiff_t>(row + rows - 1) * dstStride + run.from * rgbBytes};
      run.blocks->planar420RowsToRgb(y, u + run.from / 2, v + run.from / 2, d, rows, run.count,
                                     rgbBytes);
    }
    for (int r = row; r < row + rows; ++r)
      if (done < width)
        planar420RowToRgb(src, r, dst + static_cast<ptrdiff_t>(r) * dstStride, rgbBytes, done,
                          width, wide);
  }
}

}  // namespace

void Packed422ToRgb(const uint8_t* src, int srcStride, PackedYuvOrder order, uint8_t* dst,
                    int dstStride, int rgbBytes, int width, int height) {
  const bool fast = useSse2();
  const WideBlocks wide(WideBlocks::kToRgb);
  for (int row = 0; row < height; ++row) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(row) * srcStride;
    uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstStride;
    if (fast)
      packed422ToRgbRowFast(s, isUyvy(order), d, rgbBytes, width, wide);
    else
      packed422ToRgbRow(s, order, d, rgbBytes, 0, width);
  }
}

void Planar420ToRgb(const Planes420<const uint8_t>& src, uint8_t* dst, int dstStride, int rgbBytes,
                    int width, int height) {
  if (useSse2()) {
    planar420ToRgbFast(src, dst, dstStride, rgbBytes, width, height);
    return;
  }
  for (int row = 0; row < height; ++row) {
    const uint8_t* y = src.y + static_cast<ptrdiff_t>(row) * src.yStride;
    uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstStride;
    for (int x = 0; x < width; ++x)
      putRgb(y[x], chromaAt(src.u, src, x, row), chromaAt(src.v, src, x, row), d + x * rgbBytes,
             rgbBytes);
  }
}

void RgbToPacked422(const uint8_t* src, int srcStride, int rgbBytes, uint8_t* dst, int dstStride,
                    PackedYuvOrder order, int width, int height) {
  const bool fast = useSse2();
  const WideBlocks wide(WideBlocks::kToYuv);
  for (int row = 0; row < height; ++row) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(row) * srcStride;
    uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstStride;
    if (fast)
      rgbToPacked422RowFast(s, rgbBytes, d, isUyvy(order), width, wide);
    else
      rgbToPacked422Row(s, rgbBytes, d, order, 0, width);
  }
}

void RgbToPlanar420(const uint8_t* src, int srcStride, int rgbBytes, const Planes420<uint8_t>& dst,
                    int width, int height) {
  if (useSse2()) {
    rgbToPlanar420Sse2(src, srcStride, rgbBytes, dst, width, height);
    return;
  }
  for (int row = 0; row < height; ++row) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(row) * srcStride;
    uint8_t* y = dst.y + static_cast<ptrdiff_t>(row) * dst.yStride;
    for (int x = 0; x < width; ++x, s += rgbBytes) y[x] = RgbToLuma(s[0], s[1], s[2]);
  }
  // Only whole 2x2 blocks of the converted size, whatever room the
  // destination's planes have.
  const int chromaRows = std::min(dst.chromaHeight, height / 2);
  const int chromaWidth = std::min(dst.chromaWidth, width / 2);
  for (int cy = 0; cy < chromaRows; ++cy) {
    const uint8_t* top = src + static_cast<ptrdiff_t>(2 * cy) * srcStride;
    const uint8_t* bottom = top + srcStride;
    uint8_t* u = dst.u + static_cast<ptrdiff_t>(cy) * dst.chromaStride;
    uint8_t* v = dst.v + static_cast<ptrdiff_t>(cy) * dst.chromaStride;
    for (int cx = 0; cx < chromaWidth; ++cx) {
      const uint8_t* a = top + 2 * cx * rgbBytes;
      const uint8_t* b = bottom + 2 * cx * rgbBytes;
      int sum[3];
      for (int ch = 0; ch < 3; ++ch) sum[ch] = a[ch] + a[ch + rgbBytes] + b[ch] + b[ch + rgbBytes];
      u[cx] = RgbSumsToU(sum[0], sum[1], sum[2], 18);
      v[cx] = RgbSumsToV(sum[0], sum[1], sum[2], 18);
    }
  }
}

}  // namespace nim
