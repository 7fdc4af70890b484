// Control objects: wrapper shapes, fixed values without an engine, teletext.
#include "AnalogTuner.h"
#include "DV.h"
#include "DeviceInfo.h"
#include "DigitalTuner.h"
#include "Teletext.h"
#include "WebCam.h"
#include "fake_engine.h"

#include <QtTest>

#include <functional>

namespace {

// One wrapper call and what the engine must see: the code, and for each
// argument 'v' (the value itself), 'p' (address of an int holding the value)
// or '0' (zero), with the value.
struct WrapperCase {
  // Runs one wrapper on the test's CWebCam; its return value is not checked.
  std::function<int(CWebCam&)> call;
  int code;
  // One character for each engine argument p[0], p[1] and p[2]. A '-' matches no check, so that
  // argument is skipped.
  QString shape;
  // Argument values in order; positions past the end count as 0.
  QVector<int> values;
};

}  // namespace

// Registers WrapperCase as a metatype so that QTest::addColumn and QFETCH can carry it in data
// rows.
Q_DECLARE_METATYPE(WrapperCase)

class TestDeviceControls : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void wrapperShapes_data();
  void wrapperShapes();
  void resultVariables();
  void recordFileKeptWhateverTheEngineSays();
  void command4046StoresFlagAndName();
  void bitrateStoredEvenWhenTheEngineFails();
  void digitalNullPointerForZero();
  void missingEngineGivesFixedValues();
  void bcdStep_data();
  void bcdStep();
  void teletextNavigation();
  void teletextFollowLink();
  void teletextWithoutEngine();
};

// Points the program path into FAKE_DEVICE_DIR, so the controls load the scripted engine libraries
// from that folder.
void TestDeviceControls::initTestCase() {
  win32::setProgramPathOverride(FAKE_DEVICE_DIR "/ZeloCamera");
}

// Runs fakeReset before each test, so that fakeLast is meant to find only calls made by the
// current test.
void TestDeviceControls::init() { fakeReset(); }

void TestDeviceControls::wrapperShapes_data() {
  QTest::addColumn<WrapperCase>("wrapper");
  const POINT origin = {0, 0};
  // Static, so the non-capturing lambda can refer to it and its address is still valid when the
  // row runs in wrapperShapes, after this function has returned.
  static POINT topLeft = origin;
  QTest::newRow("2000 initialize")
      << WrapperCase{[](CWebCam& c) { return c.Initialize(); }, 2000, "000", {}};
  QTest::newRow("2014 start preview")
      << WrapperCase{[](CWebCam& c) { return c.StartPreview(0, 1); }, 2014, "pp0", {0, 1}};
  // The POINT address in p[0] is marked '-' and not compared. Width and height reach the engine
  // through addresses.
  QTest::newRow("2006 video rect") << WrapperCase{
      [](CWebCam& c) { return c.SetVideoRect(&topLeft, 320, 240); }, 2006, "-pp", {0, 320, 240}};
  // StartRecord takes four values, but only 0, 1 and 0 reach the engine; the 9 has no argument
  // slot.
  QTest::newRow("2031 start record drops a4")
      << WrapperCase{[](CWebCam& c) { return c.StartRecord(0, 1, 0, 9); }, 2031, "ppp", {0, 1, 0}};
  // SetRecordType returns nothing, so the lambda returns 0 to fit the call's type.
  QTest::newRow("2029 record type") << WrapperCase{[](CWebCam& c) {
                                                     c.SetRecordType(21, 0);
                                                     return 0;
                                                   },
                                                   2029,
                                                   "pp0",
                                                   {21, 0}};
  QTest::newRow("2062 notify message") << WrapperCase{[](CWebCam& c) {
                                                        c.SetNotifyMessage(1125);
                                                        return 0;
                                                      },
                                                      2062,
                                                      "p00",
                                                      {1125}};
  QTest::newRow("2071 option flags")
      << WrapperCase{[](CWebCam& c) { return c.SetOptionFlags(0x2012); }, 2071, "p00", {0x2012}};
  // The plug-in name pointer is skipped with '-'. The position -1 is passed through an address.
  QTest::newRow("2101 plug-in position")
      << WrapperCase{[](CWebCam& c) { return c.PositionFramePlugin(u"NIMFLIPDLL.dll", -1); },
                     2101,
                     "-p0",
                     {0, -1}};
  QTest::newRow("3027 capture size") << WrapperCase{
      [](CWebCam& c) { return c.SetCaptureSize(1280, 720); }, 3027, "pp0", {1280, 720}};
  QTest::newRow("3032 bitrate") << WrapperCase{
      [](CWebCam& c) { return c.SetVideoBitrate(1, 1536000, 1536000); },
      3032,
      "ppp",
      {1, 1536000, 1536000}};
  // Unlike most codes, 3026 puts the value itself in p[0] instead of an address.
  QTest::newRow("3026 by value") << WrapperCase{
      [](CWebCam& c) { return c.Command3026(7); }, 3026, "v00", {7}};
  QTest::newRow("3059 two values")
      << WrapperCase{[](CWebCam& c) { return c.Command3059(3, 4); }, 3059, "vv0", {3, 4}};
  // 3038 passes its first value through an address and the other two as plain values.
  QTest::newRow("3038 address and values")
      << WrapperCase{[](CWebCam& c) { return c.Command3038(5, 6, 7); }, 3038, "pvv", {5, 6, 7}};
  QTest::newRow("3061 still callback")
      << WrapperCase{[](CWebCam& c) { return c.SetStillCallback(nullptr); }, 3061, "000", {}};
  QTest::newRow("3062 trigger still")
      << WrapperCase{[](CWebCam& c) { return c.TriggerStill(); }, 3062, "000", {}};
  QTest::newRow("4052 xp renderer")
      << WrapperCase{[](CWebCam& c) { return c.SetXPRenderer(2, 0); }, 4052, "pp0", {2, 0}};
  QTest::newRow("2093 two addresses")
      << WrapperCase{[](CWebCam& c) { return c.Command2093(8, 9); }, 2093, "pp0", {8, 9}};
  QTest::newRow("2054 three values")
      << WrapperCase{[](CWebCam& c) { return c.Command2054(1, 2, 3); }, 2054, "vvv", {1, 2, 3}};
}

