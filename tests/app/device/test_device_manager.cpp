// The device list and manager against a scripted engine: enumeration, the
// open sequence, previews, stills, mirror, flicker, sizes and bitrates.
#include "DeviceManager.h"
#include "ExifInformation.h"
#include "exif/ImageExif.h"
#include "SystemVersion.h"
#include "fake_engine.h"

#include <KelCore.h>
#include <exiv2/exiv2.hpp>
#include <QImage>
#include <QWidget>
#include <QtTest>

namespace {

// The inward camera's moniker as a QString; flipOnInwardAndOtherCameras upper-cases it, so that
// camera is still recognised when the moniker's case differs.
const QString kInward = QString::fromUtf16(kInwardCameraMoniker);

// Codes of the recorded calls after the first call with code `from`.
QVector<int> codesFrom(int from) {
  // The list starts at the first call with code `from`, that call included; later calls with the
  // same code stay in it. For example, with recorded codes {5, 2000, 7, 2000} and from = 2000, the
  // result is {2000, 7, 2000}. When `from` was never recorded, the result is empty.
  const QVector<int> all = fakeCodes();
  const int start = all.indexOf(from);
  return start < 0 ? QVector<int>() : all.mid(start);
}

}  // namespace

// Each slot runs against the fake engine. init() clears the engine's script and call log before
// every slot, and cleanup() removes the stored configuration afterwards, so no slot depends on
// another slot's order.
class TestDeviceManager : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void enumerationKeepsWebcamsLastFirst();
  void emptyEnumerationKeepsOldEntries();
  void listLookups();
  void openSequence();
  void openingTwiceFails();
  void audioChoiceIgnoresCase();
  void videoPreviewWhileRecordingChangesNothing();
  void refusedRecordingIsNotStarted();
  void recordClock();
  void flipOnInwardAndOtherCameras();
  void flickerWithoutDevice();
  void flickerAndShutterSound();
  void stillRoadBySize();
  void negativeQualityNeverReachesEngine();
  void previewQualityChoosesWidest();
  void recordSizeByQuality_data();
  void recordSizeByQuality();
  void bitrateTable_data();
  void bitrateTable();
  void remainingSeconds();
  void recordTypeByVersion();
  void gpsInfoFillsOnlyWithFix();
  void snapshotOfPulledFrame();
  void snapshotOfGivenImageWithGps();
  void snapshotWithoutImage();

 private:
  // Scripts the video devices, then enumerates and opens device `index`. The result is null when
  // either step fails, but m_manager is set first, so cleanup() still deletes a half-opened
  // manager.
  CDeviceManager* openManager(const QVector<VideoDeviceRecord>& devices, int index = 0);
  // Owned by the running slot through openManager and deleted in cleanup().
  CDeviceManager* m_manager = nullptr;
  // A fresh window per slot. It is handed to OpenDevice as the video owner, and openSequence
  // compares its rectangle with the one sent to the engine.
  QWidget* m_owner = nullptr;
};

void TestDeviceManager::initTestCase() {
  // Makes FAKE_DEVICE_DIR the program directory; flickerAndShutterSound expects the shutter sound
  // file to be looked up there.
  win32::setProgramPathOverride(FAKE_DEVICE_DIR "/ZeloCamera");
  Kel0InitCore();
}

void TestDeviceManager::init() {
  // Config and engine state are process-wide, so both are reset here; otherwise one slot's stored
  // quality or scripted devices would leak into the next.
  fakeReset();
  ReleaseCameraConf();
  m_owner = new QWidget;
  // A fixed, non-zero rectangle, so openSequence's left, width and height checks compare real
  // values.
  m_owner->setGeometry(40, 30, 320, 240);
}

void TestDeviceManager::cleanup() {
  delete m_manager;
  m_manager = nullptr;
  delete m_owner;
  // Removes the saved device configuration and any Camera.conf written by recordTypeByVersion,
  // then drops the cached conf, so the next slot reads defaults.
  QFile::remove(CDeviceConfigInfoMgr().FilePath());
  QFile::remove(FAKE_DEVICE_DIR "/Camera.conf");
  ReleaseCameraConf();
}

CDeviceManager* TestDeviceManager::openManager(const QVector<VideoDeviceRecord>& devices,
                                               int index) {
  fakeScript().videoDevices = devices;
  m_manager = new CDeviceManager;
  // EnumerateDevices reports success as 1; any other value stops the setup.
  if (m_manager->EnumerateDevices(0) != 1) return nullptr;
  if (m_manager->OpenDevice(win32::hwndOf(m_owner), index) != S_OK) return nullptr;
  return m_manager;
}

