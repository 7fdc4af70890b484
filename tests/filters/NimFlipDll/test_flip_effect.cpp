// The mirror/flip effect of NimFlipDll over plain frame buffers, and its
// reference-counted process-wide instance.
#include <QtTest>

#include <atomic>
#include <thread>

#include "CpuFeatures.h"
#include "FlipReference.h"
#include "FlipEffectInstance.h"

namespace {

using flipref::Bytes;
using flipref::randomFrame;
using flipref::reference;

// Puts the instance back to "not initialised" whatever a test left.
void resetInstance() {
  while (FlipEffectIsInitialized()) FlipEffectUninitialize();
}

// Forces the kernel feature mask for the object's lifetime and passes -1 on destruction. A failing
// QCOMPARE that returns early still runs the destructor.
class ForcedMask {
 public:
  explicit ForcedMask(int mask) { nim::ForceKernelFeatureMask(mask); }
  ~ForcedMask() { nim::ForceKernelFeatureMask(-1); }
};

// The whole buffer size is passed as the data length. With null params the stored parameters
// apply.
int process(Bytes& frame, int w, int h, const int* params = nullptr) {
  return FlipEffectProcessBuffer(frame.data(), static_cast<long>(frame.size()), w, h, params);
}

}  // namespace

class TestFlipEffect : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetInstance(); }
  void cleanup() { resetInstance(); }
  void framesFollowParameters_data();
  void framesFollowParameters();
  void initializeStartsWithHalfTurn();
  void parametersDeliveredWithoutFrameStay();
  void setParamChangesNothing();
  void dataLengthMustMatch_data();
  void dataLengthMustMatch();
  void oddWidthFrameStaysUntouched();
  void oddHeightKeepsMiddleRowUnderFlip();
  void uninitializedExportsRefuse();
  void secondHolderUninitializeKeepsSharedEffect();
  void secondHolderInitializeKeepsParameters();
  void streamingSurvivesOtherHoldersComingAndGoing();
};

void TestFlipEffect::framesFollowParameters_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  QTest::addColumn<int>("mirror");
  QTest::addColumn<int>("flip");
  // Widths run from a single macropixel (2) up to 640, and heights include odd values, so short,
  // long and odd-height frames meet every forced mask.
  const int sizes[][2] = {{2, 3}, {6, 5}, {8, 4}, {24, 2}, {58, 3}, {64, 3}, {640, 4}};
  const int sse2 = CPU_FEATURE_MMX | CPU_FEATURE_SSE2;
  // Each mask runs all four parameter combinations: bit 0 of params is mirror and bit 1 is flip.
  for (int mask : {0, int(CPU_FEATURE_MMX), sse2, sse2 | CPU_FEATURE_KERNEL_AVX2})
    for (const auto& s : sizes)
      for (int params = 0; params < 4; ++params)
        QTest::addRow("mask %d %dx%d mirror %d flip %d", mask, s[0], s[1], params & 1, params >> 1)
            << mask << s[0] << s[1] << (params & 1) << (params >> 1);
}

void TestFlipEffect::framesFollowParameters() {
  QFETCH(int, mask);
  QFETCH(int, w);
  QFETCH(int, h);
  QFETCH(int, mirror);
  QFETCH(int, flip);
  // Forcing AVX2 where the processor lacks it would run a narrower path.
  if (mask & ~nim::KernelFeatureMask() & CPU_FEATURE_KERNEL_AVX2) QSKIP("the processor lacks AVX2");
  ForcedMask forced(mask);
  QCOMPARE(FlipEffectInitialize(), 0);
  const int params[2] = {mirror, flip};
  // A call with a null frame and only parameters stores them and returns 1. The frame below is
  // then processed with null params, so the stored values apply.
  QCOMPARE(FlipEffectProcessBuffer(nullptr, 0, 0, 0, params), 1);
  // Seeding with w*h makes the frame for each size reproducible.
  Bytes frame = randomFrame(w, h, quint32(w * h));
  const Bytes expected = reference(frame, w, h, mirror, flip);
  QCOMPARE(process(frame, w, h), 0);
  QVERIFY(frame == expected);
}

void TestFlipEffect::initializeStartsWithHalfTurn() {
  QCOMPARE(FlipEffectInitialize(), 0);
  Bytes frame = randomFrame(8, 4, 1);
  // Right after Initialize, with no parameters delivered, frames are both mirrored and flipped.
  const Bytes expected = reference(frame, 8, 4, true, true);
  QCOMPARE(process(frame, 8, 4), 0);
  QVERIFY(frame == expected);
}

void TestFlipEffect::parametersDeliveredWithoutFrameStay() {
  QCOMPARE(FlipEffectInitialize(), 0);
  const int mirrorOnly[2] = {1, 0};
  QCOMPARE(FlipEffectProcessBuffer(nullptr, 0, 0, 0, mirrorOnly), 1);
  for (int i = 0; i < 2; ++i) {
    Bytes frame = randomFrame(8, 4, quint32(i));
    const Bytes expected = reference(frame, 8, 4, true, false);
    QCOMPARE(process(frame, 8, 4), 0);
    QVERIFY(frame == expected);
  }
}

void TestFlipEffect::setParamChangesNothing() {
  QCOMPARE(FlipEffectInitialize(), 0);
  int block[2] = {0, 0};
  // SetParam returns 0 but leaves the stored mirror and flip state alone, whether given a zero
  // block or null.
  QCOMPARE(FlipEffectSetParam(block), 0);
  QCOMPARE(FlipEffectSetParam(nullptr), 0);
  Bytes frame = randomFrame(8, 2, 2);
  const Bytes expected = reference(frame, 8, 2, true, true);
  QCOMPARE(process(frame, 8, 2), 0);
  QVERIFY(frame == expected);
}

