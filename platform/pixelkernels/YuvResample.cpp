/*
 * Converts between planar 4:2:0 and packed 4:2:2 frames in either YUY2 or UYVY byte order,
 * exchanges the bytes of 16-bit words, and copies planes and strided rows. Each public function
 * walks the frame row by row or row pair by row pair and chooses kernels from KernelFeatureMask.
 * The widest kernel handles a prefix of the row and reports how far it got. A narrower kernel then
 * continues from that offset, and a scalar loop finishes the tail, so every kernel writes
 * byte-for-byte the same results as the scalar code. No state is shared between calls beyond the
 * feature mask.
 */
#include "YuvResample.h"

#include <algorithm>
#include <cstdlib>

#include <immintrin.h>

#include "Avx2Helpers.h"
#include "BlockCopy.h"
#include "CpuFeatures.h"
#include "Sse2Helpers.h"

namespace nim {
namespace {

bool useSse2() { return (KernelFeatureMask() & CPU_FEATURE_SSE2) != 0; }
// Only the y0 offset is compared, so any order whose first luma sits where UYVY's does takes the
// UYVY vector kernels.
bool isUyvy(PackedYuvOrder o) { return o.y0 == kUyvyOrder.y0; }

// ---- 4:2:0 to 4:2:2 ----------------------------------------------------

void planar420ToPackedRow(const uint8_t* y, const uint8_t* u, const uint8_t* v, int chromaWidth,
                          uint8_t* d, PackedYuvOrder o, int fromPixel, int width) {
  // fromPixel must be even so that x / 2 lands on a macropixel start. With an odd width, the last
  // macropixel repeats its left luma: width 5 gives x = 4, so both lumas are y[4].
  for (int x = fromPixel; x < width; x += 2) {
    uint8_t* mp = d + (x / 2) * 4;
    mp[o.y0] = y[x];
    mp[o.y1] = x + 1 < width ? y[x + 1] : y[x];
    // The column is clamped to the last chroma column. A zero chromaWidth or a null plane gives
    // grey (128).
    const int cx = std::min(x / 2, chromaWidth - 1);
    mp[o.u] = chromaWidth > 0 && u ? u[cx] : 128;
    mp[o.v] = chromaWidth > 0 && v ? v[cx] : 128;
  }
}

// Sixteen pixels: 16 luma bytes and 8 samples of each chroma plane.
template <bool Uyvy>
inline void planar420ToPackedBlock(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                   uint8_t* d) {
  // U and V are interleaved to U0 V0 U1 V1 …, then interleaved again with luma to give Y U Y V, or
  // U Y V Y when the chroma comes first. This reads 8 columns of each chroma plane for the 16
  // pixels.
  const __m128i luma = sse2::Load(y);
  const __m128i uv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)));
  sse2::Store(d, Uyvy ? _mm_unpacklo_epi8(uv, luma) : _mm_unpacklo_epi8(luma, uv));
  sse2::Store(d + 16, Uyvy ? _mm_unpackhi_epi8(uv, luma) : _mm_unpackhi_epi8(luma, uv));
}

template <bool Uyvy>
void planar420ToPackedRowSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, int chromaWidth,
                              uint8_t* d, int width) {
  // Tail pixels start at blocks * 16, which is even, so the scalar loop begins on a macropixel.
  const int blocks = width / 16;
  for (int i = 0; i < blocks; ++i)
    planar420ToPackedBlock<Uyvy>(y + i * 16, u + i * 8, v + i * 8, d + i * 32);
  planar420ToPackedRow(y, u, v, chromaWidth, d, Uyvy ? kUyvyOrder : kYuy2Order, blocks * 16, width);
}

// ---- 4:2:2 to 4:2:0 ----------------------------------------------------

void packedLumaRow(const uint8_t* s, PackedYuvOrder o, uint8_t* y, int fromPixel, int width) {
  // Pixel x lives in macropixel x / 2, at the y1 offset when x is odd and the y0 offset otherwise.
  for (int x = fromPixel; x < width; ++x) y[x] = s[(x / 2) * 4 + ((x & 1) ? o.y1 : o.y0)];
}