void TestDeviceManager::enumerationKeepsWebcamsLastFirst() {
  // Of the three scripted devices only the two webcams are kept, and in reverse order. The tuner
  // is dropped, cam2 becomes index 0 and cam0 becomes index 1.
  fakeScript().videoDevices = {fakeVideo("cam0", "Zero", kTagWebcam),
                               fakeVideo("tuner", "Tuner", kTagAnalogTuner),
                               fakeVideo("cam2", "Two", kTagWebcam)};
  CDeviceManager manager;
  QCOMPARE(manager.EnumerateDevices(0), 1);
  QCOMPARE(manager.GetDeviceCount(), 2);
  VideoDeviceRecord* record = nullptr;
  manager.GetDeviceList()->GetDevice(0, &record);
  QCOMPARE(win32::toQString(record->moniker), QStringLiteral("cam2"));
  QCOMPARE(record->copyMark, 0);
  manager.GetDeviceList()->GetDevice(1, &record);
  QCOMPARE(win32::toQString(record->moniker), QStringLiteral("cam0"));
  QCOMPARE(manager.GetDeviceKind(0), 4);
  // An index past the two entries gives kind 0 rather than failing.
  QCOMPARE(manager.GetDeviceKind(5), 0);
  // Already enumerated: nothing is asked again unless forced.
  const int calls = fakeCalls().size();
  QCOMPARE(manager.EnumerateDevices(0), 1);
  QCOMPARE(fakeCalls().size(), calls);
}

void TestDeviceManager::emptyEnumerationKeepsOldEntries() {
  fakeScript().videoDevices = {fakeVideo("cam0", "Zero", kTagWebcam)};
  CDeviceManager manager;
  manager.EnumerateDevices(0);
  fakeScript().videoDevices.clear();
  // A forced re-enumeration that finds nothing still reports success and keeps the single earlier
  // entry instead of emptying the list.
  QCOMPARE(manager.EnumerateDevices(1), 1);
  QCOMPARE(manager.GetDeviceCount(), 1);
}

void TestDeviceManager::listLookups() {
  CDeviceList list;
  // A non-null sentinel, so the next check proves that GetDevice writes null on a miss rather than
  // leaving the pointer alone.
  VideoDeviceRecord* record = reinterpret_cast<VideoDeviceRecord*>(0x1);
  // On the empty list, lookup returns 1 and clears the out pointer.
  QCOMPARE(list.GetDevice(0, &record), 1);
  QVERIFY(!record);
  // A null array is refused with 0, even with a count of 1.
  QCOMPARE(list.SetVideoDevices(nullptr, 1), 0);
  const VideoDeviceRecord devices[] = {fakeVideo("a", "A", kTagWebcam),
                                       fakeVideo("b", "B", kTagWebcam)};
  QCOMPARE(list.SetVideoDevices(devices, 2), 1);
  QCOMPARE(list.GetDevice(-1, &record), 1);
  QVERIFY(!record);
  // A null out pointer is reported as 2, which is different from the out-of-range result 1; a
  // valid lookup returns 0.
  QCOMPARE(list.GetDevice(0, nullptr), 2);
  QCOMPARE(list.GetDevice(1, &record), 0);
  QCOMPARE(list.FindVideoIndex(&devices[1]), 1);
  QCOMPARE(list.FindVideoIndex(nullptr), -1);
  QCOMPARE(list.FindAudioIndex(&devices[0]), -1);  // no audio records
  const AudioDeviceRecord audio[] = {fakeAudio("x"), fakeAudio("y", 99)};
  QCOMPARE(list.SetAudioDevices(audio, 2), 1);
  // With audio records present, the first video record maps to index 1, the record built with 99.
  QCOMPARE(list.FindAudioIndex(&devices[0]), 1);
  AudioDeviceRecord* found = nullptr;
  // Index 2 is past the two audio records and returns 2.
  QCOMPARE(list.GetAudioDevice(2, &found), 2);
  QCOMPARE(list.SetOptionBuffers(nullptr), 2);
  QCOMPARE(list.ReleaseControl(nullptr), 0);
  QVERIFY(!list.GetCurrentControl());
}

