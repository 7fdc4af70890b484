// Grabwell's predicates, reached by ordinal as the camera program does.
#include "grabwell/Grabwell.h"

#include <windows.h>

#include <QtTest>

#include <cstring>

using namespace framewick;
using namespace grabwell;

// Loads Grabwell.dll and reaches its exports only by ordinal. Each test builds VideoDeviceRecord
// or AudioDeviceRecord values and checks what the predicates and matches return, including for
// null pointers.
class TestGrabwell : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void classPredicates_data();
  void classPredicates();
  void matchesIgnoringCase();
  void matchesAudioEntryAgainstVideoRecord();
  void setFlag_data();
  void setFlag();
  void nullRecords();

 private:
  // MAKEINTRESOURCEA turns n into the ordinal form GetProcAddress accepts. The result is null when
  // the ordinal is absent, and it is cast to T without any check of the signature.
  template <typename T>
  T ordinal(int n) {
    return reinterpret_cast<T>(GetProcAddress(m_module, MAKEINTRESOURCEA(n)));
  }
  // The record starts zeroed, so the moniker, copied without its terminator, still ends in zeros.
  // The moniker must fit in r.moniker. friendlyName gets "Camera" with its terminator, because
  // sizeof counts it.
  static VideoDeviceRecord record(int deviceClass, const char16_t* moniker = u"cam") {
    VideoDeviceRecord r = {};
    r.deviceClass = deviceClass;
    std::memcpy(r.moniker, moniker, std::char_traits<char16_t>::length(moniker) * 2);
    std::memcpy(r.friendlyName, u"Camera", sizeof(u"Camera"));
    return r;
  }

  HMODULE m_module = nullptr;
};

void TestGrabwell::initTestCase() {
  m_module = LoadLibraryW(u"Grabwell.dll");
  QVERIFY(m_module);
}

void TestGrabwell::cleanupTestCase() { FreeLibrary(m_module); }

void TestGrabwell::classPredicates_data() {
  QTest::addColumn<int>("deviceClass");
  QTest::addColumn<QList<int>>("trueOrdinals");
  // A webcam makes every predicate false.
  QTest::newRow("webcam") << int(ClassWebcam) << QList<int>{};
  QTest::newRow("analog tuner") << int(ClassAnalogTuner) << QList<int>{OrdinalIsAnalogTuner};
  QTest::newRow("digital tuner") << int(ClassDigitalTuner) << QList<int>{OrdinalIsDigitalTuner};
  QTest::newRow("dv") << int(ClassDvDevice) << QList<int>{OrdinalIsDVDevice};
  // A DV variant answers true both as a DV device and as a DV variant.
  QTest::newRow("dv variant") << int(ClassDvVariant)
                              << QList<int>{OrdinalIsDVDevice, OrdinalIsDVVariant};
  QTest::newRow("analog capture") << int(ClassAnalogCapture) << QList<int>{OrdinalIsAnalogCapture};
  QTest::newRow("paired audio") << int(ClassPairedAudio) << QList<int>{OrdinalHasPairedAudio};
}

void TestGrabwell::classPredicates() {
  QFETCH(int, deviceClass);
  QFETCH(QList<int>, trueOrdinals);
  const VideoDeviceRecord r = record(deviceClass);
  // All six predicates are asked for every class, so any predicate that answers true outside its
  // row fails the test.
  for (int n : {OrdinalIsDigitalTuner, OrdinalHasPairedAudio, OrdinalIsAnalogTuner,
                OrdinalIsAnalogCapture, OrdinalIsDVDevice, OrdinalIsDVVariant}) {
    auto predicate = ordinal<RecordPredicateFn>(n);
    QVERIFY(predicate);
    QCOMPARE(predicate(&r) != 0, trueOrdinals.contains(n));
  }
}

