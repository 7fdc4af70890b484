// Pixel values of the conversions, the clip table, row order and the
// buffers, checked against the fixed-point formulas worked out by hand.
#include <QtTest>

#include <cstring>

#include "AlignedBuffer.h"
#include "BlockCopy.h"
#include "ClipTable.h"
#include "FrameConverter.h"
#include "FrameLayout.h"
#include "KernelTestFrames.h"
#include "YuvRgb.h"

using namespace nim;

namespace {

struct YuvRgbCase {
  int y, u, v, b, g, r;
};

// Worked out from the 16.16 formulas (arithmetic shift, then clamping).
const YuvRgbCase kYuvRgbCases[] = {
    {16, 128, 128, 0, 0, 0},         // black
    {235, 128, 128, 254, 254, 254},  // white stays just below 255
    {235, 240, 240, 255, 120, 255},  // saturated chroma clamps B and R
    {0, 0, 0, 0, 135, 0},            // full range: B is -277, below the table
    {255, 255, 255, 255, 125, 255},  // full range: B is 534, above the table
    {81, 90, 240, 0, 0, 254},        // red
    {145, 54, 34, 0, 255, 0},        // green
};

// u422 and v422 are the chroma expected from a pair sum with shift 17, and also from a four-pixel
// sum with shift 18.
struct RgbYuvCase {
  const char* name;
  int b, g, r, y, u422, v422;
};

// For a pair (4:2:2) or block (4:2:0) of equal pixels both shifts agree.
const RgbYuvCase kRgbYuvCases[] = {
    {"black", 0, 0, 0, 16, 128, 128},  {"white", 255, 255, 255, 234, 128, 128},
    {"blue", 255, 0, 0, 40, 239, 109}, {"green", 0, 255, 0, 144, 53, 34},
    {"red", 0, 0, 255, 81, 90, 239},   {"negative sum rounds down", 1, 2, 3, 17, 127, 128},
};

// The 0xAA fill makes bytes a conversion leaves alone stand out.
Bytes frameBuffer(int kind, int w, int h, uint8_t fill = 0xAA) {
  return Bytes(FrameSize(kind, w, h), fill);
}

}  // namespace

class TestKernelPixels : public QObject {
  Q_OBJECT
 private slots:
  void clipTableLayout();
  void yuvToRgb_data();
  void yuvToRgb();
  void rgbToYuv_data();
  void rgbToYuv();
  void packedToRgbPathsGiveTableValues_data();
  void packedToRgbPathsGiveTableValues();
  void rgbToPackedPathsGiveTableValues_data();
  void rgbToPackedPathsGiveTableValues();
  void yv12ToI420ExchangesChromaPlanes();
  void yuy2ToUyvyAndBackRestoresBytes();
  void rgbOutputOrderFollowsHeightSign_data();
  void rgbOutputOrderFollowsHeightSign();
  void rgbInputIsReadBottomUp();
  void rgbToRgbAddsAndDropsAlpha();
  void rgbToRgbRowsLandInOrder_data();
  void rgbToRgbRowsLandInOrder();
  void packed422To420TakesTruncatedMean();
  void planar420ToPackedRepeatsChromaOnRowPair();
  void vexloReceivesRecordsAndAlignedCopy_data();
  void vexloReceivesRecordsAndAlignedCopy();
  void vexloIsNotUsedForOwnPairs();
  void alignedBufferGrowsAndReleases();
  void blockCopyMatchesMemcpy_data();
  void blockCopyMatchesMemcpy();
  void pathBitsFollowTheProcessor();
};

// Entries 256 to 511 hold 0 to 255, with 256 zeros below and 255 above. So entry 256 + v is v for
// v in 0 to 255, and anything from -256 to -1 or from 256 to 511 clamps.
void TestKernelPixels::clipTableLayout() {
  const uint8_t* t = ClipTable();
  for (int i = 0; i < kClipTableSize; ++i) {
    const int expected = i < 256 ? 0 : (i < 512 ? i - 256 : 255);
    QCOMPARE(int(t[i]), expected);
  }
  // Clip must also clamp values far outside the table's span.
  QCOMPARE(int(Clip(-100000)), 0);
  QCOMPARE(int(Clip(100000)), 255);
}

void TestKernelPixels::yuvToRgb_data() {
  QTest::addColumn<int>("index");
  for (size_t i = 0; i < std::size(kYuvRgbCases); ++i)
    QTest::addRow("y%d u%d v%d", kYuvRgbCases[i].y, kYuvRgbCases[i].u, kYuvRgbCases[i].v) << int(i);
}