void TestDeviceManager::openSequence() {
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam, /*capable=*/1)}));
  // The first eight engine codes of the open, in the order OpenDevice must issue them.
  const QVector<int> expected = {2000, 2073, 2005, 2062, 4018, 2072, 2071, 2013};
  QCOMPARE(codesFrom(2000).mid(0, expected.size()), expected);
  // Then the owner's rectangle and the owner again, then the open options.
  const QVector<int> after = codesFrom(2006);
  QCOMPARE(after.mid(0, 3), (QVector<int>{2006, 2005, 2072}));
  RECT ownerRect = {};
  QVERIFY(GetWindowRect(win32::hwndOf(m_owner), &ownerRect));
  const FakeCall* rect = fakeLast(2006);
  // The rectangle call carries left, width and height: width is right minus left and height is
  // bottom minus top of the owner's window rectangle.
  QCOMPARE(rect->deref[0], int(ownerRect.left));
  QCOMPARE(rect->deref[1], int(ownerRect.right - ownerRect.left));
  QCOMPARE(rect->deref[2], int(ownerRect.bottom - ownerRect.top));
  QCOMPARE(fakeLast(2062)->deref[0], 1125);
  // Option bits: 2 and 16 and 8192 set, 1 and 4 clear, 512/1024 from the capability.
  const int flags = fakeScript().optionFlags;
  QVERIFY(flags & 2);
  QVERIFY(flags & 16);
  QVERIFY(flags & 8192);
  QVERIFY(flags & 512);
  QVERIFY(flags & 1024);
  QVERIFY(!(flags & 1));
  QVERIFY(!(flags & 2048));
  QVERIFY(!(flags & 16384));  // not the inward camera
}

void TestDeviceManager::openingTwiceFails() {
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  // A device that is already open cannot be opened again, and index 3 does not exist with one
  // device.
  QCOMPARE(m_manager->OpenDevice(win32::hwndOf(m_owner), 0), E_FAIL);
  QCOMPARE(m_manager->OpenDevice(win32::hwndOf(m_owner), 3), E_FAIL);
  // CloseDevice returns 1 only when it actually closes; a second close finds nothing open and
  // returns 0. After that the same index opens again.
  QCOMPARE(m_manager->CloseDevice(0), 1);
  QCOMPARE(m_manager->CloseDevice(0), 0);
  QCOMPARE(m_manager->OpenDevice(win32::hwndOf(m_owner), 0), S_OK);
}

void TestDeviceManager::audioChoiceIgnoresCase() {
  fakeScript().audioDevices = {fakeAudio("Line In"), fakeAudio("USB Microphone")};
  fakeScript().videoDevices = {fakeVideo("cam", "Cam", kTagWebcam)};
  CDeviceManager manager;
  manager.EnumerateDevices(0);
  // The stored name differs from the record only in letter case, yet it selects "USB Microphone".
  CDeviceConfigInfoMgr().SetAudioDeviceDisplayName(u"usb microphone");
  VideoDeviceRecord* video = nullptr;
  manager.GetDeviceList()->GetDevice(0, &video);
  AudioDeviceRecord* chosen = nullptr;
  QCOMPARE(manager.ChooseAudioDevice(video, &chosen), 1);
  QVERIFY(chosen);
  QCOMPARE(win32::toQString(chosen->name), QStringLiteral("USB Microphone"));
  // No stored match and no own audio: the first record, remembered.
  CDeviceConfigInfoMgr().SetAudioDeviceDisplayName(u"gone");
  chosen = nullptr;
  manager.ChooseAudioDevice(video, &chosen);
  QCOMPARE(win32::toQString(chosen->name), QStringLiteral("Line In"));
  WCHAR stored[MAX_PATH] = {};
  CDeviceConfigInfoMgr().GetAudioDeviceDisplayName(stored);
  QCOMPARE(win32::toQString(stored), QStringLiteral("Line In"));
}

// While the engine reports recording, StartVideoPreview makes only the single query call 2045 and
// still returns 1.
void TestDeviceManager::videoPreviewWhileRecordingChangesNothing() {
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  fakeScript().recording = 1;
  fakeCalls().clear();
  QCOMPARE(m_manager->StartVideoPreview(0), 1);
  QCOMPARE(fakeCodes(), QVector<int>{2045});
}

