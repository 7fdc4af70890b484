// Every processor path of the kernels gives the plain path's bytes, on
// random frames of awkward sizes.
#include <QtTest>

#include <cstring>

#include "AlignedBuffer.h"
#include "FrameConverter.h"
#include "FrameLayout.h"
#include "KernelTestFrames.h"
#include "Orientation.h"
#include "Rotation.h"
#include "YuvRgb.h"

using namespace nim;

namespace {

struct Size {
  int w, h;
};

// Small, odd, block-sized and block-and-a-bit sizes (blocks of 8, 16 and 32
// pixels); 255 has the widest blocks of its mirror meet in the middle of an
// odd row.
const Size kSizes[] = {{1, 1},   {2, 2},  {3, 5},  {6, 3},  {16, 2},  {17, 9},   {24, 3},
                       {32, 4},  {57, 4}, {34, 7}, {64, 8}, {66, 10}, {130, 11}, {96, 17},
                       {255, 3}, {48, 3}, {63, 6}, {80, 5}, {98, 4}};

// Every ordered pair of these six kinds is converted, including a kind into itself.
const int kKinds[] = {FRAME_RGB24, FRAME_RGB32, FRAME_YV12, FRAME_YUY2, FRAME_I420, FRAME_UYVY};

// Indexed directly by the kind value; entry 0 is a placeholder, so the kind must fall within the
// table's seven entries.
const char* kindName(int kind) {
  static const char* names[] = {"?", "RGB24", "RGB32", "YV12", "YUY2", "I420", "UYVY"};
  return names[kind];
}

// out is sized for h rows whatever the sign of outHeight. A negative outHeight asks for top-down
// RGB output.
Bytes convertWith(int mask, int inKind, int outKind, const Bytes& in, int w, int h, int outHeight) {
  ForcedFeatureMask forced(mask);
  // Filled with a pattern so that bytes a path should not touch are compared too.
  Bytes out = randomBytes(FrameSize(outKind, w, h), 99);
  ConvertFrame(inKind, outKind, in.data(), out.data(), w, h, BitsPerPixel(inKind), w, outHeight,
               BitsPerPixel(outKind));
  return out;
}

// frame is taken by value, so each call works on its own copy of the caller's bytes.
Bytes orientWith(int mask, int kind, int mode, Bytes frame, int w, int h) {
  ForcedFeatureMask forced(mask);
  OrientPacked422(frame.data(), FrameStride(kind, w), w, h, mode,
                  kind == FRAME_UYVY ? kUyvyOrder : kYuy2Order);
  return frame;
}

Bytes rotateWith(int mask, int degrees, const Bytes& frame, int w, int h) {
  ForcedFeatureMask forced(mask);
  RotatedFrame out;
  // An empty result marks a failed rotation; the caller checks the plain one.
  if (!RotateYuy2(frame.data(), w, h, FrameStride(FRAME_YUY2, w), degrees, &out)) return {};
  // Copies stride * height bytes, so the padding of the rotated rows is compared too.
  const Bytes bytes(out.data, out.data + static_cast<size_t>(out.stride) * out.height);
  FreeRotatedFrame(&out);
  return bytes;
}

// A copy of a frame that starts misalign bytes after a 16-byte boundary.
class AlignedFrame {
 public:
  // The 16 extra bytes leave room for any misalign below 16 after the content.
  AlignedFrame(const Bytes& content, size_t misalign)
    : m_block(AllocateAligned(content.size() + 16)),
      m_data(m_block + misalign),
      m_size(content.size()) {
    std::memcpy(m_data, content.data(), m_size);
  }
  // The block, not the offset pointer, goes back to FreeAligned.
  ~AlignedFrame() { FreeAligned(m_block); }
  // Copying is deleted because two copies would free the same block.
  AlignedFrame(const AlignedFrame&) = delete;
  AlignedFrame& operator=(const AlignedFrame&) = delete;
  uint8_t* data() { return m_data; }
  // Returns only the m_size content bytes, not the slack around them.
  Bytes content() const { return Bytes(m_data, m_data + m_size); }

