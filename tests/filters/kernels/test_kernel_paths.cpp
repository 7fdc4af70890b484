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

using namespace nim;

namespace {

// Frame width and height in pixels for one table row.
struct Size {
  int w, h;
};

// Small, odd, block-sized and block-and-a-bit sizes.
const Size kSizes[] = {{1, 1}, {2, 2}, {3, 5}, {6, 3}, {16, 2}, {17, 9}, {24, 3}, {32, 4}, {57, 4},
                       {34, 7}, {64, 8}, {66, 10}, {130, 11}, {96, 17}};

// Every kind is tried both as source and as target of a conversion.
const int kKinds[] = {FRAME_RGB24, FRAME_RGB32, FRAME_YV12, FRAME_YUY2, FRAME_I420, FRAME_UYVY};

// The kind value itself is the index, so slot 0 stands for no kind.
const char* kindName(int kind) {
  static const char* names[] = {"?", "RGB24", "RGB32", "YV12", "YUY2", "I420", "UYVY"};
  return names[kind];
}

// The forced mask holds only for this call. Pre-filling the output with the same seed-99 bytes for
// every mask means bytes a path leaves alone must also match. A negative outHeight asks for a
// top-down target.
Bytes convertWith(int mask, int inKind, int outKind, const Bytes& in, int w, int h, int outHeight) {
  ForcedFeatureMask forced(mask);
  // Filled with a pattern so that bytes a path should not touch are compared too.
  Bytes out = randomBytes(FrameSize(outKind, w, h), 99);
  ConvertFrame(inKind, outKind, in.data(), out.data(), w, h, BitsPerPixel(inKind), w, outHeight,
               BitsPerPixel(outKind));
  return out;
}

// The frame is taken by value, so each mask orients its own copy of the same input and the
// caller's bytes stay as they were.
Bytes orientWith(int mask, int kind, int mode, Bytes frame, int w, int h) {
  ForcedFeatureMask forced(mask);
  OrientPacked422(frame.data(), FrameStride(kind, w), w, h, mode,
                  kind == FRAME_UYVY ? kUyvyOrder : kYuy2Order);
  return frame;
}

// An empty result means RotateYuy2 failed. Otherwise stride times height bytes are copied out
// before the rotated frame is freed, so the result outlives it.
Bytes rotateWith(int mask, int degrees, const Bytes& frame, int w, int h) {
  ForcedFeatureMask forced(mask);
  RotatedFrame out;
  if (!RotateYuy2(frame.data(), w, h, FrameStride(FRAME_YUY2, w), degrees, &out)) return {};
  const Bytes bytes(out.data, out.data + static_cast<size_t>(out.stride) * out.height);
  FreeRotatedFrame(&out);
  return bytes;
}

// A copy of a frame that starts misalign bytes after a 16-byte boundary.
class AlignedFrame {
 public:
  // 16 spare bytes leave room for any misalign up to 16 on top of the content, and only the
  // content's bytes are copied and compared.
  AlignedFrame(const Bytes& content, size_t misalign)
      : m_block(AllocateAligned(content.size() + 16)), m_data(m_block + misalign), m_size(content.size()) {
    std::memcpy(m_data, content.data(), m_size);
  }
  ~AlignedFrame() { FreeAligned(m_block); }
  AlignedFrame(const AlignedFrame&) = delete;
  AlignedFrame& operator=(const AlignedFrame&) = delete;
  uint8_t* data() { return m_data; }
  Bytes content() const { return Bytes(m_data, m_data + m_size); }

 private:
  uint8_t* m_block;
  uint8_t* m_data;
  size_t m_size;
};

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
};

void TestKernelPaths::conversionPathsAgree_data() {
  QTest::addColumn<int>("inKind");
  QTest::addColumn<int>("outKind");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  QTest::addColumn<int>("outHeight");
  for (int in : kKinds)
    for (int out : kKinds)
      for (const Size& s : kSizes) {
        // The usual row keeps outHeight equal to h. RGB targets get a second row with -h for the
        // top-down case.
        QTest::addRow("%s to %s %dx%d", kindName(in), kindName(out), s.w, s.h) << in << out << s.w << s.h << s.h;
        if (IsRgbKind(out))
          QTest::addRow("%s to %s %dx%d top-down", kindName(in), kindName(out), s.w, s.h)
              << in << out << s.w << s.h << -s.h;
      }
}