// The engine refusing to start must not count as a started recording.
void TestDeviceManager::refusedRecordingIsNotStarted() {
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  // A status of 1 scripted for code 2031 makes the engine refuse the start.
  fakeScript().statusByCode[2031] = 1;
  QCOMPARE(m_manager->StartRecord(0, u"/videos/a.mp4"), 0);
  QCOMPARE(m_manager->IsRecording(0), 0);
  // The requested file name is kept even though the recording did not start.
  QCOMPARE(m_manager->GetRecordFile(0), QStringLiteral("/videos/a.mp4"));
  fakeScript().statusByCode[2031] = 0;
  QCOMPARE(m_manager->StartRecord(0, u"/videos/b.mp4"), 1);
  QCOMPARE(m_manager->IsRecording(0), 1);
  // Index 5 does not exist with one device, so nothing starts.
  QCOMPARE(m_manager->StartRecord(5, u"/videos/c.mp4"), 0);
}

void TestDeviceManager::recordClock() {
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  unsigned start = 11, now = 22;
  // Before any recording the call succeeds but leaves both outputs at their earlier values, 11 and
  // 22.
  QCOMPARE(m_manager->GetRecordClock(0, &start, &now), 1);
  QCOMPARE(start, 11u);
  QCOMPARE(now, 22u);
  // A null start pointer is refused with 0.
  QCOMPARE(m_manager->GetRecordClock(0, nullptr, &now), 0);
  // A fixed clock: StartRecord stores 1000 as its start time, and the later query reads 4500 as
  // "now".
  win32::setTimeSource([] { return DWORD(1000); });
  m_manager->StartRecord(0, u"/videos/a.mp4");
  win32::setTimeSource([] { return DWORD(4500); });
  m_manager->GetRecordClock(0, &start, &now);
  QCOMPARE(start, 1000u);
  QCOMPARE(now, 4500u);
  // Restores the real clock so later slots are not frozen at 4500.
  win32::setTimeSource(nullptr);
  // The first stop finds a recording and returns 1; the second finds none and returns 0.
  QCOMPARE(m_manager->StopRecordIfRecording(0), 1);
  QCOMPARE(m_manager->StopRecordIfRecording(0), 0);
}

void TestDeviceManager::flipOnInwardAndOtherCameras() {
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  fakeCalls().clear();
  // On an ordinary camera, flipping sends only call 2101, with -1 in its second value.
  m_manager->ApplyFlip(0, 1);
  QCOMPARE(fakeCodes(), QVector<int>{2101});
  QCOMPARE(fakeLast(2101)->deref[1], -1);
  delete m_manager;
  m_manager = nullptr;

  // The moniker is upper-cased, yet the inward camera is still detected: option bit 16384 is set
  // when it opens.
  QVERIFY(openManager({fakeVideo(kInward.toUpper(), "Front", kTagWebcam)}));
  QVERIFY(fakeScript().optionFlags & 16384);
  fakeCalls().clear();
  m_manager->ApplyFlip(0, 1);
  // On the inward camera, flipping first makes calls 2099 and 2100, and call 2101 then carries 0
  // instead of -1.
  QCOMPARE(fakeCodes(), (QVector<int>{2099, 2100, 2101}));
  const auto* param = reinterpret_cast<const int*>(fakeLast(2100)->p[1]);
  Q_UNUSED(param);  // valid only during the call
  QCOMPARE(fakeLast(2101)->deref[1], 0);
  fakeInterfaceLog().clear();
  m_manager->ApplyFlip(0, 0);
  // Turning the flip off on the inward camera reaches the device interface as "flip 1,0".
  QCOMPARE(fakeInterfaceLog(), QStringList{"flip 1,0"});
  const int off = 0;
  CDeviceConfigInfoMgr().SetFlip(&off);
  fakeCalls().clear();
  m_manager->ApplyFlip(0, 1);
  // Once the stored flip setting is 0, the inward camera falls back to the single 2101 call.
  QCOMPARE(fakeCodes(), QVector<int>{2101});
}

void TestDeviceManager::flickerWithoutDevice() {
  CDeviceManager manager;
  // With nothing opened, flicker reads as -1 and is reported unsupported; setting it and playing
  // the shutter sound are harmless, and playing returns 0.
  QCOMPARE(manager.GetFlicker(), -1);
  QCOMPARE(manager.IsFlickerSupported(), 0);
  manager.SetFlicker(2);
  QCOMPARE(manager.PlayShutterSound(), 0);
}