// Scripts status 0 for the code, runs the wrapper, then checks the last recorded call with that
// code, one argument at a time. For the "2031" row with shape "ppp", deref must read 0, 1, 0. For
// "3026" with shape "v00", p[0] must be 7 and p[1] and p[2] must be zero.
void TestDeviceControls::wrapperShapes() {
  QFETCH(WrapperCase, wrapper);
  CWebCam webcam;
  fakeScript().statusByCode[wrapper.code] = 0;
  wrapper.call(webcam);
  const FakeCall* call = fakeLast(wrapper.code);
  QVERIFY(call);
  for (int i = 0; i < 3; ++i) {
    const QChar kind = wrapper.shape.at(i);
    const int expected = i < wrapper.values.size() ? wrapper.values[i] : 0;
    if (kind == '0') QCOMPARE(call->p[i], intptr_t(0));
    if (kind == 'v') QCOMPARE(call->p[i], intptr_t(expected));
    if (kind == 'p') QCOMPARE(call->deref[i], expected);
  }
}

// The scripted capabilities give a count of 2. Index 1 fills the two-int array with the second
// pair, 1280x720.
void TestDeviceControls::resultVariables() {
  CAnalogTuner tuner;
  fakeScript().capabilities = {{640, 480}, {1280, 720}};
  QCOMPARE(tuner.GetCapabilityCount(), 2);
  int wh[2] = {0, 0};
  QCOMPARE(tuner.GetCapability(1, wh), 0);
  QCOMPARE(wh[0], 1280);
  QCOMPARE(wh[1], 720);
  // A result variable is returned whatever the status: the start value on
  // failure (0 unless the command table names another).
  fakeScript().statusByCode[3016] = 5;
  // With status 5, 3016 returns its result's start value of 0. 2043 has no scripted result, so its
  // start value of -1 comes back.
  QCOMPARE(tuner.Command3016(), 0);
  QCOMPARE(tuner.Command2043(), -1);
  // resultByCode makes the fake write 1 through 3021's result pointer, and that 1 is returned. The
  // argument 0 arrives in the second slot.
  fakeScript().resultByCode[3021] = 1;
  QCOMPARE(tuner.Command3021(0), 1);
  QCOMPARE(fakeLast(3021)->deref[1], 0);
  fakeScript().statusByCode[2022] = 4;
  QCOMPARE(tuner.Command2022(5), 0);  // returns 0, not the status
}

// SetRecordFile returns 0 and keeps the file name even though the engine answers 2028 with status
// 9.
void TestDeviceControls::recordFileKeptWhateverTheEngineSays() {
  CWebCam webcam;
  fakeScript().statusByCode[2028] = 9;
  QCOMPARE(webcam.SetRecordFile(u"/videos/a.mp4"), 0);
  QCOMPARE(webcam.GetRecordFileName(), QStringLiteral("/videos/a.mp4"));
}

