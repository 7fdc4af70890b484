// Flip, mirror and rotations against references built pixel by pixel.
#include <QtTest>

#include "FrameLayout.h"
#include "KernelTestFrames.h"
#include "Orientation.h"
#include "Rotation.h"

using namespace nim;

namespace {

// A packed 4:2:2 picture read and written by pixel.
struct Packed {
  // Holds the whole frame, sized with the YUY2 layout for either byte order; only the positions in
  // o tell YUY2 from UYVY.
  Bytes bytes;
  int w, h, stride;
  // Byte positions of the two lumas and the two chroma samples inside a 4-byte macropixel.
  PackedYuvOrder o;

  // The vector starts zeroed, so a frame built here and filled by hand has zero chroma unless the
  // test writes it.
  Packed(int width, int height, PackedYuvOrder order = kYuy2Order)
    : bytes(FrameSize(FRAME_YUY2, width, height)),
      w(width),
      h(height),
      stride(FrameStride(FRAME_YUY2, width)),
      o(order) {}
  // Two pixels share each 4-byte macropixel, so pixel x = 5 of row y lives in bytes 8 to 11 of
  // that row.
  uint8_t* mp(int x, int y) { return bytes.data() + y * stride + (x / 2) * 4; }
  // An even x reads the first luma of the macropixel and an odd x the second.
  uint8_t& luma(int x, int y) { return mp(x, y)[(x & 1) ? o.y1 : o.y0]; }
  // U and V belong to the macropixel, so writing u(x, y) for an even x also changes what u(x + 1,
  // y) reads.
  uint8_t& u(int x, int y) { return mp(x, y)[o.u]; }
  uint8_t& v(int x, int y) { return mp(x, y)[o.v]; }
};

// The seed comes from the size, so every row of one size gets the same bytes; 40x5, for example,
// seeds with 40005. Padding bytes are random too.
Packed randomPacked(int w, int h, PackedYuvOrder o = kYuy2Order) {
  Packed p(w, h, o);
  p.bytes = randomBytes(p.bytes.size(), quint32(w * 1000 + h));
  return p;
}

// Picture samples only: the padding luma of an odd width is left out.
bool samePicture(Packed& a, Packed& b) {
  // Only the w pixels of each row are read, so for an odd width the second luma of the last
  // macropixel is never compared. The first mismatch is logged and ends the walk.
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (a.luma(x, y) != b.luma(x, y) || a.u(x, y) != b.u(x, y) || a.v(x, y) != b.v(x, y)) {
        qWarning("differs at pixel (%d, %d)", x, y);
        return false;
      }
  return true;
}

// Bit 1 of mode reverses the row order and bit 2 mirrors each row; mode 3 does both. The copy into
// out keeps padding bytes as they were.
Packed referenceOrientation(Packed in, int mode) {
  Packed out = in;
  // Rounded up, so an odd width counts its half-filled last macropixel: a width of 7 gives 4.
  const int macropixels = (in.w + 1) / 2;
  for (int y = 0; y < in.h; ++y) {
    const int sy = (mode & 1) ? in.h - 1 - y : y;
    for (int x = 0; x < in.w; ++x) {
      const bool mirror = mode & 2;
      // Luma mirrors pixel by pixel across the w real pixels.
      out.luma(x, y) = in.luma(mirror ? in.w - 1 - x : x, sy);
      // Chroma mirrors whole macropixels, padding one included. With w = 7, pixel 0 takes the
      // chroma of macropixel 3 while its luma comes from pixel 6.
      const int sourceMacropixel = mirror ? macropixels - 1 - x / 2 : x / 2;
      // A macropixel is addressed through its first pixel, 2 * sourceMacropixel.
      out.u(x, y) = in.u(2 * sourceMacropixel, sy);
      out.v(x, y) = in.v(2 * sourceMacropixel, sy);
    }
  }
  return out;
}

// Output pixel (x, y) and the source of its chroma, per the rotation rules.
Packed referenceRotation(Packed in, int degrees) {
  // 90 and 270 degrees swap width and height; 180 keeps them.
  const bool quarter = degrees != 180;
  // The output always uses YUY2 order, matching the rotation kernel's output.
  Packed out(quarter ? in.h : in.w, quarter ? in.w : in.h);
  // Maps an output pixel to its input pixel. For 90 degrees, output (x, y) comes from input (w - 1
  // - y, x), so output (0, 0) of a 4x2 frame is input (3, 0).
  auto source = [&](int x, int y, int* sx, int* sy) {
    if (degrees == 90) {
      *sx = in.w - 1 - y;
      *sy = x;
    } else if (degrees == 270) {
      *sx = y;
      *sy = in.h - 1 - x;
    } else {
      *sx = in.w - 1 - x;
      *sy = in.h - 1 - y;
    }
  };
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      int sx, sy;
      source(x, y, &sx, &sy);
      out.luma(x, y) = in.luma(sx, sy);
      // The two pixels of the output macropixel; right is clamped to the last column when the
      // output width is odd.
      const int left = x & ~1, right = std::min(left + 1, out.w - 1);
      int cx, cy;
      // Chroma for the whole output macropixel comes from one source pixel. At 90 degrees even
      // rows use the left pixel and odd rows the right, at 270 the reverse. At 180 it is the left
      // pixel of the partner row y ^ 1, clamped on an odd last row.
      if (degrees == 90)
        source((y % 2 == 0) ? left : right, y, &cx, &cy);
      else if (degrees == 270)
        source((y % 2 == 0) ? right : left, y, &cx, &cy);
      else
        source(left, std::min(y ^ 1, out.h - 1), &cx, &cy);
      // Both pixels of a macropixel compute the same left and cx, so the second write repeats the
      // first.
      out.u(x, y) = in.u(cx, cy);
      out.v(x, y) = in.v(cx, cy);
    }
  return out;
}

}  // namespace