void TestDeviceManager::flickerAndShutterSound() {
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  m_manager->SetFlicker(2);
  QCOMPARE(m_manager->GetFlicker(), 2);
  QCOMPARE(m_manager->IsFlickerSupported(), 1);
  m_manager->SetShutterSound();
  m_manager->PlayShutterSound();
  // Flicker 2 is written as property 13 with value 2.
  QVERIFY(fakeInterfaceLog().contains("property set 13,2"));
  QVERIFY(fakeInterfaceLog().contains(QStringLiteral("sound file ") + FAKE_DEVICE_DIR +
                                      "/TakePhoto.wav"));
  // Playing must come after the sound file is set, so "sound play" is the last interface entry.
  QCOMPARE(fakeInterfaceLog().last(), QStringLiteral("sound play"));
}

void TestDeviceManager::stillRoadBySize() {
  // The still frame has the same size as the preview, so no separate still capture is needed.
  fakeScript().capabilities = {{640, 480}};
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  QCOMPARE(m_manager->TriggerStillCapture(0), 0);  // the frame fits the preview
  QCOMPARE(fakeCount(3062), 0);
  // The script is changed after the open and the next trigger reacts to it, so the size is read on
  // each trigger. The larger frame now goes through call 3062.
  fakeScript().capabilities = {{2592, 1944}};
  QCOMPARE(m_manager->TriggerStillCapture(0), 1);
  QCOMPARE(fakeCount(3062), 1);
  // A failing 3062 makes the trigger return 0.
  fakeScript().statusByCode[3062] = 1;
  QCOMPARE(m_manager->TriggerStillCapture(0), 0);
}

// With no capabilities a stored quality resolves to -1: "no capability",
// never an index sent to the engine.
void TestDeviceManager::negativeQualityNeverReachesEngine() {
  // The stored preview quality 2 points at a capability, but the script lists none.
  CDeviceConfigInfoMgr().SetPreviewQuality(0, 2);
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  QCOMPARE(m_manager->GetPreviewQualityIndex(0), -1);
  fakeCalls().clear();
  QSize size(5, 5);
  m_manager->GetCaptureSize(0, &size, 0);
  m_manager->TriggerStillCapture(0);
  for (const FakeCall& call : fakeCalls())
    if (call.code == 3064) QVERIFY2(call.deref[0] >= 0, "negative capability index sent");
}

void TestDeviceManager::previewQualityChoosesWidest() {
  // 1280x720 is the widest of the three, at index 1, so that index is chosen and written back to
  // the config.
  fakeScript().capabilities = {{640, 480}, {1280, 720}, {320, 240}};
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  QCOMPARE(m_manager->GetPreviewQualityIndex(0), 1);
  int stored = -5;
  CDeviceConfigInfoMgr().GetPreviewQuality(0, &stored);
  QCOMPARE(stored, 1);
  int flags = 0;
  QCOMPARE(m_manager->UpdateScaleFlag(0, &flags), 1);
  // Choosing a preview quality sets the scale bit 4096.
  QVERIFY(flags & 4096);
  fakeCalls().clear();
  m_manager->ApplyCaptureSize(0, 0);
  // The applied size is sent as 1024x768 with bitrate 7680000; that bitrate matches the 1024x768
  // row of bitrateTable.
  QCOMPARE(fakeLast(3027)->deref[0], 1024);
  QCOMPARE(fakeLast(3027)->deref[1], 768);
  QCOMPARE(fakeLast(3032)->deref[1], 7680000);
  QSize size;
  QCOMPARE(m_manager->GetCaptureSize(0, &size, 0), 1);
  QCOMPARE(size, QSize(1280, 720));
  // Mode 0 reports the chosen capability; mode 1 reports what the engine is currently using.
  QCOMPARE(m_manager->GetCaptureSize(0, &size, 1), 1);
  QCOMPARE(size, QSize(640, 480));  // the engine's current video size
}

void TestDeviceManager::recordSizeByQuality_data() {
  QTest::addColumn<int>("quality");
  QTest::addColumn<int>("capabilities");
  QTest::addColumn<QSize>("expected");
  // Over the list {1280x720, 320x240, 640x480}, each quality picks a size rather than a list
  // position: quality 1 finds 640x480 in third place. When the list is cut short, the result is
  // 0x0. Quality 0 also gives 0x0 with only the first two entries, even though 1280x720 is one of
  // them.
  QTest::newRow("quality 0, three sizes") << 0 << 3 << QSize(1280, 720);
  QTest::newRow("quality 0, two sizes") << 0 << 2 << QSize(0, 0);
  QTest::newRow("quality 1") << 1 << 3 << QSize(640, 480);
  QTest::newRow("quality 2") << 2 << 3 << QSize(320, 240);
  QTest::newRow("quality 1, one size") << 1 << 1 << QSize(0, 0);
}