void TestKernelPixels::yuvToRgb() {
  QFETCH(int, index);
  const YuvRgbCase& c = kYuvRgbCases[index];
  uint8_t out[3];
  YuvToRgbPixel(c.y, c.u, c.v, out);
  // Output bytes are in B, G, R order.
  QCOMPARE(int(out[0]), c.b);
  QCOMPARE(int(out[1]), c.g);
  QCOMPARE(int(out[2]), c.r);
}

void TestKernelPixels::rgbToYuv_data() {
  QTest::addColumn<int>("index");
  for (size_t i = 0; i < std::size(kRgbYuvCases); ++i)
    QTest::newRow(kRgbYuvCases[i].name) << int(i);
}

void TestKernelPixels::rgbToYuv() {
  QFETCH(int, index);
  const RgbYuvCase& c = kRgbYuvCases[index];
  QCOMPARE(int(RgbToLuma(c.b, c.g, c.r)), c.y);
  // Sums of two equal pixels with shift 17 and of four with shift 18 must give the same chroma.
  // For blue the sums 510 and 1020 both give U 239.
  QCOMPARE(int(RgbSumsToU(2 * c.b, 2 * c.g, 2 * c.r, 17)), c.u422);
  QCOMPARE(int(RgbSumsToV(2 * c.b, 2 * c.g, 2 * c.r, 17)), c.v422);
  QCOMPARE(int(RgbSumsToU(4 * c.b, 4 * c.g, 4 * c.r, 18)), c.u422);
  QCOMPARE(int(RgbSumsToV(4 * c.b, 4 * c.g, 4 * c.r, 18)), c.v422);
}

// A 16-pixel row of table macropixels through ConvertFrame, so the block
// paths are held to the same values as the formulas (within the difference
// a path is allowed).
void TestKernelPixels::packedToRgbPathsGiveTableValues_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("kind");
  QTest::newRow("YUY2 plain") << kScalarMask << int(FRAME_YUY2);
  QTest::newRow("YUY2 SSE2") << kSse2Mask << int(FRAME_YUY2);
  QTest::newRow("YUY2 SSE4.1") << kSse41Mask << int(FRAME_YUY2);
  QTest::newRow("YUY2 AVX2") << kAvx2Mask << int(FRAME_YUY2);
  QTest::newRow("UYVY plain") << kScalarMask << int(FRAME_UYVY);
  QTest::newRow("UYVY SSE2") << kSse2Mask << int(FRAME_UYVY);
  QTest::newRow("UYVY SSE4.1") << kSse41Mask << int(FRAME_UYVY);
  QTest::newRow("UYVY AVX2") << kAvx2Mask << int(FRAME_UYVY);
}

void TestKernelPixels::packedToRgbPathsGiveTableValues() {
  QFETCH(int, mask);
  QFETCH(int, kind);
  SKIP_WITHOUT_PATHS(mask);
  ForcedFeatureMask forced(mask);
  // Sixteen pixels make eight macropixels, so case k % 7 wraps and the last macropixel repeats the
  // black case.
  const int width = 16;
  const PackedYuvOrder o = kind == FRAME_UYVY ? kUyvyOrder : kYuy2Order;
  Bytes in = frameBuffer(kind, width, 1);
  for (int k = 0; k < width / 2; ++k) {
    const YuvRgbCase& c = kYuvRgbCases[k % std::size(kYuvRgbCases)];
    uint8_t* mp = in.data() + 4 * k;
    // Both lumas get the case's Y, so each pixel of a macropixel expects the same B, G and R.
    mp[o.y0] = mp[o.y1] = static_cast<uint8_t>(c.y);
    mp[o.u] = static_cast<uint8_t>(c.u);
    mp[o.v] = static_cast<uint8_t>(c.v);
  }
  Bytes out = frameBuffer(FRAME_RGB32, width, 1);
  // One row, so the bottom-up order of RGB32 output does not move anything.
  QVERIFY(ConvertFrame(kind, FRAME_RGB32, in.data(), out.data(), width, 1, 16, width, 1, 32));
  const int tolerance = allowedDifference(mask, kind, FRAME_RGB32);
  for (int x = 0; x < width; ++x) {
    const YuvRgbCase& c = kYuvRgbCases[(x / 2) % std::size(kYuvRgbCases)];
    const uint8_t* px = out.data() + 4 * x;
    const bool near = std::abs(px[0] - c.b) <= tolerance && std::abs(px[1] - c.g) <= tolerance &&
                      std::abs(px[2] - c.r) <= tolerance && px[3] == 255;
    // QCOMPARE is reached only on a miss, so its message shows all four bytes against the table.
    if (!near) QCOMPARE(QList<int>({px[0], px[1], px[2], px[3]}), QList<int>({c.b, c.g, c.r, 255}));
  }
}