void packedChromaPair(const uint8_t* a, const uint8_t* b, PackedYuvOrder o, uint8_t* u, uint8_t* v,
                      int fromBlock, int chromaWidth) {
  for (int cx = fromBlock; cx < chromaWidth; ++cx) {
    // The shift truncates: samples 101 and 104 give 102.
    u[cx] = static_cast<uint8_t>((a[cx * 4 + o.u] + b[cx * 4 + o.u]) >> 1);
    v[cx] = static_cast<uint8_t>((a[cx * 4 + o.v] + b[cx * 4 + o.v]) >> 1);
  }
}

// Luma bytes (8 of them, in the low half) of one 16-byte packed block, and
// its chroma bytes U0 V0 U1 V1 ...
template <bool Uyvy>
inline __m128i lumaWords(__m128i block) {
  // YUY2 keeps luma in the even bytes, so the low byte of each word is masked. UYVY keeps it in
  // the odd bytes, so it is shifted down. chromaWords does the reverse.
  return Uyvy ? _mm_srli_epi16(block, 8) : _mm_and_si128(block, _mm_set1_epi16(0x00FF));
}
template <bool Uyvy>
inline __m128i chromaWords(__m128i block) {
  return Uyvy ? _mm_and_si128(block, _mm_set1_epi16(0x00FF)) : _mm_srli_epi16(block, 8);
}

// Truncated byte mean (a + b) >> 1 without leaving 8 bits.
inline __m128i floorMean(__m128i a, __m128i b) {
  // (a & b) + ((a ^ b) >> 1) is the floored mean. The 16-bit shift pulls a bit from the high byte
  // into each low byte, and the 0x7F mask clears it. For example, 3 and 6 give 2 + 2 = 4.
  const __m128i half = _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(a, b), 1), _mm_set1_epi8(0x7F));
  return _mm_add_epi8(_mm_and_si128(a, b), half);
}

template <bool Uyvy>
inline __m128i lumaOf16(const uint8_t* s) {
  // Every word is at most 255, so saturation never alters a value.
  return _mm_packus_epi16(lumaWords<Uyvy>(sse2::Load(s)), lumaWords<Uyvy>(sse2::Load(s + 16)));
}

// The even (EvenBytes) or odd bytes of 64 bytes in order: lumas or chroma
// samples of 32 pixels of packed 4:2:2.
template <bool EvenBytes>
NIM_AVX2 inline __m256i alternateBytes(__m256i a, __m256i b) {
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  // The 256-bit pack works inside each 128-bit lane, leaving the 64-bit quarters as a-low, b-low,
  // a-high, b-high.
  const __m256i packed =
      EvenBytes ? _mm256_packus_epi16(_mm256_and_si256(a, lowBytes), _mm256_and_si256(b, lowBytes))
                : _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
  // Quarters 0, 2, 1, 3 restore the bytes of a followed by those of b.
  return _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
}