void TestDeviceManager::recordSizeByQuality() {
  QFETCH(int, quality);
  QFETCH(int, capabilities);
  QFETCH(QSize, expected);
  const QVector<QPair<int, int>> all = {{1280, 720}, {320, 240}, {640, 480}};
  fakeScript().capabilities = all.mid(0, capabilities);
  CDeviceConfigInfoMgr().SetRecordQuality(quality);
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  int width = -1, height = -1;
  // GetRecordSize takes the device's control object rather than an index, and writes the chosen
  // width and height.
  m_manager->GetRecordSize(m_manager->GetDeviceList()->GetControl(0), &width, &height);
  QCOMPARE(QSize(width, height), expected);
}

void TestDeviceManager::bitrateTable_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("bitrate");
  // The bitrate comes from the frame size, with 256000 for an empty size. The last row shows that
  // a width above 1280 gets the top rate even with a height of only 100.
  QTest::newRow("0x0") << QSize(0, 0) << 256000;
  QTest::newRow("176x144") << QSize(176, 144) << 512000;
  QTest::newRow("640x480") << QSize(640, 480) << 1536000;
  QTest::newRow("1024x768") << QSize(1024, 768) << 7680000;
  QTest::newRow("1280x720") << QSize(1280, 720) << 2800000;
  QTest::newRow("1920x1080") << QSize(1920, 1080) << 3000000;
  QTest::newRow("wide but short") << QSize(1300, 100) << 3000000;
}

void TestDeviceManager::bitrateTable() {
  QFETCH(QSize, size);
  QFETCH(int, bitrate);
  CDeviceManager manager;
  int out = 0;
  manager.GetRecordBitrate(size.width(), size.height(), &out);
  QCOMPARE(out, bitrate);
}

void TestDeviceManager::remainingSeconds() {
  fakeScript().capabilities = {{640, 480}, {320, 240}, {1280, 720}};
  // Quality 1 resolves to 640x480 in this list.
  CDeviceConfigInfoMgr().SetRecordQuality(1);
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  // 1000000000 / 1614600 is 619 with integer division, and 619 * 8 is 4952, the same formula the
  // last check spells out.
  QCOMPARE(m_manager->GetRemainingRecordSeconds(0, 1000000000), qint64(4952));
  // No free space or an unknown device both give 0 seconds.
  QCOMPARE(m_manager->GetRemainingRecordSeconds(0, 0), qint64(0));
  QCOMPARE(m_manager->GetRemainingRecordSeconds(3, 1000000000), qint64(0));
  // Large volumes need 64-bit arithmetic.
  QCOMPARE(m_manager->GetRemainingRecordSeconds(0, Q_INT64_C(8000000000000)),
           qint64(8000000000000 / 1614600) * 8);
}

void TestDeviceManager::recordTypeByVersion() {
  QFile conf(FAKE_DEVICE_DIR "/Camera.conf");
  QVERIFY(conf.open(QIODevice::WriteOnly));
  // One conf file holds both record types, Type and Win7Type.
  conf.write("[Record]\nType=10\nWin7Type=2\n");
  conf.close();
  // Drops any cached conf so the file just written is read.
  ReleaseCameraConf();
  CDeviceManager manager;
  win32::setWindowsVersion(10, 0);
  // The system version is cached, so the cache must be reset after each faked version change or
  // the first answer would stick. Version 10.0 reads Type and 6.1 reads Win7Type.
  ResetSystemVersionCache();
  QCOMPARE(manager.GetRecordType(), 10);
  win32::setWindowsVersion(6, 1);
  ResetSystemVersionCache();
  QCOMPARE(manager.GetRecordType(), 2);
}