 private:
  uint8_t* m_block;
  uint8_t* m_data;
  size_t m_size;
};

// The width and rows of a frame holding all 256 lumas for each U, V pair:
// packed 4:2:2 has them in one row, 4:2:0 in the two rows of a chroma row.
bool isPacked422(int kind) { return kind == FRAME_YUY2 || kind == FRAME_UYVY; }
// Packed 4:2:2 rows are 256 pixels, one luma each from 0 to 255. 4:2:0 rows are 128 wide, and a
// row pair shares chroma, giving lumas 0 to 127 and 128 to 255.
int everyLumaWidth(int kind) { return isPacked422(kind) ? 256 : 128; }
int everyLumaRows(int kind) { return isPacked422(kind) ? 1 : 2; }
// Row 1 of a 4:2:0 pair adds 128, so x = 5 gives 5 on the even row and 133 on the odd one; packed
// rows always give x.
int everyLumaValue(int kind, int row, int x) {
  return (row % everyLumaRows(kind)) * everyLumaWidth(kind) + x;
}

// Such a frame for U from firstU to firstU + uCount - 1 and every V.
Bytes everyLumaFrame(int kind, int firstU, int uCount, int* height) {
  // One U, V pair per chroma row: 16 values of U give 4096 pairs, so 4096 packed rows or 8192
  // planar ones.
  const int w = everyLumaWidth(kind), pairs = uCount * 256;
  *height = pairs * everyLumaRows(kind);
  Bytes frame(FrameSize(kind, w, *height));
  if (isPacked422(kind)) {
    // Offsets of Y0, U, Y1, V in a macropixel.
    const int yuy2[4] = {0, 1, 2, 3}, uyvy[4] = {1, 0, 3, 2};
    const int* at = kind == FRAME_YUY2 ? yuy2 : uyvy;
    for (int r = 0; r < pairs; ++r)
      for (int x = 0; x < w; x += 2) {
        // The offset assumes a stride of 2 * w, which holds for the 512-byte rows of a 256-pixel
        // width.
        uint8_t* mp = &frame[(static_cast<size_t>(r) * w + x) * 2];
        mp[at[0]] = uint8_t(x);
        // Row r carries U = firstU + r / 256 and V = r % 256. Row 300, for example, has U firstU +
        // 1 and V 44.
        mp[at[1]] = uint8_t(firstU + r / 256);
        mp[at[2]] = uint8_t(x + 1);
        mp[at[3]] = uint8_t(r % 256);
      }
    return frame;
  }
  // PlanarLayout supplies the plane pointers and strides for this kind, whichever chroma plane
  // comes first.
  const Planes420<uint8_t> p = PlanarLayout(kind, frame.data(), w, *height);
  for (int r = 0; r < *height; ++r)
    for (int x = 0; x < w; ++x)
      p.y[static_cast<size_t>(r) * p.yStride + x] = uint8_t(everyLumaValue(kind, r, x));
  // Each chroma row is one pair and covers the two luma rows 2r and 2r + 1.
  for (int r = 0; r < pairs; ++r) {
    std::memset(p.u + static_cast<size_t>(r) * p.chromaStride, firstU + r / 256, p.chromaWidth);
    std::memset(p.v + static_cast<size_t>(r) * p.chromaStride, r % 256, p.chromaWidth);
  }
  return frame;
}

}  // namespace

class TestKernelPaths : public QObject {
  Q_OBJECT
 private slots:
  void conversionPathsAgree_data();
  void conversionPathsAgree();
  void orientationPathsAgree_data();
  void orientationPathsAgree();
  void mirrorYuy2PathsAgree_data();
  void mirrorYuy2PathsAgree();
  void rotationPathsAgree_data();
  void rotationPathsAgree();
  void everyYuvValueGivesThePixelFormula_data();
  void everyYuvValueGivesThePixelFormula();
};

// Each conversion mask crossed with all 36 kind pairs and every size. RGB outputs get a second,
// top-down row with a negative outHeight.
void TestKernelPaths::conversionPathsAgree_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("inKind");
  QTest::addColumn<int>("outKind");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  QTest::addColumn<int>("outHeight");
  for (const NamedMask& m : kConversionMasks)
    for (int in : kKinds)
      for (int out : kKinds)
        for (const Size& s : kSizes) {
          QTest::addRow("%s %s to %s %dx%d", m.name, kindName(in), kindName(out), s.w, s.h)
              << m.mask << in << out << s.w << s.h << s.h;
          if (IsRgbKind(out))
            QTest::addRow("%s %s to %s %dx%d top-down", m.name, kindName(in), kindName(out), s.w,
                          s.h)
                << m.mask << in << out << s.w << s.h << -s.h;
        }
}