// Thirty-two pixels of a row pair a time: 32 lumas per row, 16 U and 16 V
// (the truncated mean of the two rows' samples). Returns the pixels done.
template <bool Uyvy>
NIM_AVX2 int packedRowPairTo420Avx2(const uint8_t* a, const uint8_t* b, uint8_t* ya, uint8_t* yb,
                                    uint8_t* u, uint8_t* v, int width) {
  const int blocks = width / 32;
  const __m256i one = _mm256_set1_epi8(1);
  // U0-U7 V0-V7 | U8-U15 V8-V15 of the mean, then U0-U15 | V0-V15.
  const int8_t kSplit[16] = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};
  const __m256i split = avx2::LaneShuffle(kSplit);
  for (int i = 0; i < blocks; ++i) {
    const __m256i a0 = avx2::Load(a + i * 64), a1 = avx2::Load(a + i * 64 + 32);
    const __m256i b0 = avx2::Load(b + i * 64), b1 = avx2::Load(b + i * 64 + 32);
    avx2::Store(ya + i * 32, alternateBytes<!Uyvy>(a0, a1));
    avx2::Store(yb + i * 32, alternateBytes<!Uyvy>(b0, b1));
    const __m256i ca = alternateBytes<Uyvy>(a0, a1), cb = alternateBytes<Uyvy>(b0, b1);
    // (ca + cb) >> 1: the rounded mean less the bit it rounded up.
    const __m256i mean =
        _mm256_sub_epi8(_mm256_avg_epu8(ca, cb), _mm256_and_si256(_mm256_xor_si256(ca, cb), one));
    // After the in-lane split, the quarters hold U0-7, V0-7, U8-15, V8-15. Picking quarters 0, 2,
    // 1, 3 puts all 16 U samples in the low half and all 16 V samples in the high half.
    const __m256i planes =
        _mm256_permute4x64_epi64(_mm256_shuffle_epi8(mean, split), _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u + i * 16), _mm256_castsi256_si128(planes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + i * 16), _mm256_extracti128_si256(planes, 1));
  }
  // The result is a multiple of 32, which meets the SSE2 kernel's requirement that `from` be a
  // multiple of 16.
  return blocks * 32;
}

// From pixel `from` (a multiple of 16) on.
template <bool Uyvy>
void packedRowPairTo420Sse2(const uint8_t* a, const uint8_t* b, uint8_t* ya, uint8_t* yb,
                            uint8_t* u, uint8_t* v, int from, int width) {
  const int blocks = width / 16;
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  for (int i = from / 16; i < blocks; ++i) {
    const uint8_t* sa = a + i * 32;
    const uint8_t* sb = b + i * 32;
    sse2::Store(ya + i * 16, lumaOf16<Uyvy>(sa));
    sse2::Store(yb + i * 16, lumaOf16<Uyvy>(sb));
    const __m128i ca =
        _mm_packus_epi16(chromaWords<Uyvy>(sse2::Load(sa)), chromaWords<Uyvy>(sse2::Load(sa + 16)));
    const __m128i cb =
        _mm_packus_epi16(chromaWords<Uyvy>(sse2::Load(sb)), chromaWords<Uyvy>(sse2::Load(sb + 16)));
    const __m128i mean = floorMean(ca, cb);  // U0 V0 U1 V1 ... U7 V7
    const __m128i uu = _mm_and_si128(mean, lowBytes);
    const __m128i vv = _mm_srli_epi16(mean, 8);
    // Packing a register with itself leaves the eight samples in the low 8 bytes, which are the
    // only ones stored.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u + i * 8), _mm_packus_epi16(uu, uu));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + i * 8), _mm_packus_epi16(vv, vv));
  }
  const PackedYuvOrder o = Uyvy ? kUyvyOrder : kYuy2Order;
  packedLumaRow(a, o, ya, blocks * 16, width);
  packedLumaRow(b, o, yb, blocks * 16, width);
  // The scalar tail covers luma from blocks * 16 and chroma columns from blocks * 8 up to width /
  // 2.
  packedChromaPair(a, b, o, u, v, blocks * 8, width / 2);
}

void packedRowPairTo420(const uint8_t* a, const uint8_t* b, PackedYuvOrder o, uint8_t* ya,
                        uint8_t* yb, uint8_t* u, uint8_t* v, int width) {
  if (useSse2()) {
    const bool uyvy = isUyvy(o);
    int done = 0;
    // AVX2 is tried only inside the SSE2 branch; its result tells the SSE2 pass where to start.
    if (KernelFeatureMask() & CPU_FEATURE_KERNEL_AVX2)
      done = uyvy ? packedRowPairTo420Avx2<true>(a, b, ya, yb, u, v, width)
                  : packedRowPairTo420Avx2<false>(a, b, ya, yb, u, v, width);
    if (uyvy)
      packedRowPairTo420Sse2<true>(a, b, ya, yb, u, v, done, width);
    else
      packedRowPairTo420Sse2<false>(a, b, ya, yb, u, v, done, width);
    return;
  }
  packedLumaRow(a, o, ya, 0, width);
  packedLumaRow(b, o, yb, 0, width);
  packedChromaPair(a, b, o, u, v, 0, width / 2);
}