class TestKernelGeometry : public QObject {
  Q_OBJECT
 private slots:
  void orientationMatchesReference_data();
  void orientationMatchesReference();
  void rotationMatchesReference_data();
  void rotationMatchesReference();
  void rotation90OfFourByTwo();
  void quarterTurnsBackAndForthRestoreLuma();
  void mirrorYuy2SmallRows_data();
  void mirrorYuy2SmallRows();
  void mirrorYuy2LeavesOddWidth();
  void flipRowsKeepsMiddleRow();
};

// Mode 1 flips, 2 mirrors, 3 does both, over even and odd widths, with either byte order.
void TestKernelGeometry::orientationMatchesReference_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  QTest::addColumn<bool>("uyvy");
  QTest::addColumn<int>("mask");
  // Widths 7 and 33 are odd; 2x1 is a single macropixel.
  const int sizes[][2] = {{2, 1}, {6, 3}, {7, 4}, {40, 5}, {33, 6}, {64, 2}};
  for (int mask : {kScalarMask, kSse2Mask})
    for (int mode : {1, 2, 3})
      for (const auto& s : sizes)
        for (bool uyvy : {false, true})
          QTest::addRow("mask %d mode %d %dx%d %s", mask, mode, s[0], s[1], uyvy ? "UYVY" : "YUY2")
              << mode << s[0] << s[1] << uyvy << mask;
}

// The reference is built before the call because OrientPacked422 works in place on frame's bytes.
void TestKernelGeometry::orientationMatchesReference() {
  QFETCH(int, mode);
  QFETCH(int, w);
  QFETCH(int, h);
  QFETCH(bool, uyvy);
  QFETCH(int, mask);
  // The forced mask holds until the test returns and the destructor restores detection.
  ForcedFeatureMask forced(mask);
  const PackedYuvOrder order = uyvy ? kUyvyOrder : kYuy2Order;
  Packed frame = randomPacked(w, h, order);
  Packed expected = referenceOrientation(frame, mode);
  OrientPacked422(frame.bytes.data(), frame.stride, w, h, mode, order);
  QVERIFY(samePicture(frame, expected));
}

void TestKernelGeometry::rotationMatchesReference_data() {
  QTest::addColumn<int>("degrees");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  QTest::addColumn<int>("mask");
  const int sizes[][2] = {{2, 2},   {4, 2},   {6, 4}, {16, 8}, {16, 9},
                          {24, 18}, {34, 10}, {5, 3}, {3, 7},  {17, 9}};
  for (int mask : {kScalarMask, kSse2Mask})
    for (int degrees : {90, 180, 270})
      for (const auto& s : sizes)
        QTest::addRow("mask %d %d %dx%d", mask, degrees, s[0], s[1])
            << degrees << s[0] << s[1] << mask;
}

void TestKernelGeometry::rotationMatchesReference() {
  QFETCH(int, degrees);
  QFETCH(int, w);
  QFETCH(int, h);
  QFETCH(int, mask);
  ForcedFeatureMask forced(mask);
  Packed frame = randomPacked(w, h);
  Packed expected = referenceRotation(frame, degrees);
  // Filled by RotateYuy2 with a buffer of its own, which FreeRotatedFrame releases.
  RotatedFrame out;
  QVERIFY(RotateYuy2(frame.bytes.data(), w, h, frame.stride, degrees, &out));
  QCOMPARE(out.width, expected.w);
  QCOMPARE(out.height, expected.h);
  // The rotated frame's stride must equal FrameStride for its new width.
  QCOMPARE(out.stride, expected.stride);
  // The rotated buffer must start on a 16-byte boundary.
  QCOMPARE(reinterpret_cast<uintptr_t>(out.data) % 16, uintptr_t(0));
  Packed actual(out.width, out.height);
  // Copies exactly FrameSize bytes, which relies on the stride compared just above.
  std::copy(out.data, out.data + actual.bytes.size(), actual.bytes.begin());
  FreeRotatedFrame(&out);
  // FreeRotatedFrame must clear the data pointer.
  QVERIFY(!out.data);
  QVERIFY(samePicture(actual, expected));
}