void TestKernelPaths::conversionPathsAgree() {
  QFETCH(int, mask);
  QFETCH(int, inKind);
  QFETCH(int, outKind);
  QFETCH(int, w);
  QFETCH(int, h);
  QFETCH(int, outHeight);
  // Skipped before any work, so a mask never falls back quietly to a narrower path.
  SKIP_WITHOUT_PATHS(mask);
  const Bytes in = randomBytes(FrameSize(inKind, w, h), quint32(w * 131 + h));
  const Bytes plain = convertWith(kScalarMask, inKind, outKind, in, w, h, outHeight);
  // A tolerance of 1 applies only to YUV into RGB on SSE4.1 or AVX2 without AVX-512; every other
  // case must match exactly.
  const int tolerance = allowedDifference(mask, inKind, outKind);
  QCOMPARE(
      firstDifference(convertWith(mask, inKind, outKind, in, w, h, outHeight), plain, tolerance),
      -1L);
}

// Only SSE2 and AVX2 masks are compared for orientation.
void TestKernelPaths::orientationPathsAgree_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  const NamedMask masks[] = {{"SSE2", kSse2Mask}, {"AVX2", kAvx2Mask}};
  for (const NamedMask& m : masks)
    for (int kind : {int(FRAME_YUY2), int(FRAME_UYVY)})
      for (int mode : {1, 2, 3})
        for (const Size& s : kSizes)
          QTest::addRow("%s %s mode %d %dx%d", m.name, kindName(kind), mode, s.w, s.h)
              << m.mask << kind << mode << s.w << s.h;
}

void TestKernelPaths::orientationPathsAgree() {
  QFETCH(int, mask);
  QFETCH(int, kind);
  QFETCH(int, mode);
  QFETCH(int, w);
  QFETCH(int, h);
  SKIP_WITHOUT_PATHS(mask);
  const Bytes frame = randomBytes(FrameSize(kind, w, h), quint32(w + 7 * h));
  const Bytes plain = orientWith(kScalarMask, kind, mode, frame, w, h);
  QCOMPARE(firstDifference(orientWith(mask, kind, mode, frame, w, h), plain), -1L);
  // For modes 2 and 3 the plain result must differ from the input, so that equal results cannot
  // come from two paths that both changed nothing; 1x1 is the only size exempted.
  if (mode != 1) QVERIFY(plain != frame || w * h == 1);
}

void TestKernelPaths::mirrorYuy2PathsAgree_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("misalign");
  // 34, 58, 66: the wide blocks stop short of the middle, narrower ones
  // or single macropixels finish it.
  for (int mask : {kMmxMask, kSse2Mask, kAvx2Mask})
    for (int w : {2, 6, 8, 16, 24, 32, 34, 58, 64, 66, 96, 640})
      for (int misalign : {0, 4})
        QTest::addRow("mask %d width %d misalign %d", mask, w, misalign) << mask << w << misalign;
}

void TestKernelPaths::mirrorYuy2PathsAgree() {
  QFETCH(int, mask);
  QFETCH(int, w);
  QFETCH(int, misalign);
  SKIP_WITHOUT_PATHS(mask);
  // Rows have no padding, stride 2 * w, and all widths are even.
  const int h = 5, stride = 2 * w;
  const Bytes frame = randomBytes(static_cast<size_t>(stride) * h, quint32(w));
  // Both copies share one misalignment, so only the mask differs between the two runs.
  AlignedFrame plain(frame, misalign), other(frame, misalign);
  {
    // Each mask lives in its own scope, so detection is restored before the next mask is forced.
    ForcedFeatureMask forced(kScalarMask);
    MirrorYuy2(plain.data(), stride, w, h);
  }
  {
    ForcedFeatureMask forced(mask);
    MirrorYuy2(other.data(), stride, w, h);
  }
  QCOMPARE(firstDifference(other.content(), plain.content()), -1L);
  // The mirror must have changed the bytes, so the comparison above cannot pass with nothing done.
  QVERIFY(plain.content() != frame);
}

