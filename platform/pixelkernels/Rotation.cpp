#include "Rotation.h"

#include <algorithm>

#include <immintrin.h>

#include "AlignedBuffer.h"
#include "CpuFeatures.h"
#include "FrameLayout.h"
#include "Sse2Helpers.h"

namespace nim {
namespace {

// Read access to a YUY2 frame by pixel.
struct Yuy2Source {
  const uint8_t* data;
  int stride;
  int width;
  int height;

  const uint8_t* row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
  uint8_t luma(int x, int y) const { return row(y)[(x / 2) * 4 + (x & 1) * 2]; }
  const uint8_t* macropixel(int x, int y) const { return row(y) + (x / 2) * 4; }
};

int clampTo(int v, int last) { return v < 0 ? 0 : (v > last ? last : v); }

// Where output pixel (x, y) comes from, per turn.
struct SourcePixel {
  int x, y;
};

SourcePixel sourceOf(int degrees, const Yuy2Source& s, int x, int y) {
  switch (degrees) {
    case 90:
      return {s.width - 1 - y, x};
    case 270:
      return {y, s.height - 1 - x};
    default:
      return {s.width - 1 - x, s.height - 1 - y};
  }
}

// The source pixel whose macropixel gives the chroma of the output
// macropixel with left pixel x0 and right pixel x1 in output row y.
SourcePixel chromaSourceOf(int degrees, const Yuy2Source& s, int x0, int x1, int y, int outHeight) {
  switch (degrees) {
    case 90:
      return sourceOf(90, s, (y % 2 == 0) ? x0 : x1, y);
    case 270:
      return sourceOf(270, s, (y % 2 == 0) ? x1 : x0, y);
    default: {
      // Within a pair of output rows the chroma rows change places.
      const int partner = clampTo(y ^ 1, outHeight - 1);
      return sourceOf(180, s, x0, partner);
    }
  }
}

// Fills output macropixels one by one, skipping the region [fromRow, toRow)
// x [0, coveredMacropixels) that a block path has written already.
void rotateScalar(int degrees, const Yuy2Source& s, const RotatedFrame& out, int coveredFromRow,
                  int coveredToRow, int coveredMacropixels) {
  const int macropixels = (out.width + 1) / 2;
  for (int y = 0; y < out.height; ++y) {
    uint8_t* d = out.data + static_cast<ptrdiff_t>(y) * out.stride;
    const bool rowCovered = y >= coveredFromRow && y < coveredToRow;
    for (int j = rowCovered ? coveredMacropixels : 0; j < macropixels; ++j) {
      const int x0 = 2 * j;
      const int x1 = std::min(x0 + 1, out.width - 1);
      const SourcePixel l = sourceOf(degrees, s, x0, y);
      const SourcePixel r = sourceOf(degrees, s, x1, y);
      const SourcePixel c = chromaSourceOf(degrees, s, x0, x1, y, out.height);
      const uint8_t* mp = s.macropixel(c.x, c.y);
      d[4 * j] = s.luma(l.x, l.y);
      d[4 * j + 1] = mp[1];
      d[4 * j + 2] = s.luma(r.x, r.y);
      d[4 * j + 3] = mp[3];
    }
  }
}

// ---- SSE2 blocks: 8 source rows x 8 source columns ------------------------

// Transposes eight rows of eight 16-bit words: t[k] holds word k of every row.
inline void transpose8x16(const __m128i a[8], __m128i t[8]) {
  __m128i b[8], c[8];
  for (int i = 0; i < 4; ++i) {
    b[2 * i] = _mm_unpacklo_epi16(a[2 * i], a[2 * i + 1]);
    b[2 * i + 1] = _mm_unpackhi_epi16(a[2 * i], a[2 * i + 1]);
  }
  c[0] = _mm_unpacklo_epi32(b[0], b[2]);
  c[1] = _mm_unpackhi_epi32(b[0], b[2]);
  c[2] = _mm_unpacklo_epi32(b[1], b[3]);
  c[3] = _mm_unpackhi_epi32(b[1], b[3]);
  c[4] = _mm_unpacklo_epi32(b[4], b[6]);
  c[5] = _mm_unpackhi_epi32(b[4], b[6]);
  c[6] = _mm_unpacklo_epi32(b[5], b[7]);
  c[7] = _mm_unpackhi_epi32(b[5], b[7]);
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm_unpacklo_epi64(c[i], c[i + 4]);
    t[2 * i + 1] = _mm_unpackhi_epi64(c[i], c[i + 4]);
  }
}

// A transposed column word is (luma, chroma) of one source row; each 32-bit
// lane holds two source rows, which become one output macropixel. p is an
// even source column (chroma U), q the odd one beside it (chroma V).
// Chroma taken from the first of the two source rows:
inline __m128i mixChromaFirst(__m128i p, __m128i q) {
  const __m128i lumas = _mm_and_si128(q, _mm_set1_epi32(0x00FF00FF));
  const __m128i u = _mm_and_si128(p, _mm_set1_epi32(0x0000FF00));
  const __m128i v = _mm_slli_epi32(_mm_and_si128(q, _mm_set1_epi32(0x0000FF00)), 16);
  return _mm_or_si128(lumas, _mm_or_si128(u, v));
}
// Chroma taken from the second of the two source rows:
inline __m128i mixChromaSecond(__m128i p, __m128i q) {
  const __m128i high = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i lumas = _mm_and_si128(p, _mm_set1_epi32(0x00FF00FF));
  const __m128i u = _mm_srli_epi32(_mm_and_si128(p, high), 16);
  const __m128i v = _mm_and_si128(q, high);
  return _mm_or_si128(lumas, _mm_or_si128(u, v));
}

// Quarter turns: block b of eight source rows gives output macropixels
// 4b..4b+3 of every output row it touches.
void rotateQuarterSse2(int degrees, const Yuy2Source& s, const RotatedFrame& out) {
  const int rowBlocks = s.height / 8;
  const int columnBlocks = s.width / 8;
  for (int b = 0; b < rowBlocks; ++b) {
    const uint8_t* rows[8];
    for (int k = 0; k < 8; ++k)
      rows[k] = degrees == 90 ? s.row(8 * b + k) : s.row(s.height - 1 - 8 * b - k);
    for (int cb = 0; cb < columnBlocks; ++cb) {
      __m128i a[8], t[8];
      for (int k = 0; k < 8; ++k) a[k] = sse2::Load(rows[k] + 16 * cb);
      transpose8x16(a, t);
      for (int i = 0; i < 4; ++i) {
        const int p = 8 * cb + 2 * i;  // even source column; q = p + 1
        const int yp = degrees == 90 ? s.width - 1 - p : p;
        const int yq = degrees == 90 ? s.width - 2 - p : p + 1;
        // Both turns put the even column's output row on the chroma of the
        // second source row of each pair and the odd column's on the first.
        const __m128i outP = mixChromaSecond(t[2 * i], t[2 * i + 1]);
        const __m128i outQ = mixChromaFirst(t[2 * i], t[2 * i + 1]);
        sse2::Store(out.data + static_cast<ptrdiff_t>(yp) * out.stride + 16 * b, outP);
        sse2::Store(out.data + static_cast<ptrdiff_t>(yq) * out.stride + 16 * b, outQ);
      }
    }
  }
}

#define NIM_AVX2 __attribute__((target("avx2")))

// Eight macropixels a step: the luma row's lumas and the chroma row's
// chroma blended at the source, then reversed with their lumas exchanged
// (one byte shuffle per half) and the halves exchanged. Returns the
// macropixels done.
NIM_AVX2 int rotateHalfRowAvx2(const uint8_t* lumaRow, const uint8_t* chromaRow, uint8_t* d,
                               int macropixels) {
  const __m256i lumaMask = _mm256_set1_epi32(0x00FF00FF);
  const __m256i mirror = _mm256_setr_epi8(14, 13, 12, 15, 10, 9, 8, 11, 6, 5, 4, 7, 2, 1, 0, 3, 14,
                                          13, 12, 15, 10, 9, 8, 11, 6, 5, 4, 7, 2, 1, 0, 3);
  int j = 0;
  for (; j + 8 <= macropixels; j += 8) {
    const int from = (macropixels - 8 - j) * 4;
    const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lumaRow + from));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chromaRow + from));
    const __m256i blended =
        _mm256_or_si256(_mm256_and_si256(l, lumaMask), _mm256_andnot_si256(lumaMask, c));
    const __m256i turned = _mm256_shuffle_epi8(blended, mirror);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * j),
                        _mm256_permute2x128_si256(turned, turned, 0x01));
  }
  return j;
}