// Each luma is 10 * y + x, so an output value names its input pixel; chroma stays zero.
void TestKernelGeometry::rotation90OfFourByTwo() {
  Packed frame(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) frame.luma(x, y) = uint8_t(10 * y + x);
  RotatedFrame out;
  QVERIFY(RotateYuy2(frame.bytes.data(), 4, 2, frame.stride, 90, &out));
  QCOMPARE(out.width, 2);
  QCOMPARE(out.height, 4);
  QCOMPARE(int(out.data[0]), 3);               // output (0, 0) is input (3, 0)
  // Byte 2 is the second luma of the first YUY2 macropixel.
  QCOMPARE(int(out.data[2]), 13);              // output (1, 0) is input (3, 1)
  QCOMPARE(int(out.data[3 * out.stride]), 0);  // output (0, 3) is input (0, 0)
  FreeRotatedFrame(&out);
}

// A 90-degree turn followed by a 270-degree one must bring back every luma. Chroma is not
// compared, since each turn picks chroma from only one pixel of a pair.
void TestKernelGeometry::quarterTurnsBackAndForthRestoreLuma() {
  Packed frame = randomPacked(36, 20);
  RotatedFrame turned, back;
  QVERIFY(RotateYuy2(frame.bytes.data(), 36, 20, frame.stride, 90, &turned));
  // The first result is fed back in with its own width, height and stride.
  QVERIFY(RotateYuy2(turned.data, turned.width, turned.height, turned.stride, 270, &back));
  QCOMPARE(back.width, 36);
  QCOMPARE(back.height, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 36; ++x) QCOMPARE(back.data[y * back.stride + 2 * x], frame.luma(x, y));
  FreeRotatedFrame(&turned);
  FreeRotatedFrame(&back);
}

// Rows are raw YUY2 bytes, Y0 U Y1 V. Mirroring swaps the lumas inside each macropixel and
// reverses the macropixel order while U and V stay in place: 1 2 3 4 becomes 3 2 1 4.
void TestKernelGeometry::mirrorYuy2SmallRows_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<QList<int>>("row");
  QTest::addColumn<QList<int>>("expected");
  for (int mask : {kScalarMask, kMmxMask, kSse2Mask}) {
    QTest::addRow("mask %d one macropixel", mask)
        << mask << QList<int>{1, 2, 3, 4} << QList<int>{3, 2, 1, 4};
    QTest::addRow("mask %d three macropixels", mask)
        << mask << QList<int>{1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24}
        << QList<int>{23, 22, 21, 24, 13, 12, 11, 14, 3, 2, 1, 4};
  }
}

void TestKernelGeometry::mirrorYuy2SmallRows() {
  QFETCH(int, mask);
  QFETCH(QList<int>, row);
  QFETCH(QList<int>, expected);
  ForcedFeatureMask forced(mask);
  Bytes frame(row.begin(), row.end());
  // A single row whose stride is its byte length, so its width is half that.
  MirrorYuy2(frame.data(), int(frame.size()), int(frame.size()) / 2, 1);
  QCOMPARE(QList<int>(frame.begin(), frame.end()), expected);
}

// With an odd width of 7, MirrorYuy2 must leave every byte of the frame as it was.
void TestKernelGeometry::mirrorYuy2LeavesOddWidth() {
  const int w = 7, h = 3, stride = FrameStride(FRAME_YUY2, w);
  const Bytes frame = randomBytes(static_cast<size_t>(stride) * h, 5);
  Bytes copy = frame;
  MirrorYuy2(copy.data(), stride, w, h);
  QVERIFY(copy == frame);
}

void TestKernelGeometry::flipRowsKeepsMiddleRow() {
  Bytes frame = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  // Five rows of two bytes each. With an odd row count the middle row 3 3 keeps its place while
  // the others swap ends.
  FlipRows(frame.data(), 2, 5);
  QCOMPARE(QList<int>(frame.begin(), frame.end()), QList<int>({5, 5, 4, 4, 3, 3, 2, 2, 1, 1}));
}

QTEST_GUILESS_MAIN(TestKernelGeometry)
#include "test_kernel_geometry.moc"