void TestKernelPixels::rgbToPackedPathsGiveTableValues_data() {
  packedToRgbPathsGiveTableValues_data();
}

void TestKernelPixels::rgbToPackedPathsGiveTableValues() {
  QFETCH(int, mask);
  QFETCH(int, kind);
  SKIP_WITHOUT_PATHS(mask);
  ForcedFeatureMask forced(mask);
  const int width = 16;
  const PackedYuvOrder o = kind == FRAME_UYVY ? kUyvyOrder : kYuy2Order;
  // Pixels 2k and 2k + 1 share a case, so each macropixel averages two equal colours and the
  // table's chroma applies exactly.
  Bytes in = frameBuffer(FRAME_RGB32, width, 1);
  for (int x = 0; x < width; ++x) {
    const RgbYuvCase& c = kRgbYuvCases[(x / 2) % std::size(kRgbYuvCases)];
    uint8_t* px = in.data() + 4 * x;
    px[0] = uint8_t(c.b);
    px[1] = uint8_t(c.g);
    px[2] = uint8_t(c.r);
    // Alpha varies per pixel; the expected values show it has no effect on Y, U or V.
    px[3] = uint8_t(x * 37);  // alpha is ignored
  }
  Bytes out = frameBuffer(kind, width, 1);
  QVERIFY(ConvertFrame(FRAME_RGB32, kind, in.data(), out.data(), width, 1, 32, width, 1, 16));
  for (int k = 0; k < width / 2; ++k) {
    const RgbYuvCase& c = kRgbYuvCases[k % std::size(kRgbYuvCases)];
    const uint8_t* mp = out.data() + 4 * k;
    QCOMPARE(QList<int>({mp[o.y0], mp[o.u], mp[o.y1], mp[o.v]}),
             QList<int>({c.y, c.u422, c.y, c.v422}));
  }
}

// A 4x4 frame: 16 luma bytes, then 4 bytes per chroma plane at offsets 16 and 20.
void TestKernelPixels::yv12ToI420ExchangesChromaPlanes() {
  const int w = 4, h = 4;
  Bytes yv12 = frameBuffer(FRAME_YV12, w, h);
  for (int i = 0; i < w * h; ++i) yv12[i] = uint8_t(i);
  for (int i = 0; i < 4; ++i) {
    yv12[w * h + i] = uint8_t(100 + i);          // V plane first in YV12
    yv12[w * h * 5 / 4 + i] = uint8_t(200 + i);  // then U
  }
  Bytes i420 = frameBuffer(FRAME_I420, w, h);
  QVERIFY(ConvertFrame(FRAME_YV12, FRAME_I420, yv12.data(), i420.data(), w, h, 12, w, h, 12));
  // Luma must pass through unchanged.
  for (int i = 0; i < w * h; ++i) QCOMPARE(int(i420[i]), i);
  for (int i = 0; i < 4; ++i) {
    QCOMPARE(int(i420[w * h + i]), 200 + i);  // U plane first in I420
    QCOMPARE(int(i420[w * h * 5 / 4 + i]), 100 + i);
  }
}

void TestKernelPixels::yuy2ToUyvyAndBackRestoresBytes() {
  const int w = 6, h = 3;
  const Bytes yuy2 = randomBytes(FrameSize(FRAME_YUY2, w, h), 7);
  Bytes uyvy = frameBuffer(FRAME_UYVY, w, h);
  QVERIFY(ConvertFrame(FRAME_YUY2, FRAME_UYVY, yuy2.data(), uyvy.data(), w, h, 16, w, h, 16));
  // The first two bytes swap places: YUY2 Y0, U becomes UYVY U, Y0.
  QCOMPARE(int(uyvy[0]), int(yuy2[1]));
  QCOMPARE(int(uyvy[1]), int(yuy2[0]));
  Bytes back = frameBuffer(FRAME_YUY2, w, h);
  QVERIFY(ConvertFrame(FRAME_UYVY, FRAME_YUY2, uyvy.data(), back.data(), w, h, 16, w, h, 16));
  QCOMPARE(firstDifference(back, yuy2), -1L);
}