#define NIM_SSSE3 __attribute__((target("ssse3")))

// Four macropixels a step from macropixel `from` (a multiple of 4) on, as
// above with one byte shuffle. Returns the macropixels done.
NIM_SSSE3 int rotateHalfRowSsse3(const uint8_t* lumaRow, const uint8_t* chromaRow, uint8_t* d,
                                 int from, int macropixels) {
  const __m128i lumaMask = _mm_set1_epi32(0x00FF00FF);
  const __m128i mirror = _mm_setr_epi8(14, 13, 12, 15, 10, 9, 8, 11, 6, 5, 4, 7, 2, 1, 0, 3);
  int j = from;
  for (; j + 4 <= macropixels; j += 4) {
    const int at = (macropixels - 4 - j) * 4;
    const __m128i blended = _mm_or_si128(_mm_and_si128(sse2::Load(lumaRow + at), lumaMask),
                                         _mm_andnot_si128(lumaMask, sse2::Load(chromaRow + at)));
    sse2::Store(d + 4 * j, _mm_shuffle_epi8(blended, mirror));
  }
  return j;
}

// Half turn: each output row is a mirrored source row whose chroma comes
// from the mirrored partner row. Mirroring keeps lumas in luma bytes, so
// the two rows are blended first and mirrored once: by AVX2 or SSSE3 byte
// shuffles where the mask allows them (the SSE2 word shuffles measured up
// to a third slower, and their speed moved with the code's placement).
void rotateHalfSse2(const Yuy2Source& s, const RotatedFrame& out) {
  const int macropixels = s.width / 2;
  const int mask = KernelFeatureMask();
  const bool wide = (mask & CPU_FEATURE_KERNEL_AVX2) != 0;
  const bool shuffles = (mask & (CPU_FEATURE_KERNEL_SSE41 | CPU_FEATURE_KERNEL_AVX2)) != 0;
  const __m128i lumaMask = _mm_set1_epi32(0x00FF00FF);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* lumaRow = s.row(s.height - 1 - y);
    const uint8_t* chromaRow = s.row(s.height - 1 - clampTo(y ^ 1, out.height - 1));
    uint8_t* d = out.data + static_cast<ptrdiff_t>(y) * out.stride;
    int j = wide ? rotateHalfRowAvx2(lumaRow, chromaRow, d, macropixels) : 0;
    if (shuffles) j = rotateHalfRowSsse3(lumaRow, chromaRow, d, j, macropixels);
    for (; j + 4 <= macropixels; j += 4) {
      const int from = (macropixels - 4 - j) * 4;
      const __m128i blended =
          _mm_or_si128(_mm_and_si128(sse2::Load(lumaRow + from), lumaMask),
                       _mm_andnot_si128(lumaMask, sse2::Load(chromaRow + from)));
      sse2::Store(d + 4 * j, sse2::MirrorMacropixels(blended, lumaMask));
    }
  }
}

