// libNimFlipDll.so as a filter loads it: through the effect plug-in holder,
// by the name the camera program gives it, with real media samples.
#include <windows.h>

#include <streams.h>

#include <QtTest>

#include <cstring>
#include <vector>

#include "CpuFeatures.h"
#include "EffectPlugin.h"
#include "FilterTestSupport.h"
#include "FlipReference.h"

namespace {

using filtertest::HostSample;
using flipref::Bytes;
using flipref::randomFrame;
using flipref::reference;
// Signature of the NimFlipForceFeatureMask export: it takes a CPU feature mask, and each test case
// sets it back to -1 at the end so the next case starts from the same setting.
typedef void (*ForceMaskFn)(int);
// Signature of the AddFrame export as called directly: the sample (which may be null), width,
// height, and a pointer to the two-int parameter pair.
typedef int (*AddFrameFn)(IMediaSample*, int, int, const int*);

// The two names differ only in letter case; twoNamesShareOneEffectState expects IsPath to tell
// them apart while both holders still act on one effect state.
const char16_t* const kUpperName = u"NIMFLIPDLL.dll";
const char16_t* const kPlainName = u"NimFlipDll.dll";

// Keeps the module loaded for direct calls to its exports.
class Module : public filtertest::FilterModule {
 public:
  // Loaded under the upper-case name, the same name the CEffectPlugin holders in these tests use.
  Module() : FilterModule(kUpperName) {}
  // fn<T> looks the export up by name and casts it to T, so the mask can be forced without going
  // through a holder.
  void forceMask(int mask) const { fn<ForceMaskFn>("NimFlipForceFeatureMask")(mask); }
};

}  // namespace

class TestNimFlipDllModule : public QObject {
  Q_OBJECT
 private slots:
  void exportsByNameAndOrdinal();
  void everyPathTurnsAndMirrorsLikeTheReference_data();
  void everyPathTurnsAndMirrorsLikeTheReference();
  void dataLengthMustMatch_data();
  void dataLengthMustMatch();
  void nullSampleOnlyDeliversParameters();
  void twoNamesShareOneEffectState();
};

// The four exports must answer by name and by ordinals 1 to 4, in the order of the names array.
void TestNimFlipDllModule::exportsByNameAndOrdinal() {
  Module module;
  QVERIFY(module.ok());
  const char* names[] = {"Initialize", "SetParam", "AddFrame", "Uninitialize"};
  for (int ordinal = 1; ordinal <= 4; ++ordinal) {
    void* byName = module.fn<void*>(names[ordinal - 1]);
    QVERIFY2(byName, names[ordinal - 1]);
    // MAKEINTRESOURCEA passes the ordinal in pointer form, so this lookup goes by number. Its
    // address must equal the one found by name.
    QCOMPARE(module.fn<void*>(MAKEINTRESOURCEA(ordinal)), byName);
  }
  // The kernels inside stay private to the library.
  QVERIFY(!module.fn<void*>("_Z10MirrorYuy2Phiii"));
}

void TestNimFlipDllModule::everyPathTurnsAndMirrorsLikeTheReference_data() {
  QTest::addColumn<int>("mask");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  // Each mask restricts the kernels the library may use, so every path it can take is checked
  // against one reference: 0 allows no extensions, the others allow MMX and MMX with SSE2.
  const int masks[] = {-1, 0, CPU_FEATURE_MMX, CPU_FEATURE_MMX | CPU_FEATURE_SSE2};
  // Small and odd sizes (8x3, 6x5, 2x2) are mixed with 640x480, so both tiny frames and a full
  // frame go through each mask.
  const int sizes[][2] = {{64, 4}, {8, 3}, {6, 5}, {2, 2}, {640, 480}};
  for (int mask : masks)
    for (const auto& size : sizes)
      QTest::addRow("mask%d %dx%d", mask, size[0], size[1]) << mask << size[0] << size[1];
}