// With a positive height, stored row 0 of RGB output is the picture's bottom (white, 254); with a
// negative one it is the top (black, 0).
void TestKernelPixels::rgbOutputOrderFollowsHeightSign_data() {
  QTest::addColumn<int>("outKind");
  QTest::addColumn<int>("outHeight");
  QTest::addColumn<int>("firstStoredGrey");
  QTest::newRow("RGB24 bottom-up") << int(FRAME_RGB24) << 2 << 254;
  QTest::newRow("RGB24 top-down") << int(FRAME_RGB24) << -2 << 0;
  QTest::newRow("RGB32 bottom-up") << int(FRAME_RGB32) << 2 << 254;
  QTest::newRow("RGB32 top-down") << int(FRAME_RGB32) << -2 << 0;
}

// Top row black, bottom row white.
void TestKernelPixels::rgbOutputOrderFollowsHeightSign() {
  QFETCH(int, outKind);
  QFETCH(int, outHeight);
  QFETCH(int, firstStoredGrey);
  // A 2x2 YUY2 frame: top row Y 16 (black), bottom row Y 235, which the table maps to 254.
  const Bytes yuy2 = {16, 128, 16, 128, 235, 128, 235, 128};
  Bytes out = frameBuffer(outKind, 2, 2);
  QVERIFY(ConvertFrame(FRAME_YUY2, outKind, yuy2.data(), out.data(), 2, 2, 16, 2, outHeight,
                       BitsPerPixel(outKind)));
  const int stride = FrameStride(outKind, 2);
  QCOMPARE(int(out[0]), firstStoredGrey);
  // The other stored row holds the other grey: 254 - 254 = 0 or 254 - 0 = 254.
  QCOMPARE(int(out[stride]), 254 - firstStoredGrey);
}

void TestKernelPixels::rgbInputIsReadBottomUp() {
  // Stored row 0 is the bottom of the picture: white; row 1 black.
  Bytes rgb(16, 0);
  for (int i = 0; i < 8; ++i) rgb[i] = 255;
  Bytes yuy2 = frameBuffer(FRAME_YUY2, 2, 2);
  QVERIFY(ConvertFrame(FRAME_RGB32, FRAME_YUY2, rgb.data(), yuy2.data(), 2, 2, 32, 2, 2, 16));
  // The first YUY2 row is the picture's top, which is RGB stored row 1, black.
  QCOMPARE(QList<int>({yuy2[0], yuy2[1], yuy2[2], yuy2[3]}), QList<int>({16, 128, 16, 128}));
  // White comes out as luma 234, as in the RGB to YUV table.
  QCOMPARE(QList<int>({yuy2[4], yuy2[5], yuy2[6], yuy2[7]}), QList<int>({234, 128, 234, 128}));
}

void TestKernelPixels::rgbToRgbAddsAndDropsAlpha() {
  // 3x2 RGB24: stride 12 (9 bytes and 3 of padding).
  Bytes rgb24(24, 0);
  for (int i = 0; i < 9; ++i) rgb24[i] = uint8_t(10 + i);
  for (int i = 0; i < 9; ++i) rgb24[12 + i] = uint8_t(50 + i);
  Bytes rgb32 = frameBuffer(FRAME_RGB32, 3, 2);
  QVERIFY(ConvertFrame(FRAME_RGB24, FRAME_RGB32, rgb24.data(), rgb32.data(), 3, 2, 24, 3, 2, 32));
  // Pixel 1 of stored row 0 keeps bytes 13, 14, 15 and gains alpha 255.
  QCOMPARE(QList<int>({rgb32[4], rgb32[5], rgb32[6], rgb32[7]}), QList<int>({13, 14, 15, 255}));
  // Both sides are bottom-up with a positive height, so stored row 1 stays row 1; the RGB32 stride
  // for 3 pixels is 12.
  QCOMPARE(int(rgb32[12]), 50);

  // Zero-filled, then written top-down, so stored row 0 must be input stored row 1.
  Bytes topDown = frameBuffer(FRAME_RGB24, 3, 2, 0);
  QVERIFY(
      ConvertFrame(FRAME_RGB32, FRAME_RGB24, rgb32.data(), topDown.data(), 3, 2, 32, 3, -2, 24));
  QCOMPARE(QList<int>({topDown[0], topDown[1], topDown[2]}), QList<int>({50, 51, 52}));
  QCOMPARE(QList<int>({topDown[12], topDown[13], topDown[14]}), QList<int>({10, 11, 12}));
}