// ---- byte pairs exchanged (YUY2 <-> UYVY) -------------------------------
// Each returns the bytes done from the start of the row; the next one
// carries on from there.

NIM_AVX2 int swapBytePairsAvx2(const uint8_t* s, uint8_t* d, int bytes) {
  static const int8_t kPairs[16] = {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
  const __m256i pairs = avx2::LaneShuffle(kPairs);
  int i = 0;
  // Each pass handles two 32-byte vectors; the loop below then takes one more vector if 32 bytes
  // remain.
  for (; i + 64 <= bytes; i += 64) {
    const __m256i a = avx2::Load(s + i), b = avx2::Load(s + i + 32);
    avx2::Store(d + i, _mm256_shuffle_epi8(a, pairs));
    avx2::Store(d + i + 32, _mm256_shuffle_epi8(b, pairs));
  }
  for (; i + 32 <= bytes; i += 32)
    avx2::Store(d + i, _mm256_shuffle_epi8(avx2::Load(s + i), pairs));
  return i;
}

// The pair exchange as one byte shuffle, two blocks a step.
__attribute__((target("ssse3"))) int swapBytePairsSsse3(const uint8_t* s, uint8_t* d, int bytes) {
  const __m128i pairs = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  int i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m128i a = sse2::Load(s + i), b = sse2::Load(s + i + 16);
    sse2::Store(d + i, _mm_shuffle_epi8(a, pairs));
    sse2::Store(d + i + 16, _mm_shuffle_epi8(b, pairs));
  }
  return i;
}

int swapBytePairsSse2(const uint8_t* s, uint8_t* d, int from, int bytes) {
  int i = from;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i x = sse2::Load(s + i);
    // Within each word, << 8 moves the low byte up and >> 8 moves the high byte down; OR joins
    // them.
    sse2::Store(d + i, _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8)));
  }
  return i;
}

void swapBytePairs(const uint8_t* s, uint8_t* d, int from, int bytes) {
  // A trailing byte without a partner is not written.
  for (int i = from; i + 1 < bytes; i += 2) {
    const uint8_t first = s[i];
    d[i] = s[i + 1];
    d[i + 1] = first;
  }
}

}  // namespace

void Planar420ToPacked422(const Planes420<const uint8_t>& src, uint8_t* dst, int dstStride,
                          PackedYuvOrder order, int width, int height) {
  const bool hasChroma = src.chromaWidth > 0 && src.chromaHeight > 0;
  // The SSE2 blocks read the chroma planes directly, so they run only when both chroma planes have
  // size.
  const bool sse2 = useSse2() && hasChroma;
  for (int row = 0; row < height; ++row) {
    const uint8_t* y = src.y + static_cast<ptrdiff_t>(row) * src.yStride;
    // Rows past the last chroma row reuse it. For height 5 and chromaHeight 2, row 4 gives min(2,
    // 1) = 1.
    const int cy = hasChroma ? std::min(row / 2, src.chromaHeight - 1) : 0;
    const uint8_t* u = hasChroma ? src.u + static_cast<ptrdiff_t>(cy) * src.chromaStride : nullptr;
    const uint8_t* v = hasChroma ? src.v + static_cast<ptrdiff_t>(cy) * src.chromaStride : nullptr;
    uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstStride;
    if (sse2 && isUyvy(order))
      planar420ToPackedRowSse2<true>(y, u, v, src.chromaWidth, d, width);
    else if (sse2)
      planar420ToPackedRowSse2<false>(y, u, v, src.chromaWidth, d, width);
    else
      planar420ToPackedRow(y, u, v, hasChroma ? src.chromaWidth : 0, d, order, 0, width);
  }
}