void TestKernelPaths::rotationPathsAgree_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("degrees");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  const NamedMask masks[] = {{"SSE2", kSse2Mask}, {"SSE4.1", kSse41Mask}, {"AVX2", kAvx2Mask}};
  for (const NamedMask& m : masks)
    for (int degrees : {90, 180, 270})
      for (const Size& s : kSizes)
        QTest::addRow("%s %d %dx%d", m.name, degrees, s.w, s.h) << m.mask << degrees << s.w << s.h;
}

void TestKernelPaths::rotationPathsAgree() {
  QFETCH(int, mask);
  QFETCH(int, degrees);
  QFETCH(int, w);
  QFETCH(int, h);
  SKIP_WITHOUT_PATHS(mask);
  const Bytes frame = randomBytes(FrameSize(FRAME_YUY2, w, h), quint32(w * h));
  const Bytes plain = rotateWith(kScalarMask, degrees, frame, w, h);
  // The plain rotation must succeed for every size, so an empty result from the other path would
  // show as a difference.
  QVERIFY(!plain.empty());
  QCOMPARE(firstDifference(rotateWith(mask, degrees, frame, w, h), plain), -1L);
}

void TestKernelPaths::everyYuvValueGivesThePixelFormula_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("inKind");
  QTest::addColumn<int>("outKind");
  const NamedMask masks[] = {
      {"SSE2", kSse2Mask}, {"SSE4.1", kSse41Mask}, {"AVX2", kAvx2Mask}, {"AVX-512", kAvx512Mask}};
  for (const NamedMask& m : masks)
    for (int in : {int(FRAME_YUY2), int(FRAME_UYVY), int(FRAME_I420)})
      for (int out : {int(FRAME_RGB24), int(FRAME_RGB32)})
        QTest::addRow("%s %s to %s", m.name, kindName(in), kindName(out)) << m.mask << in << out;
}

// All 256^3 values of Y, U and V through the block paths, in 16 frames of
// 16 values of U each (the plain path is the formula pixel by pixel); each
// channel exact, or within the difference the path is allowed.
void TestKernelPaths::everyYuvValueGivesThePixelFormula() {
  QFETCH(int, mask);
  QFETCH(int, inKind);
  QFETCH(int, outKind);
  SKIP_WITHOUT_PATHS(mask);
  // w is 256 for packed input or 128 for I420, and rgbBytes is 3 or 4.
  const int w = everyLumaWidth(inKind), uCount = 16, rgbBytes = BitsPerPixel(outKind) / 8;
  const int tolerance = allowedDifference(mask, inKind, outKind);
  // Sixteen frames with U starting at 0, 16, ..., 240 cover all 256 values of U.
  for (int firstU = 0; firstU < 256; firstU += uCount) {
    int h = 0;
    const Bytes in = everyLumaFrame(inKind, firstU, uCount, &h);
    Bytes out(FrameSize(outKind, w, h));
    {
      ForcedFeatureMask forced(mask);
      // A negative height gives top-down output, so stored row r is picture row r and matches
      // input row r. The indexing below also assumes unpadded rows, which holds for widths of 128
      // and 256.
      ConvertFrame(inKind, outKind, in.data(), out.data(), w, h, BitsPerPixel(inKind), w, -h,
                   BitsPerPixel(outKind));
    }
    for (int r = 0; r < h; ++r) {
      // Rows are walked the same way everyLumaFrame filled them, so u, v and y come back from r
      // and x alone.
      const int pair = r / everyLumaRows(inKind);
      const int u = firstU + pair / 256, v = pair % 256;
      for (int x = 0; x < w; ++x) {
        const int y = everyLumaValue(inKind, r, x);
        uint8_t expected[3];
        YuvToRgbPixel(y, u, v, expected);
        const uint8_t* got = &out[(static_cast<size_t>(r) * w + x) * rgbBytes];
        if (std::abs(got[0] - expected[0]) > tolerance ||
            std::abs(got[1] - expected[1]) > tolerance ||
            std::abs(got[2] - expected[2]) > tolerance || (rgbBytes == 4 && got[3] != 255))
          QFAIL(qPrintable(QString("Y %1 U %2 V %3: %4 %5 %6, not %7 %8 %9")
                               .arg(y)
                               .arg(u)
                               .arg(v)
                               .arg(got[0])
                               .arg(got[1])
                               .arg(got[2])
                               .arg(expected[0])
                               .arg(expected[1])
                               .arg(expected[2])));
      }
    }
  }
}

QTEST_GUILESS_MAIN(TestKernelPaths)
#include "test_kernel_paths.moc"