void TestKernelPaths::conversionPathsAgree() {
  QFETCH(int, inKind);
  QFETCH(int, outKind);
  QFETCH(int, w);
  QFETCH(int, h);
  QFETCH(int, outHeight);
  // The seed follows the size, for example 17x9 gives 17*131+9 = 2236, so a row draws the same
  // frame on every run and every mask sees it.
  const Bytes in = randomBytes(FrameSize(inKind, w, h), quint32(w * 131 + h));
  const Bytes plain = convertWith(kScalarMask, inKind, outKind, in, w, h, outHeight);
  const Bytes sse2 = convertWith(kSse2Mask, inKind, outKind, in, w, h, outHeight);
  // Each path is compared with the plain one alone, so a failure names the path that differs and
  // the first differing byte.
  const Bytes avx2 = convertWith(kAvx2Mask, inKind, outKind, in, w, h, outHeight);
  QCOMPARE(firstDifference(sse2, plain), -1L);
  QCOMPARE(firstDifference(avx2, plain), -1L);
}

void TestKernelPaths::orientationPathsAgree_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  // Modes 1 to 3 over both packed 4:2:2 orders.
  for (int kind : {int(FRAME_YUY2), int(FRAME_UYVY)})
    for (int mode : {1, 2, 3})
      for (const Size& s : kSizes)
        QTest::addRow("%s mode %d %dx%d", kindName(kind), mode, s.w, s.h) << kind << mode << s.w << s.h;
}

void TestKernelPaths::orientationPathsAgree() {
  QFETCH(int, kind);
  QFETCH(int, mode);
  QFETCH(int, w);
  QFETCH(int, h);
  const Bytes frame = randomBytes(FrameSize(kind, w, h), quint32(w + 7 * h));
  const Bytes plain = orientWith(kScalarMask, kind, mode, frame, w, h);
  const Bytes sse2 = orientWith(kSse2Mask, kind, mode, frame, w, h);
  QCOMPARE(firstDifference(sse2, plain), -1L);
  // In modes 2 and 3 the plain result must differ from the input, except a 1x1 frame, where no
  // pixel can move.
  if (mode != 1) QVERIFY(plain != frame || w * h == 1);
}

void TestKernelPaths::mirrorYuy2PathsAgree_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("misalign");
  for (int mask : {kMmxMask, kSse2Mask})
    for (int w : {2, 6, 8, 16, 24, 32, 64, 96, 640})
      for (int misalign : {0, 4})
        QTest::addRow("mask %d width %d misalign %d", mask, w, misalign) << mask << w << misalign;
}

void TestKernelPaths::mirrorYuy2PathsAgree() {
  QFETCH(int, mask);
  QFETCH(int, w);
  QFETCH(int, misalign);
  // Two bytes per pixel for YUY2, with no row padding.
  const int h = 5, stride = 2 * w;
  const Bytes frame = randomBytes(static_cast<size_t>(stride) * h, quint32(w));
  // Both copies share the same misalignment, so only the mask differs between them.
  AlignedFrame plain(frame, misalign), other(frame, misalign);
  {
    ForcedFeatureMask forced(kScalarMask);
    MirrorYuy2(plain.data(), stride, w, h);
  }
  {
    ForcedFeatureMask forced(mask);
    MirrorYuy2(other.data(), stride, w, h);
  }
  QCOMPARE(firstDifference(other.content(), plain.content()), -1L);
  // Also checks that mirroring changed the random frame, so an untouched frame can't pass as
  // agreeing paths.
  QVERIFY(plain.content() != frame);
}

void TestKernelPaths::rotationPathsAgree_data() {
  QTest::addColumn<int>("degrees");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  for (int degrees : {90, 180, 270})
    for (const Size& s : kSizes)
      QTest::addRow("%d %dx%d", degrees, s.w, s.h) << degrees << s.w << s.h;
}

void TestKernelPaths::rotationPathsAgree() {
  QFETCH(int, degrees);
  QFETCH(int, w);
  QFETCH(int, h);
  // The seed is w*h, so sizes with equal area, such as 6x3 and 3x6, would draw the same frame.
  const Bytes frame = randomBytes(FrameSize(FRAME_YUY2, w, h), quint32(w * h));
  const Bytes plain = rotateWith(kScalarMask, degrees, frame, w, h);
  const Bytes sse2 = rotateWith(kSse2Mask, degrees, frame, w, h);
  // A failed rotation would give two empty results that agree, so the plain result must not be
  // empty.
  QVERIFY(!plain.empty());
  QCOMPARE(firstDifference(sse2, plain), -1L);
}

QTEST_GUILESS_MAIN(TestKernelPaths)
#include "test_kernel_paths.moc"