void TestKernelPixels::rgbToRgbRowsLandInOrder_data() {
  QTest::addColumn<int>("inKind");
  QTest::addColumn<int>("outKind");
  QTest::addColumn<int>("outHeight");
  for (int in : {int(FRAME_RGB24), int(FRAME_RGB32)})
    for (int out : {int(FRAME_RGB24), int(FRAME_RGB32)})
      for (int outHeight : {5, 7, -5, -7})
        QTest::addRow("%d to %d bits, height %d", BitsPerPixel(in), BitsPerPixel(out), outHeight)
            << in << out << outHeight;
}

// Five rows, each pixel's bytes naming its row, into an output of five or
// seven rows: stored row i lands on stored row i, or counted from the last
// stored row when the output is top-down; rows beyond stay as they were.
void TestKernelPixels::rgbToRgbRowsLandInOrder() {
  QFETCH(int, inKind);
  QFETCH(int, outKind);
  QFETCH(int, outHeight);
  // An odd width of 37 leaves padding at the end of RGB24 rows.
  const int w = 37, h = 5, outRows = std::abs(outHeight);
  const int inStride = FrameStride(inKind, w), outStride = FrameStride(outKind, w);
  const int outBytes = BitsPerPixel(outKind) / 8;
  Bytes in(FrameSize(inKind, w, h));
  // The whole stride, padding included, carries the row number, so any byte read from a row names
  // it.
  for (int r = 0; r < h; ++r) std::memset(&in[static_cast<size_t>(r) * inStride], 10 + r, inStride);
  Bytes out = frameBuffer(outKind, w, outRows);
  QVERIFY(ConvertFrame(inKind, outKind, in.data(), out.data(), w, h, BitsPerPixel(inKind), w,
                       outHeight, BitsPerPixel(outKind)));
  // With outHeight -7, stored rows 0 and 1 map to sources 6 and 5, past the five input rows, and
  // keep 0xAA; stored row 2 maps to source 4 and holds 14.
  for (int stored = 0; stored < outRows; ++stored) {
    const int source = outHeight < 0 ? outRows - 1 - stored : stored;
    const int expected = source < h ? 10 + source : 0xAA;
    QCOMPARE(int(out[static_cast<size_t>(stored) * outStride]), expected);
    // The third byte of the last pixel checks that a row is written all the way to its end.
    QCOMPARE(int(out[static_cast<size_t>(stored) * outStride + (w - 1) * outBytes + 2]), expected);
  }
}

void TestKernelPixels::packed422To420TakesTruncatedMean() {
  // Row 0 is Y 1, U 10, Y 2, V 20; row 1 is Y 3, U 11, Y 4, V 21.
  const Bytes yuy2 = {1, 10, 2, 20, 3, 11, 4, 21};  // 2x2: U 10/11, V 20/21
  for (int mask : {kScalarMask, kSse2Mask}) {
    ForcedFeatureMask forced(mask);
    Bytes i420 = frameBuffer(FRAME_I420, 2, 2);
    QVERIFY(ConvertFrame(FRAME_YUY2, FRAME_I420, yuy2.data(), i420.data(), 2, 2, 16, 2, 2, 12));
    // I420 holds four lumas, then U and V. (10 + 11) / 2 truncates to 10 and (20 + 21) / 2 to 20.
    QCOMPARE(QList<int>({i420[0], i420[1], i420[2], i420[3], i420[4], i420[5]}),
             QList<int>({1, 2, 3, 4, 10, 20}));
  }
}

void TestKernelPixels::planar420ToPackedRepeatsChromaOnRowPair() {
  const Bytes i420 = {1, 2, 3, 4, 77, 99};  // 2x2
  Bytes yuy2 = frameBuffer(FRAME_YUY2, 2, 2);
  QVERIFY(ConvertFrame(FRAME_I420, FRAME_YUY2, i420.data(), yuy2.data(), 2, 2, 12, 2, 2, 16));
  // The single U 77 and V 99 are written into both rows of the pair.
  QCOMPARE(QList<int>(yuy2.begin(), yuy2.end()), QList<int>({1, 77, 2, 99, 3, 77, 4, 99}));
}