void TestNimFlipDllModule::everyPathTurnsAndMirrorsLikeTheReference() {
  QFETCH(int, mask);
  QFETCH(int, w);
  QFETCH(int, h);
  Module module;
  // Forced before the holder below loads the library by name. The Module object keeps that library
  // loaded, so the holder's load reaches the same state.
  module.forceMask(mask);
  {
    CEffectPlugin plugin(kUpperName, nullptr);
    QCOMPARE(plugin.Init(), 0);
    // The seed depends on the size, so each row gets its own reproducible frame. For example, 64x4
    // gives 64 * 131 + 4 = 8388.
    const Bytes frame = randomFrame(w, h, static_cast<quint32>(w * 131 + h));
    const LONG length = static_cast<LONG>(frame.size());
    // The sample is exactly as long as the frame, because the library checks the data length
    // against width * height * 2 (see dataLengthMustMatch).
    HostSample sample(length);
    sample.fill(frame, length);
    // Fresh plug-in: mirror and flip, a half turn.
    QCOMPARE(plugin.ProcessFrame(sample.get(), w, h, nullptr), 0);
    QVERIFY(sample.head(frame.size()) == reference(frame, w, h, true, true));
    const int mirrorOnly[2] = {1, 0};
    // The pair is {mirror, flip}, matching the mirror and flip arguments of reference: {1, 0}
    // mirrors without flipping.
    QCOMPARE(plugin.SetParamIfMatch(kUpperName, mirrorOnly), 0);
    // ProcessFrame works in place, so the original frame is written back before the second pass.
    sample.fill(frame, length);
    QCOMPARE(plugin.ProcessFrame(sample.get(), w, h, nullptr), 0);
    QVERIFY(sample.head(frame.size()) == reference(frame, w, h, true, false));
  }
  // Runs after the holder's scope has closed, restoring the mask for the next data row.
  module.forceMask(-1);
}

void TestNimFlipDllModule::dataLengthMustMatch_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<int>("result");
  // 614400 is 640 * 480 * 2, a whole YUY2 frame. Rows one byte over and one byte under must both
  // be refused with 1.
  QTest::newRow("exact") << 614400 << 0;
  QTest::newRow("one more") << 614401 << 1;
  QTest::newRow("one less") << 614399 << 1;
}

void TestNimFlipDllModule::dataLengthMustMatch() {
  QFETCH(int, length);
  QFETCH(int, result);
  CEffectPlugin plugin(kUpperName, nullptr);
  QCOMPARE(plugin.Init(), 0);
  const Bytes frame = randomFrame(640, 480, 7);
  // The buffer is one byte larger than a frame so the "one more" row fits. fill sets the actual
  // data length to length, whatever the buffer size.
  HostSample sample(614401);
  sample.fill(frame, length);
  QCOMPARE(plugin.ProcessFrame(sample.get(), 640, 480, nullptr), result);
  // A refused frame must come back untouched, so the expected bytes are then the input itself.
  const Bytes expected = result == 0 ? reference(frame, 640, 480, true, true) : frame;
  QVERIFY(sample.head(frame.size()) == expected);
}

void TestNimFlipDllModule::nullSampleOnlyDeliversParameters() {
  Module module;
  CEffectPlugin plugin(kUpperName, nullptr);
  QCOMPARE(plugin.Init(), 0);
  const int flipOnly[2] = {0, 1};
  // AddFrame is called straight through the export, bypassing the holder. With a null sample it
  // only stores the parameters and returns 1, and the holder's next frame is still flipped by
  // them, so the parameters live in the library's state.
  QCOMPARE(module.fn<AddFrameFn>("AddFrame")(nullptr, 0, 0, flipOnly), 1);
  const Bytes frame = randomFrame(8, 4, 3);
  HostSample sample(64);
  sample.fill(frame, 64);
  QCOMPARE(plugin.ProcessFrame(sample.get(), 8, 4, nullptr), 0);
  // Flip only, as the {0, 1} pair set it.
  QVERIFY(sample.head(64) == reference(frame, 8, 4, false, true));
}

void TestNimFlipDllModule::twoNamesShareOneEffectState() {
  CEffectPlugin upper(kUpperName, nullptr);
  QCOMPARE(upper.Init(), 0);
  const Bytes frame = randomFrame(16, 2, 11);
  HostSample sample(64);
  {
    CEffectPlugin plain(kPlainName, nullptr);
    QCOMPARE(plain.Init(), 0);
    // IsPath compares names exactly: the plain-case holder does not count as the upper-case path.
    QVERIFY(!plain.IsPath(kUpperName));
    const int none[2] = {0, 0};
    // Parameters set through the plain-case holder change how the upper-case holder processes:
    // with {0, 0} the frame must pass unchanged.
    QCOMPARE(plain.SetParamIfMatch(kPlainName, none), 0);
    sample.fill(frame, 64);
    QCOMPARE(upper.ProcessFrame(sample.get(), 16, 2, nullptr), 0);
    QVERIFY(sample.head(64) == frame);
  }
  // The other holder's Uninitialize left the shared effect in place.
  const int both[2] = {1, 1};
  // This runs after the plain-case holder has been destroyed. The upper-case holder must still
  // accept parameters and process with them.
  QCOMPARE(upper.SetParamIfMatch(kUpperName, both), 0);
  sample.fill(frame, 64);
  QCOMPARE(upper.ProcessFrame(sample.get(), 16, 2, nullptr), 0);
  QVERIFY(sample.head(64) == reference(frame, 16, 2, true, true));
}

QTEST_GUILESS_MAIN(TestNimFlipDllModule)
#include "test_nimflipdll_module.moc"