void TestFlipEffect::dataLengthMustMatch_data() {
  QTest::addColumn<long>("length");
  QTest::addColumn<int>("result");
  // 640*480*2 = 614400 bytes of YUY2. Any other length returns 1 and leaves the frame unchanged.
  QTest::newRow("exact") << 614400L << 0;
  QTest::newRow("one more") << 614401L << 1;
  QTest::newRow("one less") << 614399L << 1;
}

void TestFlipEffect::dataLengthMustMatch() {
  QFETCH(long, length);
  QFETCH(int, result);
  QCOMPARE(FlipEffectInitialize(), 0);
  // The extra row adds 1280 bytes, so even the "one more" length stays inside the buffer.
  Bytes frame = randomFrame(640, 481, 3);  // room for the longer length
  const Bytes before = frame;
  QCOMPARE(FlipEffectProcessBuffer(frame.data(), length, 640, 480, nullptr), result);
  QCOMPARE(frame == before, result != 0);
}

void TestFlipEffect::oddWidthFrameStaysUntouched() {
  QCOMPARE(FlipEffectInitialize(), 0);
  Bytes frame = randomFrame(7, 4, 4);
  const Bytes before = frame;
  // Width 7 cannot be split into whole 2-pixel macropixels, so the frame is refused with 1 and
  // left as it was.
  QCOMPARE(process(frame, 7, 4), 1);
  QVERIFY(frame == before);
}

void TestFlipEffect::oddHeightKeepsMiddleRowUnderFlip() {
  QCOMPARE(FlipEffectInitialize(), 0);
  const int flipOnly[2] = {0, 1};
  Bytes frame = randomFrame(4, 3, 5);
  const Bytes before = frame;
  QCOMPARE(process(frame, 4, 3, flipOnly), 0);
  // Each row is 4*2 = 8 bytes. Middle row 1 (bytes 8..15) is unchanged, and row 0 now holds the
  // old row 2 (bytes 16..23).
  QVERIFY(std::equal(frame.begin() + 8, frame.begin() + 16, before.begin() + 8));
  QVERIFY(std::equal(frame.begin(), frame.begin() + 8, before.begin() + 16));
}

void TestFlipEffect::uninitializedExportsRefuse() {
  QCOMPARE(FlipEffectInitialize(), 0);
  QCOMPARE(FlipEffectUninitialize(), 0);
  Bytes frame = randomFrame(8, 2, 6);
  const Bytes before = frame;
  // Once no holder remains, both exports return 1 and the frame stays as it was. A further
  // Uninitialize still returns 0.
  QCOMPARE(FlipEffectSetParam(nullptr), 1);
  QCOMPARE(process(frame, 8, 2), 1);
  QVERIFY(frame == before);
  QCOMPARE(FlipEffectUninitialize(), 0);
  QVERIFY(!FlipEffectIsInitialized());
}

// Mended fault: another holder's Uninitialize destroyed the shared effect.
void TestFlipEffect::secondHolderUninitializeKeepsSharedEffect() {
  QCOMPARE(FlipEffectInitialize(), 0);    // holder of filter 1
  QCOMPARE(FlipEffectInitialize(), 0);    // holder of filter 2
  QCOMPARE(FlipEffectUninitialize(), 0);  // filter 2 lets go
  // Initialize and Uninitialize are counted. With two holders, one release leaves the effect
  // initialised and processing frames.
  QVERIFY(FlipEffectIsInitialized());
  Bytes frame = randomFrame(8, 2, 7);
  QCOMPARE(process(frame, 8, 2), 0);
  QCOMPARE(FlipEffectUninitialize(), 0);
  QVERIFY(!FlipEffectIsInitialized());
}

// Mended fault: another holder's Initialize started the shared state over.
void TestFlipEffect::secondHolderInitializeKeepsParameters() {
  QCOMPARE(FlipEffectInitialize(), 0);
  const int mirrorOnly[2] = {1, 0};
  FlipEffectProcessBuffer(nullptr, 0, 0, 0, mirrorOnly);
  // The second Initialize keeps the mirror-only parameters delivered before it.
  QCOMPARE(FlipEffectInitialize(), 0);
  Bytes frame = randomFrame(8, 4, 8);
  const Bytes expected = reference(frame, 8, 4, true, false);
  QCOMPARE(process(frame, 8, 4), 0);
  QVERIFY(frame == expected);
}

void TestFlipEffect::streamingSurvivesOtherHoldersComingAndGoing() {
  QCOMPARE(FlipEffectInitialize(), 0);  // the streaming filter's holder
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  // One thread keeps processing while the main thread adds and drops another holder 2000 times and
  // changes the parameters. No frame may fail, because the first holder is never released.
  std::thread streaming([&] {
    Bytes frame = randomFrame(64, 16, 9);
    while (!stop.load())
      if (process(frame, 64, 16) != 0) ++failures;
  });
  for (int i = 0; i < 2000; ++i) {
    FlipEffectInitialize();
    const int params[2] = {i & 1, 1};
    FlipEffectProcessBuffer(nullptr, 0, 0, 0, params);
    FlipEffectUninitialize();
  }
  stop = true;
  streaming.join();
  QCOMPARE(failures.load(), 0);
  // The first Initialize is still held, so the effect stays initialised; cleanup's resetInstance
  // releases it.
  QVERIFY(FlipEffectIsInitialized());
}

QTEST_GUILESS_MAIN(TestFlipEffect)
#include "test_flip_effect.moc"