void TestGrabwell::matchesIgnoringCase() {
  const VideoDeviceRecord r = record(ClassWebcam, u"@Device:SW:Cam");
  auto match = ordinal<MatchDeviceFn>(OrdinalMatchDevice);
  // Both the moniker and the friendly name must match, each ignoring case: "CAMERA" matches
  // "Camera".
  QCOMPARE(match(&r, u"@device:sw:cam", u"CAMERA"), 1);
  QCOMPARE(match(&r, u"@device:sw:other", u"Camera"), 0);
  QCOMPARE(match(&r, u"@device:sw:cam", u"Other"), 0);
  auto matchEntry = ordinal<MatchVideoEntryFn>(OrdinalMatchVideoEntry);
  const VideoDeviceRecord same = record(ClassWebcam, u"@device:sw:cam");
  const VideoDeviceRecord other = record(ClassWebcam, u"@device:sw:x");
  // The entry match compares monikers only: "@Device:SW:Cam" against "@device:sw:cam" gives 1.
  QCOMPARE(matchEntry(&r, &same), 1);
  QCOMPARE(matchEntry(&r, &other), 0);
}

// The camera program hands its video record to the audio match.
void TestGrabwell::matchesAudioEntryAgainstVideoRecord() {
  const VideoDeviceRecord video = record(ClassPairedAudio, u"@Device:Cam:Mic");
  AudioDeviceRecord paired = {}, other = {};
  std::memcpy(paired.name, u"@device:cam:MIC", sizeof(u"@device:cam:MIC"));
  std::memcpy(other.name, u"Speaker", sizeof(u"Speaker"));
  auto matchAudio = ordinal<MatchAudioEntryFn>(OrdinalMatchAudioEntry);
  // With no name, the audio name is matched against the video moniker alone. A given name must
  // also match the friendly name, ignoring case, as the next two calls show.
  QCOMPARE(matchAudio(&video, &paired, nullptr), 1);
  QCOMPARE(matchAudio(&video, &paired, u"CAMERA"), 1);
  QCOMPARE(matchAudio(&video, &paired, u"Speaker"), 0);
  QCOMPARE(matchAudio(&video, &other, nullptr), 0);
  // A null record on either side answers 0.
  QCOMPARE(matchAudio(nullptr, &paired, nullptr), 0);
  QCOMPARE(matchAudio(&video, nullptr, nullptr), 0);
}

void TestGrabwell::setFlag_data() {
  QTest::addColumn<int>("flags");
  QTest::addColumn<int>("bit");
  QTest::addColumn<int>("on");
  QTest::addColumn<int>("result");
  // Setting 4096 in 1 gives 4097. Any nonzero on, such as 7, sets the bit, and clearing gives 4097
  // & ~4096 = 1. Clearing an absent bit leaves the flags as they were.
  QTest::newRow("set") << 1 << 4096 << 1 << 4097;
  QTest::newRow("set again") << 4097 << 4096 << 7 << 4097;
  QTest::newRow("clear") << 4097 << 4096 << 0 << 1;
  QTest::newRow("clear absent") << 1 << 512 << 0 << 1;
}

void TestGrabwell::setFlag() {
  QFETCH(int, flags);
  QFETCH(int, bit);
  QFETCH(int, on);
  QFETCH(int, result);
  QCOMPARE(ordinal<SetFlagFn>(OrdinalSetFlag)(flags, bit, on), result);
}

void TestGrabwell::nullRecords() {
  QCOMPARE(ordinal<RecordPredicateFn>(OrdinalCanUseAudio)(nullptr), 0);
  QCOMPARE(ordinal<RecordPredicateFn>(OrdinalHasCapability)(nullptr), 0);
  QCOMPARE(ordinal<MatchDeviceFn>(OrdinalMatchDevice)(nullptr, u"x", u"y"), 0);
  QCOMPARE(ordinal<MatchVideoEntryFn>(OrdinalMatchVideoEntry)(nullptr, nullptr), 0);
  VideoDeviceRecord r = record(ClassWebcam);
  // Only the can-use-audio bit is set, so OrdinalCanUseAudio answers 1 while OrdinalHasCapability
  // still answers 0.
  r.capabilityWord = CapabilityCanUseAudio;
  QCOMPARE(ordinal<RecordPredicateFn>(OrdinalCanUseAudio)(&r), 1);
  QCOMPARE(ordinal<RecordPredicateFn>(OrdinalHasCapability)(&r), 0);
}

QTEST_MAIN(TestGrabwell)
#include "test_grabwell.moc"