// The last freed frame block of this thread, kept for the next turn of the
// same size: a stream turns one frame after the other, so that steady
// streaming neither allocates nor faults in fresh pages per frame.
class BlockCache {
 public:
  ~BlockCache() { FreeAligned(m_block); }
  uint8_t* take(size_t size) {
    if (m_block && m_size == size) {
      uint8_t* block = m_block;
      m_block = nullptr;
      return block;
    }
    return AllocateAligned(size);
  }
  void give(uint8_t* block, size_t size) {
    FreeAligned(m_block);
    m_block = block;
    m_size = size;
  }

 private:
  uint8_t* m_block = nullptr;
  size_t m_size = 0;
};

thread_local BlockCache t_blocks;

size_t frameBytes(const RotatedFrame& frame) {
  return static_cast<size_t>(frame.stride) * static_cast<size_t>(frame.height);
}

}  // namespace

bool RotateYuy2(const uint8_t* src, int width, int height, int srcStride, int degrees,
                RotatedFrame* out) {
  if (!src || !out || width <= 0 || height <= 0) return false;
  if (degrees != 90 && degrees != 180 && degrees != 270) return false;
  RotatedFrame frame;
  frame.width = degrees == 180 ? width : height;
  frame.height = degrees == 180 ? height : width;
  frame.stride = PaddedStride(frame.width, 16);
  frame.data = t_blocks.take(frameBytes(frame));
  if (!frame.data) return false;

  const Yuy2Source s{src, srcStride, width, height};
  const bool sse2 = (KernelFeatureMask() & CPU_FEATURE_SSE2) && width % 2 == 0;
  if (sse2 && degrees == 180) {
    rotateHalfSse2(s, frame);
    rotateScalar(180, s, frame, 0, frame.height, (width / 2) / 4 * 4);
  } else if (sse2) {
    // Output rows fed by whole column blocks, output macropixels fed by
    // whole row blocks.
    const int coveredColumns = width / 8 * 8;
    const int fromRow = degrees == 90 ? width - coveredColumns : 0;
    rotateQuarterSse2(degrees, s, frame);
    rotateScalar(degrees, s, frame, fromRow, fromRow + coveredColumns, height / 8 * 4);
  } else {
    rotateScalar(degrees, s, frame, 0, 0, 0);
  }
  *out = frame;
  return true;
}

void FreeRotatedFrame(RotatedFrame* frame) {
  if (!frame) return;
  if (frame->data) t_blocks.give(frame->data, frameBytes(*frame));
  *frame = RotatedFrame();
}

}  // namespace nim