void Packed422ToPlanar420(const uint8_t* src, int srcStride, PackedYuvOrder order,
                          const Planes420<uint8_t>& dst, int width, int height) {
  // Only whole row pairs of the converted size carry chroma, whatever room
  // the destination's planes have.
  const int chromaRows = std::min(dst.chromaHeight, height / 2);
  // With width 7 and chromaWidth 4, this gives 3 columns; pixel 6 then gets luma only, from the
  // calls below.
  const int chromaWidth = std::min(dst.chromaWidth, width / 2);
  int row = 0;
  for (int cy = 0; cy < chromaRows; ++cy, row += 2) {
    const uint8_t* a = src + static_cast<ptrdiff_t>(row) * srcStride;
    uint8_t* ya = dst.y + static_cast<ptrdiff_t>(row) * dst.yStride;
    // The converted width is always even, chromaWidth * 2, and a + srcStride is the partner row.
    packedRowPairTo420(a, a + srcStride, order, ya, ya + dst.yStride,
                       dst.u + static_cast<ptrdiff_t>(cy) * dst.chromaStride,
                       dst.v + static_cast<ptrdiff_t>(cy) * dst.chromaStride, chromaWidth * 2);
    // These calls fill luma past the chroma-bearing columns, which arise from an odd width or
    // narrower destination planes.
    packedLumaRow(a, order, ya, chromaWidth * 2, width);
    packedLumaRow(a + srcStride, order, ya + dst.yStride, chromaWidth * 2, width);
  }
  // Rows left after the last chroma row, such as an odd last row, get luma only.
  for (; row < height; ++row)
    packedLumaRow(src + static_cast<ptrdiff_t>(row) * srcStride, order,
                  dst.y + static_cast<ptrdiff_t>(row) * dst.yStride, 0, width);
}

void PlaneCopy(const Planes420<const uint8_t>& src, const Planes420<uint8_t>& dst, int height) {
  // Each row copies the smaller stride, padding included, and height applies only to the luma
  // plane.
  RowCopy(src.y, src.yStride, dst.y, dst.yStride, std::min(src.yStride, dst.yStride), height);
  // Chroma rows come from the planes' own heights rather than from height.
  const int chromaRows = std::min(src.chromaHeight, dst.chromaHeight);
  const int chromaBytes = std::min(src.chromaStride, dst.chromaStride);
  RowCopy(src.u, src.chromaStride, dst.u, dst.chromaStride, chromaBytes, chromaRows);
  RowCopy(src.v, src.chromaStride, dst.v, dst.chromaStride, chromaBytes, chromaRows);
}

void ByteSwap16(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int rowBytes,
                int height) {
  // The mask is read once and holds for every row.
  const int mask = KernelFeatureMask();
  for (int row = 0; row < height; ++row) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(row) * srcStride;
    uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstStride;
    // The SSSE3 kernel is gated on the SSE4.1 bit. Each kernel returns a multiple of 32 bytes.
    int done = (mask & CPU_FEATURE_KERNEL_AVX2)    ? swapBytePairsAvx2(s, d, rowBytes)
               : (mask & CPU_FEATURE_KERNEL_SSE41) ? swapBytePairsSsse3(s, d, rowBytes)
                                                   : 0;
    // With rowBytes 100 and AVX2, AVX2 does 96 bytes, SSE2 adds nothing since 96 + 16 > 100, and
    // the scalar loop swaps bytes 96 to 99.
    if (mask & CPU_FEATURE_SSE2) done = swapBytePairsSse2(s, d, done, rowBytes);
    swapBytePairs(s, d, done, rowBytes);
  }
}

void RowCopy(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int rowBytes,
             int height) {
  // A zero or negative size copies nothing.
  if (rowBytes <= 0 || height <= 0) return;
  // The size_t product keeps rowBytes * height from overflowing int.
  if (srcStride == rowBytes && dstStride == rowBytes) {
    // Rows that follow each other without a gap: one copy.
    BlockCopy(dst, src, static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    return;
  }
  for (int row = 0; row < height; ++row)
    BlockCopy(dst + static_cast<ptrdiff_t>(row) * dstStride,
              src + static_cast<ptrdiff_t>(row) * srcStride, static_cast<size_t>(rowBytes));
}

}  // namespace nim