// A refused 4046 (status 1) returns that status and leaves both the flag and the earlier name. An
// accepted call with flag 1 stores both. With flag 0 the name stays "/videos/second.mp4".
void TestDeviceControls::command4046StoresFlagAndName() {
  CWebCam webcam;
  webcam.SetRecordFile(u"/videos/first.mp4");
  fakeScript().statusByCode[4046] = 1;
  QCOMPARE(webcam.Command4046(1, u"/videos/refused.mp4"), 1);
  QCOMPARE(webcam.GetRecordNameFlag(), 0);
  QCOMPARE(webcam.GetRecordFileName(), QStringLiteral("/videos/first.mp4"));
  fakeScript().statusByCode[4046] = 0;
  QCOMPARE(webcam.Command4046(1, u"/videos/second.mp4"), 0);
  QCOMPARE(webcam.GetRecordNameFlag(), 1);
  QCOMPARE(webcam.GetRecordFileName(), QStringLiteral("/videos/second.mp4"));
  QCOMPARE(webcam.Command4046(0, u"/videos/third.mp4"), 0);
  QCOMPARE(webcam.GetRecordFileName(), QStringLiteral("/videos/second.mp4"));
}

// The engine's status 1 is returned, but the bitrate is kept anyway and read back as 768000. A
// null out-pointer gives 1.
void TestDeviceControls::bitrateStoredEvenWhenTheEngineFails() {
  CWebCam webcam;
  fakeScript().statusByCode[3032] = 1;
  QCOMPARE(webcam.SetVideoBitrate(1, 768000, 768000), 1);
  int bitrate = 0;
  QCOMPARE(webcam.GetVideoBitrate(&bitrate), 0);
  QCOMPARE(bitrate, 768000);
  QCOMPARE(webcam.GetVideoBitrate(nullptr), 1);
}

// For 2085, an argument of 0 is sent as a null pointer and any other value as the address of an
// int holding it.
void TestDeviceControls::digitalNullPointerForZero() {
  CDigitalTuner tuner;
  tuner.Command2085(0);
  QCOMPARE(fakeLast(2085)->p[0], intptr_t(0));
  tuner.Command2085(3);
  QCOMPARE(fakeLast(2085)->deref[0], 3);
}

// An empty temporary folder as the program path leaves every control without an engine. Each call
// then returns a fixed value, for example 2 from StartPreview, 1 from GetOptionFlags and 1.0 from
// Command2070.
void TestDeviceControls::missingEngineGivesFixedValues() {
  QTemporaryDir empty;
  win32::setProgramPathOverride(empty.filePath("ZeloCamera"));
  {
    CDeviceInfo info;
    QCOMPARE(info.GetVideoDeviceCount(), 0);
    QCOMPARE(info.Refresh(1, 1), 0);
    QCOMPARE(info.Command5(0), -1);
    CAnalogTuner tuner;
    QVERIFY(!tuner.HasEngine());
    QCOMPARE(tuner.StartPreview(0, 1), 2);
    QCOMPARE(tuner.GetCapabilityCount(), 1);
    QCOMPARE(tuner.IsRecording(), 0);
    QCOMPARE(tuner.GetOptionFlags(), 1);
    QCOMPARE(tuner.SetRecordFile(u"/a.mp4"), 2);
    QCOMPARE(tuner.SetAudioFormat(2, 2, 48000), 2);
    QCOMPARE(tuner.Command3021(0), 1);
    QCOMPARE(tuner.Command2059(), -1);
    QCOMPARE(tuner.Command2070(), 1.0f);
    QCOMPARE(tuner.Command2030(), qint64(0));
    QCOMPARE(tuner.Command2034(), 2);
    tuner.SetNotifyMessage(1125);  // does nothing
    tuner.SetRecordType(21, 0);
    CWebCam webcam;
    QCOMPARE(webcam.TriggerStill(), 1);
    CDV dv;
    QCOMPARE(dv.Command3049(), 1);
    CDigitalTuner digital;
    QCOMPARE(digital.Command2023(), 2);
  }
  QVERIFY(fakeCalls().isEmpty());
  // Restores the folder with the scripted engine for the tests that follow.
  win32::setProgramPathOverride(FAKE_DEVICE_DIR "/ZeloCamera");
}

// BcdStep moves a value with a non-decimal nibble to the next valid BCD number in the given
// direction. Up, 0x10A carries to 0x110 and 0x1A0 to 0x200. Down, 0x10F falls to 0x109. A valid
// 0x123 is returned unchanged.
void TestDeviceControls::bcdStep_data() {
  QTest::addColumn<unsigned>("n");
  QTest::addColumn<bool>("up");
  QTest::addColumn<unsigned>("expected");
  QTest::newRow("10A up") << 0x10Au << true << 0x110u;
  QTest::newRow("10F down") << 0x10Fu << false << 0x109u;
  QTest::newRow("1A0 up") << 0x1A0u << true << 0x200u;
  QTest::newRow("1F9 down") << 0x1F9u << false << 0x199u;
  QTest::newRow("0A up") << 0x0Au << true << 0x10u;
  QTest::newRow("valid kept") << 0x123u << true << 0x123u;
}