namespace {

// Captures what the hand-over callback receives: how often it ran, both image records, and a copy
// of the input bytes.
struct VexloCall {
  int calls = 0;
  VexloImage input{};
  VexloImage output{};
  Bytes inputBytes;
};
// A global, because the callback is a plain C function with no context pointer.
VexloCall g_vexlo;

extern "C" int recordVexloCall(VexloImage* output, VexloImage* input) {
  ++g_vexlo.calls;
  g_vexlo.input = *input;
  g_vexlo.output = *output;
  // The byte count comes from the input record's kind, width and the magnitude of its height.
  const size_t n = FrameSize(input->kind, input->width, std::abs(input->height));
  const uint8_t* p = static_cast<const uint8_t*>(input->data);
  g_vexlo.inputBytes.assign(p, p + n);
  return 0;
}

}  // namespace

// The expected record heights: RGB that is bottom-up in the call (positive) is recorded as
// negative, top-down RGB as positive, and YUV always positive.
void TestKernelPixels::vexloReceivesRecordsAndAlignedCopy_data() {
  QTest::addColumn<int>("inKind");
  QTest::addColumn<int>("outKind");
  QTest::addColumn<int>("outHeight");
  QTest::addColumn<int>("inRecordHeight");
  QTest::addColumn<int>("outRecordHeight");
  QTest::newRow("RGB24 to I420") << int(FRAME_RGB24) << int(FRAME_I420) << 4 << -4 << 4;
  QTest::newRow("YUY2 to RGB32 bottom-up") << int(FRAME_YUY2) << int(FRAME_RGB32) << 4 << 4 << -4;
  QTest::newRow("YV12 to RGB24 top-down") << int(FRAME_YV12) << int(FRAME_RGB24) << -4 << 4 << 4;
}

void TestKernelPixels::vexloReceivesRecordsAndAlignedCopy() {
  QFETCH(int, inKind);
  QFETCH(int, outKind);
  QFETCH(int, outHeight);
  QFETCH(int, inRecordHeight);
  QFETCH(int, outRecordHeight);
  const int w = 6, h = 4;
  const Bytes in = randomBytes(FrameSize(inKind, w, h), 3);
  Bytes out = frameBuffer(outKind, w, h);
  AlignedBuffer conversion;
  // Callback, the aligned buffer the input is copied into, and the input's byte count.
  const VexloHandOver vexlo{recordVexloCall, &conversion, in.size()};
  // Reset, so the counts and records come from this conversion alone.
  g_vexlo = VexloCall();
  QVERIFY(ConvertFrame(inKind, outKind, in.data(), out.data(), w, h, BitsPerPixel(inKind), w,
                       outHeight, BitsPerPixel(outKind), &vexlo));
  QCOMPARE(g_vexlo.calls, 1);
  // The callback sees the aligned copy held in conversion, not the caller's input pointer.
  QCOMPARE(g_vexlo.input.data, static_cast<void*>(conversion.data()));
  QCOMPARE(reinterpret_cast<uintptr_t>(g_vexlo.input.data) % 16, uintptr_t(0));
  QCOMPARE(firstDifference(g_vexlo.inputBytes, in), -1L);
  QCOMPARE(g_vexlo.input.height, inRecordHeight);
  QCOMPARE(g_vexlo.input.kind, inKind);
  QCOMPARE(g_vexlo.input.bitsPerPixel, BitsPerPixel(inKind));
  QCOMPARE(g_vexlo.input.stride, FrameStride(inKind, w));
  QCOMPARE(g_vexlo.input.width, w);
  // The output record points straight at the caller's buffer.
  QCOMPARE(g_vexlo.output.data, static_cast<void*>(out.data()));
  QCOMPARE(g_vexlo.output.height, outRecordHeight);
  QCOMPARE(g_vexlo.output.kind, outKind);
  QCOMPARE(g_vexlo.output.reserved, 0);
}

// UYVY into RGB32, YUY2 or UYVY is converted without calling the hand-over. The 32-byte out buffer
// is large enough for each of these outputs.
void TestKernelPixels::vexloIsNotUsedForOwnPairs() {
  const Bytes in = randomBytes(FrameSize(FRAME_UYVY, 4, 2), 4);
  Bytes out = frameBuffer(FRAME_RGB32, 4, 2);
  AlignedBuffer conversion;
  const VexloHandOver vexlo{recordVexloCall, &conversion, in.size()};
  g_vexlo = VexloCall();
  for (int outKind : {int(FRAME_RGB32), int(FRAME_YUY2), int(FRAME_UYVY)})
    QVERIFY(ConvertFrame(FRAME_UYVY, outKind, in.data(), out.data(), 4, 2, 16, 4, 2,
                         BitsPerPixel(outKind), &vexlo));
  QCOMPARE(g_vexlo.calls, 0);
}