void TestDeviceManager::gpsInfoFillsOnlyWithFix() {
  CDeviceManager manager;
  QByteArray record(kExifRecordSize, '\0');
  // Without a GPS fix nothing is filled and the call returns 0.
  QCOMPARE(manager.FillGpsInfo(record.data()), 0);
  fakeSetGpsFix(true);
  QCOMPARE(manager.FillGpsInfo(record.data()), 1);
  // With a fix, the latitude reference byte at offset 11852 becomes 'N'.
  QCOMPARE(record.at(11852), 'N');
  QCOMPARE(manager.FillGpsInfo(nullptr), 0);
  record.fill('\x5a');
  manager.ClearExifInformation(record.data());
  // Every byte is set to 0x5a first, then ClearExifInformation zeroes the whole record.
  QCOMPARE(record.count('\0'), kExifRecordSize);
}

namespace {

// The EXIF record read back from a saved photo.
_EXIF_INFORMATION exifOf(const QString& path) {
  _EXIF_INFORMATION record;
  // The record is cleared first, so fields the image does not have read as zero.
  ClearExifInfo(&record);
  GetImageExif(win32::wptr(path), &record);
  return record;
}

// A packed 24-bit DIB of the given size, solid colour.
QByteArray solidDib(int width, int height) {
  // Each row is padded to a multiple of 4 bytes; for example, width 32 needs 32 * 24 bits, which
  // is (768 + 31) / 32 * 4 = 96 bytes.
  const int stride = ((width * 24 + 31) / 32) * 4;
  // All pixel bytes are 0x40. The header is copied over the first sizeof(BITMAPINFOHEADER) bytes,
  // so the pixels start right after it.
  QByteArray dib(int(sizeof(BITMAPINFOHEADER)) + stride * height, char(0x40));
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(header);
  header.biWidth = width;
  // A positive height makes a bottom-up bitmap.
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  std::memcpy(dib.data(), &header, sizeof(header));
  return dib;
}

}  // namespace

void TestDeviceManager::snapshotOfPulledFrame() {
  fakeScript().capabilities = {{4, 2}};
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  const QString path = QDir::home().filePath("pulled.jpg");
  // With a null image, the manager pulls one frame from the engine and saves it at the 4x2
  // capability size.
  QCOMPARE(m_manager->SaveSnapshot(0, nullptr, win32::wptr(path)), 1);
  QCOMPARE(fakeImagesHandedOut(), 1);
  QCOMPARE(QImage(path).size(), QSize(4, 2));
  const _EXIF_INFORMATION exif = exifOf(path);
  QCOMPARE(win32::toQString(exif.Make), QStringLiteral("Zelo"));
  // The orientation is read with an independent EXIF reader.
  auto image = Exiv2::ImageFactory::open(path.toStdString());
  image->readMetadata();
  QCOMPARE(image->exifData()["Exif.Image.Orientation"].toLong(), 1L);
  // GPS is on but no fix was set, so the latitude reference stays empty.
  QCOMPARE(exif.GPSLatitudeRef[0], u'\0');  // GPS on, but no fix
}

void TestDeviceManager::snapshotOfGivenImageWithGps() {
  fakeScript().capabilities = {{64, 48}};
  QVERIFY(openManager({fakeVideo("cam", "Cam", kTagWebcam)}));
  fakeSetGpsFix(true);
  QByteArray dib = solidDib(32, 24);
  const QString path = QDir::home().filePath("given.bmp");
  // A caller-given DIB is saved directly.
  QCOMPARE(m_manager->SaveSnapshot(0, dib.data(), win32::wptr(path)), 1);
  QCOMPARE(fakeImagesHandedOut(), 0);            // nothing pulled from the engine
  // Scaled from 32x24 up to the 64x48 capability.
  QCOMPARE(QImage(path).size(), QSize(64, 48));  // scaled to the capture size
  // The caller's image is left as it was.
  QCOMPARE(dib.at(int(sizeof(BITMAPINFOHEADER))), char(0x40));
  const QString jpeg = QDir::home().filePath("given.jpg");
  QCOMPARE(m_manager->SaveSnapshot(0, dib.data(), win32::wptr(jpeg)), 1);
  // With a fix, a JPEG gets GPS data; the first save in this slot was a BMP.
  QCOMPARE(exifOf(jpeg).GPSLatitudeRef[0], u'N');
}

void TestDeviceManager::snapshotWithoutImage() {
  CDeviceManager manager;
  // With no device and no image there is nothing to save: the call returns 0 and no file is
  // written.
  QCOMPARE(manager.SaveSnapshot(0, nullptr, u"/tmp/never.jpg"), 0);
  QVERIFY(!QFile::exists("/tmp/never.jpg"));
}

QTEST_MAIN(TestDeviceManager)
#include "test_device_manager.moc"