void TestDeviceControls::bcdStep() {
  QFETCH(unsigned, n);
  QFETCH(bool, up);
  QFETCH(unsigned, expected);
  QCOMPARE(CTeletext::BcdStep(n, up), expected);
}

void TestDeviceControls::teletextNavigation() {
  CAnalogTuner tuner;
  CTeletext* teletext = tuner.CreateTeletext();
  QVERIFY(teletext);
  int page = 0, sub = 0;
  auto current = [&] {
    teletext->GetPage(&page, &sub);
    return qMakePair(page, sub);
  };
  // A new teletext starts on page 0x100, sub-page 1.
  QCOMPARE(current(), qMakePair(0x100, 1));
  QCOMPARE(teletext->GoToPage(0x899, 5), 0);
  // NextPage from 0x899 wraps around to 0x100 and resets the sub-page to 1, and PreviousPage from
  // 0x100 wraps back to 0x899.
  QCOMPARE(teletext->NextPage(), 0);
  QCOMPARE(current(), qMakePair(0x100, 1));
  teletext->PreviousPage();
  QCOMPARE(current(), qMakePair(0x899, 1));
  // NextPage from 0x109 skips the hex values 0x10A to 0x10F and lands on 0x110, sub-page 1.
  teletext->GoToPage(0x109, 0x79);
  teletext->NextPage();
  QCOMPARE(current(), qMakePair(0x110, 1));
  // Sub-pages wrap as well: next from 0x79 goes to 1, and previous from 1 goes back to 0x79.
  teletext->GoToPage(0x110, 0x79);
  teletext->NextSubPage();
  QCOMPARE(current(), qMakePair(0x110, 1));
  teletext->PreviousSubPage();
  QCOMPARE(current(), qMakePair(0x110, 0x79));
  // A page below 0x100 or sub-page 0 is refused with 2 and leaves the current page as it was.
  QCOMPARE(teletext->GoToPage(0x0FF, 1), 2);
  QCOMPARE(teletext->GoToPage(0x100, 0), 2);
  QCOMPARE(current(), qMakePair(0x110, 0x79));
  // 0x12A and 0x0A are moved up to the valid BCD values 0x130 and 0x10 before being shown.
  teletext->GoToPage(0x12A, 0x0A);
  QCOMPARE(current(), qMakePair(0x130, 0x10));
  // The page is shown with engine code 2020: page, sub-page and 1, each passed through an address.
  const FakeCall* shown = fakeLast(2020);
  QCOMPARE(shown->deref[0], 0x130);
  QCOMPARE(shown->deref[1], 0x10);
  QCOMPARE(shown->deref[2], 1);
  // HomePage returns to 0x100, sub-page 1. DeleteTeletext also accepts a null pointer.
  teletext->HomePage();
  QCOMPARE(current(), qMakePair(0x100, 1));
  tuner.DeleteTeletext(teletext);
  tuner.DeleteTeletext(nullptr);
}

void TestDeviceControls::teletextFollowLink() {
  // The engine answers a link with the page it leads to.
  struct LinkEngine {
    // Acts as the engine function. For 2021 it reads the request behind p1 and writes page 0x200 +
    // key; it never writes through the sub-page pointer.
    static int call(intptr_t, int code, intptr_t p1, intptr_t, intptr_t) {
      if (code == 2021) {
        // The request layout has to match what CTeletext passes for 2021: a key, then the page and
        // sub-page pointers.
        struct Request {
          int32_t key;
          int32_t* page;
          int32_t* sub;
        };
        auto* request = reinterpret_cast<Request*>(p1);
        *request->page = 0x200 + request->key;
      }
      return 0;
    }
  };
  CTeletext teletext(1, &LinkEngine::call);
  QCOMPARE(teletext.FollowLink2(), 0);
  int page = 0, sub = 0;
  teletext.GetPage(&page, &sub);
  QCOMPARE(page, 0x202);
  QCOMPARE(sub, 1);  // -1 from the engine leaves the sub-page
}

// With handle 0 and no engine function, NextPage returns 2. After NextPage and FollowLink0 the
// page reads 0x101, and GetPage accepts a null sub-page pointer.
void TestDeviceControls::teletextWithoutEngine() {
  CTeletext teletext(0, nullptr);
  QCOMPARE(teletext.NextPage(), 2);
  QCOMPARE(teletext.FollowLink0(), 0);
  int page = 0;
  teletext.GetPage(&page, nullptr);
  QCOMPARE(page, 0x101);
}

QTEST_GUILESS_MAIN(TestDeviceControls)
#include "test_device_controls.moc"