void TestKernelPixels::alignedBufferGrowsAndReleases() {
  AlignedBuffer buffer;
  const Bytes big = randomBytes(100, 9);
  QVERIFY(buffer.assign(big.data(), big.size()));
  QCOMPARE(buffer.size(), size_t(100));
  // The first assign allocates exactly the requested 100 bytes.
  QCOMPARE(buffer.capacity(), size_t(100));
  QCOMPARE(reinterpret_cast<uintptr_t>(buffer.data()) % 16, uintptr_t(0));
  QCOMPARE(std::memcmp(buffer.data(), big.data(), 100), 0);
  uint8_t* block = buffer.data();
  QVERIFY(buffer.assign(big.data() + 50, 10));
  QCOMPARE(buffer.data(), block);  // a smaller copy keeps the block
  QCOMPARE(buffer.size(), size_t(10));
  QCOMPARE(buffer.capacity(), size_t(100));
  QCOMPARE(std::memcmp(buffer.data(), big.data() + 50, 10), 0);
  // release frees the block and resets data, size and capacity.
  buffer.release();
  QVERIFY(!buffer.data());
  QCOMPARE(buffer.size(), size_t(0));
  QCOMPARE(buffer.capacity(), size_t(0));
}

// Lengths around the 128-byte chunk of the SSE2 loop, and above 64 KiB
// (one string move on processors with fast string moves).
void TestKernelPixels::blockCopyMatchesMemcpy_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("length");
  QTest::addColumn<int>("offset");
  for (int mask : {kScalarMask, kSse2Mask, kAvx2Mask})
    for (int length : {0, 1, 15, 16, 127, 128, 129, 300, 4096 + 77, 65536 + 77})
      for (int offset : {0, 3})
        QTest::addRow("mask %d len %d off %d", mask, length, offset) << mask << length << offset;
}

void TestKernelPixels::blockCopyMatchesMemcpy() {
  QFETCH(int, mask);
  QFETCH(int, length);
  QFETCH(int, offset);
  SKIP_WITHOUT_PATHS(mask);
  ForcedFeatureMask forced(mask);
  // The source starts one byte into its buffer, so it is off a 16-byte boundary.
  const Bytes src = randomBytes(length + 16, 11);
  // The destination has 32 spare bytes of 0x5A, so writes past offset + length show as
  // differences.
  Bytes dst(length + 32, 0x5A);
  Bytes expected = dst;
  std::memcpy(expected.data() + offset, src.data() + 1, length);
  BlockCopy(dst.data() + offset, src.data() + 1, length);
  QCOMPARE(firstDifference(dst, expected), -1L);
}

// Each path bit is set only where the processor has its instructions, and
// forcing a mask cannot add one it lacks.
void TestKernelPixels::pathBitsFollowTheProcessor() {
  // __builtin_cpu_init fills GCC's processor data before the __builtin_cpu_supports queries below.
  __builtin_cpu_init();
  // Read before any mask is forced, so this is the detected mask.
  const int mask = KernelFeatureMask();
  // The SSE4.1 path bit needs SSSE3 as well as SSE4.1.
  const bool sse41 = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
  QCOMPARE(bool(mask & CPU_FEATURE_KERNEL_SSE41), sse41);
  QCOMPARE(bool(mask & CPU_FEATURE_KERNEL_AVX2), bool(__builtin_cpu_supports("avx2")));
  // The AVX-512 bit implies all four of these subsets; their presence alone is not checked to set
  // it.
  if (mask & CPU_FEATURE_KERNEL_AVX512)
    QVERIFY(__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
            __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vnni"));
  const int every = kWidestMask;
  ForcedFeatureMask forced(every);
  // Forcing every bit must yield only the SSE2 base bits together with the bits this processor was
  // detected to have.
  QCOMPARE(KernelFeatureMask(), every & (kSse2Mask | mask));
}

QTEST_GUILESS_MAIN(TestKernelPixels)
#include "test_kernel_pixels.moc"
