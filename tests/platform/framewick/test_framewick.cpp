// A scripted session through the engine's entry points, as the camera
// program drives it, plus bad input.
#include "EngineClient.h"
#include "NimTransformInterfaces.h"
#include "Patience.h"

#include <com/registry.h>

#include <QApplication>
#include <QAtomicInt>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstring>

using namespace framewick;

namespace {

// Turns the device scan off, so the synthetic cameras are listed, and names the test flip plug-in.
// init applies this before every test, so any configuration a test sets does not carry into the
// next one.
const char kTestConfig[] = R"({"v4l2": false, "flipPlugin": "FwTestFlip.dll"})";

// Counts still callbacks; init resets it to 0, but the other still globals keep their last values.
QAtomicInt g_stillCalls;
QSize g_stillSize;
QThread* g_stillThread = nullptr;
QByteArray g_stillBytes;

// The still arrives as a packed DIB that starts with its header. The count goes up last, after
// size, thread and bytes are stored, and tests wait on that count.
int stillCallback(const void* bytes, int length) {
  BITMAPINFOHEADER header;
  std::memcpy(&header, bytes, sizeof(header));
  g_stillSize = QSize(header.biWidth, header.biHeight);
  g_stillThread = QThread::currentThread();
  g_stillBytes = QByteArray(static_cast<const char*>(bytes), length);
  g_stillCalls.ref();
  return 0;
}

QList<int> g_eventCodes;

// Only the event code is recorded; the other arguments are ignored.
int eventCallback(intptr_t code, intptr_t, intptr_t, intptr_t, intptr_t) {
  g_eventCodes << static_cast<int>(code);
  return 0;
}

// Average of R, G and B at a fractional position: fx 0.05 on a 320-pixel grab reads x = 16.
int luma(const QImage& image, double fx, double fy) {
  const QRgb c = image.pixel(int(image.width() * fx), int(image.height() * fy));
  return (qRed(c) + qGreen(c) + qBlue(c)) / 3;
}

// Brightness of the DIB pixel at (x, y) counted from the top.
int dibLuma(const QByteArray& dib, int x, int y) {
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.constData(), sizeof(h));
  // 24-bit rows are padded to four bytes: width 641 gives 1923 bytes, rounded up to 1924. Widths
  // 480 and 640 need no padding.
  const int stride = (h.biWidth * 3 + 3) & ~3;
  // DIB rows are stored bottom-up, so the top row y is found at row biHeight - 1 - y. The pixel's
  // bytes are B, G, R.
  const auto* p = reinterpret_cast<const uchar*>(dib.constData()) + sizeof(h) +
                  stride * (h.biHeight - 1 - y) + x * 3;
  return (p[0] + p[1] + p[2]) / 3;
}

}  // namespace

// Each test gets a fresh configuration, an empty command log and a new 640 x 480 owner window from
// init. Capture handles opened during the test are closed in cleanup.
class TestFramewick : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void enumeratesInwardCameraFirst();
  void catalogueChoosesCamerasAndRoles_data();
  void catalogueChoosesCamerasAndRoles();
  void enumerationRejectsBadIndexes_data();
  void enumerationRejectsBadIndexes();
  void previewPaintsFramesIntoOwner();
  void videoRectIsInOwnerClientCoordinates();
  void previewMirrorsThroughFlipInterface();
  void previewRotates_data();
  void previewRotates();
  void mirrorsThroughShippedFlipPlugin();
  void captureSizes_data();
  void captureSizes();
  void capabilities_data();
  void capabilities();
  void stillFromStreamIsPackedDib();
  void stillRightAfterAStartWaitsForItsFirstFrame();
  void stillIsTurnedAndMirroredByTheTransformFilter();
  void stillTriggerCallsBackOnceOnEngineThread();
  void stillTriggerNeedsCallbackAndStream();
  void deviceLossReportsEventOne();
  void framePluginsAddMoveRemove();
  void mirrorsOnceThroughBothRoutes();
  void cameraPropertyPowerLine();
  void shutterSoundPlaysOrRecords();
  void unknownCommandsAndClosedHandles();
  void commandsNeedOpenDevice();
  void nullPointersGiveStatus_data();
  void nullPointersGiveStatus();
  void failingChosenCommand();

 private:
  intptr_t openCamera(int engineIndex);
  void dispatchMessages(intptr_t handle);
  void checkPreviewMirrorsThroughFlip();

  // One library load serves every test of the object; only what configure resets is renewed
  // between tests.
  EngineClient m_engine;
  OwnerWindow* m_owner = nullptr;
  // Capture handles for cleanup to close; a test that closes one itself removes it from this list.
  QList<intptr_t> m_handles;
};

void TestFramewick::init() {
  QVERIFY(m_engine.loaded());
  // Reconfiguring here also brings back any camera a loss test removed from the list.
  QCOMPARE(m_engine.configure(kTestConfig), 0);
  // Cleared so that log checks see only this test's commands.
  m_engine.clearLog();
  m_owner = new OwnerWindow;
  m_owner->resize(640, 480);
  m_owner->show();
  g_eventCodes.clear();
  g_stillCalls = 0;
}

void TestFramewick::cleanup() {
  // Capture objects are closed before the owner window they draw into is deleted.
  for (intptr_t h : m_handles) m_engine.uninit(KindCapture, h);
  m_handles.clear();
  delete m_owner;
  // Status 0 takes back an injected failure, in case failingChosenCommand stopped before doing so
  // itself.
  m_engine.failCommand(CmdStartPreview, 0);
}

// The program's open sequence, then a preview rectangle of 320 x 240.
intptr_t TestFramewick::openCamera(int engineIndex) {
  VideoDeviceRecord record;
  // An index with no device gives 0 before any capture object is made.
  if (!m_engine.videoRecord(engineIndex, &record)) return 0;
  const intptr_t h = m_engine.init(KindCapture);
  // Recorded before the open, so cleanup closes the handle even if the open fails.
  m_handles << h;
  const HWND owner = m_owner->hwnd();
  // The engine posts this message number to the owner; dispatchMessages checks every message
  // against it.
  UINT message = 1125;
  int option = 0;
  m_engine.send(h, CmdInitialize);
  m_engine.send(h, CmdSetOption2073, &option);
  m_engine.send(h, CmdSetOwnerWindow, owner);
  m_engine.send(h, CmdSetNotifyMessage, &message);
  // Only the open's status is checked; the setup commands before it are not.
  if (m_engine.send(h, CmdOpen, &record, nullptr) != 0) return 0;
  POINT point = {0, 0};
  int width = 320, height = 240;
  m_engine.send(h, CmdSetVideoRect, &point, &width, &height);
  return h;
}

// Opens camera 0, mirrors it through the flip interface, starts the preview
// and watches the white bar leave the left edge and come back when the
// mirror is turned off.
void TestFramewick::checkPreviewMirrorsThroughFlip() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  FlipControl* flip = nullptr;
  QCOMPARE(m_engine.send(h, CmdQueryFilterInterface, &kFlipInterfaceId, &flip), 0);
  QVERIFY(flip);
  // Set before the preview starts, so mirroring applies from the first frame.
  QCOMPARE(flip->SetFlip(1, 0), 0);
  int a = 0, b = 1;
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  // Reads the grab at pixel (16, 48) of 320 x 240: below 40 counts as dark, above 200 as the white
  // bar.
  auto left = [this] { return luma(m_owner->grab(QRect(0, 0, 320, 240)).toImage(), 0.05, 0.2); };
  QTRY_VERIFY_WITH_TIMEOUT(left() < 40, kPatienceMs);
  QCOMPARE(flip->SetFlip(0, 0), 0);
  QTRY_VERIFY_WITH_TIMEOUT(left() > 200, kPatienceMs);
}

void TestFramewick::dispatchMessages(intptr_t handle) {
  // The list is copied and cleared first; messages that arrive during dispatch stay for the next
  // call.
  const auto messages = m_owner->messages;
  m_owner->messages.clear();
  for (const auto& m : messages) {
    QCOMPARE(m.message, 1125u);
    // The message's lParam goes back together with the handle, and the engine answers through
    // eventCallback.
    m_engine.send(handle, CmdDispatchEvent, m.lParam, handle, &eventCallback);
  }
}

void TestFramewick::enumeratesInwardCameraFirst() {
  const intptr_t e = m_engine.init(KindEnumeration);
  int a = 1, b = 1, count = -1, audio = -1;
  QCOMPARE(m_engine.send(e, CmdRefresh, &a, &b), 0);
  QCOMPARE(m_engine.send(e, CmdVideoDeviceCount, &count), 0);
  // Under kTestConfig there are two synthetic cameras and one microphone.
  QCOMPARE(count, 2);
  QCOMPARE(m_engine.send(e, CmdAudioDeviceCount, &audio), 0);
  QCOMPARE(audio, 1);
  VideoDeviceRecord* first = nullptr;
  int index = 0;
  QCOMPARE(m_engine.send(e, CmdVideoDevice, &index, &first), 0);
  QVERIFY(first);
  QCOMPARE(QString::fromUtf16(first->moniker), QString::fromUtf16(kInwardMoniker));
  QCOMPARE(first->deviceClass, int(ClassWebcam));
  AudioDeviceRecord* mic = nullptr;
  index = 0;
  QCOMPARE(m_engine.send(e, CmdAudioDevice, &index, &mic), 0);
  QVERIFY(mic && mic->name[0]);
  m_engine.uninit(KindEnumeration, e);

  // A scripted list of three cameras; a new enumeration object sees it without a refresh.
  QCOMPARE(m_engine.configure(R"({"v4l2": false, "cameras": [
      {"name": "A", "moniker": "a", "sizes": [[640, 480]]},
      {"name": "B", "moniker": "b", "sizes": [[320, 240]]},
      {"name": "C", "moniker": "c", "sizes": [[160, 120]]}]})"),
           0);
  const intptr_t e2 = m_engine.init(KindEnumeration);
  QCOMPARE(m_engine.send(e2, CmdVideoDeviceCount, &count), 0);
  QCOMPARE(count, 3);
  m_engine.uninit(KindEnumeration, e2);
}

// Scripted device lists as the V4L2 scan would report them: the synthetic
// cameras stand in only without a real one (unless kept beside them), and
// a built-in real camera (the board's own bus, or a fixed USB port) is the
// inward one, listed first.
void TestFramewick::catalogueChoosesCamerasAndRoles_data() {
  QTest::addColumn<QString>("devices");
  QTest::addColumn<bool>("keepSynthetic");
  QTest::addColumn<QStringList>("expected");  // names, "*" marks the inward camera
  const QString usbCam = QStringLiteral(
      R"({"name": "USB Cam", "bus": "usb-0000:00:14.0-2", "removable": "removable", "sizes": [[640,480]]})");
  const QString fixedCam = QStringLiteral(
      R"({"name": "Integrated Cam", "bus": "usb-0000:00:14.0-5", "removable": "fixed", "sizes": [[1280,720]]})");
  const QString boardCam =
      QStringLiteral(R"({"name": "Board Cam", "bus": "platform:csi0", "sizes": [[1280,720]]})");
  // With no devices the substitution gives an empty array, and the two synthetic cameras are
  // listed with the VGA one inward.
  QTest::newRow("no real camera") << QString() << false
                                  << QStringList{QStringLiteral("*Zelo VGA Camera"),
                                                 QStringLiteral("Zelo HD Camera")};
  // A removable USB camera alone is listed but is not inward.
  QTest::newRow("one external camera") << usbCam << false << QStringList{QStringLiteral("USB Cam")};
  // The fixed-port camera is given second but is listed first, as the inward one.
  QTest::newRow("built-in after external")
      << usbCam + QLatin1Char(',') + fixedCam << false
      << QStringList{QStringLiteral("*Integrated Cam"), QStringLiteral("USB Cam")};
  // A camera on the board's platform bus counts as built in.
  QTest::newRow("camera of the board")
      << boardCam << false << QStringList{QStringLiteral("*Board Cam")};
  // With synthetic cameras kept, they come first and the VGA one stays inward; the real camera
  // follows without a mark.
  QTest::newRow("synthetic kept beside")
      << fixedCam << true
      << QStringList{QStringLiteral("*Zelo VGA Camera"), QStringLiteral("Zelo HD Camera"),
                     QStringLiteral("Integrated Cam")};
}

void TestFramewick::catalogueChoosesCamerasAndRoles() {
  QFETCH(QString, devices);
  QFETCH(bool, keepSynthetic);
  QFETCH(QStringList, expected);
  // The device objects are placed into the array and the flag into the boolean.
  const QString config =
      QStringLiteral(R"({"v4l2Devices": [%1], "listSyntheticWithReal": %2})")
          .arg(devices, keepSynthetic ? QStringLiteral("true") : QStringLiteral("false"));
  QCOMPARE(m_engine.configure(config.toUtf8().constData()), 0);
  const intptr_t e = m_engine.init(KindEnumeration);
  int a = 1, b = 1, count = -1;
  QCOMPARE(m_engine.send(e, CmdRefresh, &a, &b), 0);
  QCOMPARE(m_engine.send(e, CmdVideoDeviceCount, &count), 0);
  m_engine.uninit(KindEnumeration, e);
  QStringList listed;
  for (int i = 0; i < count; ++i) {
    VideoDeviceRecord record;
    // Each record is read through a separate enumeration object, after the refreshed one is
    // closed.
    QVERIFY(m_engine.videoRecord(i, &record));
    const bool inward = QString::fromUtf16(record.moniker) == QString::fromUtf16(kInwardMoniker);
    listed << (inward ? QStringLiteral("*") : QString()) + QString::fromUtf16(record.friendlyName);
  }
  QCOMPARE(listed, expected);
}

void TestFramewick::enumerationRejectsBadIndexes_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("index");
  QTest::newRow("video -1") << int(CmdVideoDevice) << -1;
  QTest::newRow("video past end") << int(CmdVideoDevice) << 2;
  QTest::newRow("audio -1") << int(CmdAudioDevice) << -1;
  // Under kTestConfig there are two cameras and one microphone, so 2 and 1 are each one past the
  // end.
  QTest::newRow("audio past end") << int(CmdAudioDevice) << 1;
}

void TestFramewick::enumerationRejectsBadIndexes() {
  QFETCH(int, code);
  QFETCH(int, index);
  const intptr_t e = m_engine.init(KindEnumeration);
  // Starts as non-null, so a null afterwards shows that the engine cleared the output on failure.
  void* out = reinterpret_cast<void*>(1);
  QCOMPARE(m_engine.send(e, code, &index, &out), 1);
  QVERIFY(!out);
  int valid = 0;
  // A null output pointer and a null index pointer each fail, even for a valid index.
  QCOMPARE(m_engine.send(e, code, &valid, nullptr), 1);
  QCOMPARE(m_engine.send(e, code, nullptr, &out), 1);
  m_engine.uninit(KindEnumeration, e);
}

void TestFramewick::previewPaintsFramesIntoOwner() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  int a = 0, b = 1;
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  // Colour bars: white on the left, black on the right.
  QTRY_VERIFY_WITH_TIMEOUT(luma(m_owner->grab(QRect(0, 0, 320, 240)).toImage(), 0.05, 0.2) > 200,
                           kPatienceMs);
  QVERIFY(luma(m_owner->grab(QRect(0, 0, 320, 240)).toImage(), 0.95, 0.2) < 40);
  // The picture moves: the band and the counter change between frames.
  const QImage before = m_owner->grab(QRect(0, 0, 320, 240)).toImage();
  QTRY_VERIFY_WITH_TIMEOUT(m_owner->grab(QRect(0, 0, 320, 240)).toImage() != before, kPatienceMs);

  // The preview must paint again after a stop and a restart.
  QCOMPARE(m_engine.send(h, CmdStopPreview, &b, &b), 0);
  QCOMPARE(m_engine.send(h, CmdStartPreview, &b, &b), 0);
  QTRY_VERIFY_WITH_TIMEOUT(luma(m_owner->grab(QRect(0, 0, 320, 240)).toImage(), 0.05, 0.2) > 200,
                           kPatienceMs);
}

// The page places the preview with its video frame's rect(): the rectangle
// is in the owner's own coordinates, wherever the owner is on the screen
// (read as screen coordinates the windowed preview was pushed off its frame).
void TestFramewick::videoRectIsInOwnerClientCoordinates() {
  // Moved away from the screen origin, so client and screen coordinates differ.
  m_owner->move(150, 90);
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  POINT point = {10, 20};
  int width = 200, height = 150;
  QCOMPARE(m_engine.send(h, CmdSetVideoRect, &point, &width, &height), 0);
  int a = 0, b = 1;
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  QWidget* surface = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT((surface = m_owner->findChild<QWidget*>()) && surface->isVisible(),
                           kPatienceMs);
  // The geometry, which is relative to the owner, matches the rectangle exactly.
  QCOMPARE(surface->geometry(), QRect(10, 20, 200, 150));
}

void TestFramewick::previewMirrorsThroughFlipInterface() { checkPreviewMirrorsThroughFlip(); }

// With the shipped flip plug-in in the program folder, the default
// configuration mirrors through it.
void TestFramewick::mirrorsThroughShippedFlipPlugin() {
  // Skipped when the plug-in's library cannot be found.
  if (win32::resolveLibraryPath(QString::fromUtf16(kFlipPluginName)).isEmpty())
    QSKIP("the flip plug-in is not built in this tree");
  // Without a flipPlugin entry the engine falls back to its default plug-in.
  QCOMPARE(m_engine.configure(R"({"v4l2": false})"), 0);
  checkPreviewMirrorsThroughFlip();
}

void TestFramewick::previewRotates_data() {
  QTest::addColumn<int>("angle");
  QTest::addColumn<QPointF>("white");  // where the white bar (left, top) lands
  QTest::addColumn<QPointF>("black");  // and the black bar (right, top)
  QTest::newRow("0") << 0 << QPointF(0.05, 0.2) << QPointF(0.95, 0.2);
  // A quarter turn clockwise moves the top-left white bar to the top right and the top-right black
  // bar to the bottom right; 180 and 270 follow the same way.
  QTest::newRow("90") << 90 << QPointF(0.8, 0.05) << QPointF(0.8, 0.95);
  QTest::newRow("180") << 180 << QPointF(0.95, 0.8) << QPointF(0.05, 0.8);
  QTest::newRow("270") << 270 << QPointF(0.2, 0.95) << QPointF(0.2, 0.05);
}

void TestFramewick::previewRotates() {
  QFETCH(int, angle);
  QFETCH(QPointF, white);
  QFETCH(QPointF, black);
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  // Only the third element of the rotation record varies; mode 2 goes with it.
  int mode = 2, record[3] = {0, 0, angle}, a = 0, b = 1;
  QCOMPARE(m_engine.send(h, CmdSetRotation, &mode, record), 0);
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  auto at = [this](QPointF p) {
    return luma(m_owner->grab(QRect(0, 0, 320, 240)).toImage(), p.x(), p.y());
  };
  QTRY_VERIFY_WITH_TIMEOUT(at(white) > 200, kPatienceMs);
  QVERIFY(at(black) < 40);
}

// A size inside one of the camera's sizes is scaled down from it; one
// that is not, but has no more pixels than the largest size and no side
// longer than its longer side, is scaled from the largest (as the 1024 x 768
// preview of the inward camera, whose largest size is 1280 x 720).
void TestFramewick::captureSizes_data() {
  QTest::addColumn<int>("camera");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("status");
  // Camera 1 has four sizes, from 640 x 480 to 2592 x 1944, so 1280 x 720 is one of them.
  QTest::newRow("capability") << 1 << 1280 << 720 << 0;
  QTest::newRow("below a capability") << 1 << 1024 << 576 << 0;
  QTest::newRow("zero") << 1 << 0 << 0 << 1;
  QTest::newRow("negative") << 1 << -640 << 480 << 1;
  // An odd width is refused even though it fits.
  QTest::newRow("odd width") << 1 << 641 << 480 << 1;
  QTest::newRow("larger than any") << 1 << 2600 << 1944 << 1;
  // 2600 is longer than 2592, the longest side.
  QTest::newRow("longer than the longest side") << 1 << 640 << 2600 << 1;
  // Camera 0's largest size is 1280 x 720. 1024 x 768 is 786432 pixels, no more than 921600, and
  // no side is over 1280, so it is accepted.
  QTest::newRow("scaled from the largest") << 0 << 1024 << 768 << 0;
  // 1280 x 1024 is 1310720 pixels, more than 921600, so it is refused.
  QTest::newRow("more pixels than the largest") << 0 << 1280 << 1024 << 1;
}

void TestFramewick::captureSizes() {
  QFETCH(int, camera);
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(int, status);
  const intptr_t h = openCamera(camera);
  QVERIFY(h);
  int a = 0, b = 1;
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  int w = 0, hh = 0;
  QCOMPARE(m_engine.send(h, CmdGetVideoSize, &w, &hh), 0);
  const QSize first(w, hh);
  // The size changes while the preview runs, with the starting size read just before.
  QCOMPARE(m_engine.send(h, CmdSetCaptureSize, &width, &height), status);
  QCOMPARE(m_engine.send(h, CmdGetVideoSize, &w, &hh), 0);
  // A refused size leaves the starting size in place.
  const QSize expected = status == 0 ? QSize(width, height) : first;
  QCOMPARE(QSize(w, hh), expected);
  // Frames of the new size reach the still road.
  QTRY_COMPARE_WITH_TIMEOUT(m_engine.stillWidth(h), expected.width(), kPatienceMs);
}

void TestFramewick::capabilities_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<int>("status");
  QTest::addColumn<QSize>("size");
  QTest::newRow("first") << 0 << 0 << QSize(640, 480);
  QTest::newRow("last") << 3 << 0 << QSize(2592, 1944);
  QTest::newRow("negative") << -1 << 1 << QSize(-7, -7);
  QTest::newRow("past the end") << 4 << 1 << QSize(-7, -7);
}

void TestFramewick::capabilities() {
  QFETCH(int, index);
  QFETCH(int, status);
  QFETCH(QSize, size);
  const intptr_t h = openCamera(1);
  QVERIFY(h);
  int count = 0;
  QCOMPARE(m_engine.send(h, CmdGetCapabilityCount, &count), 0);
  QCOMPARE(count, 4);
  // The -7 values show that a failed request leaves the output untouched.
  int wh[2] = {-7, -7};
  QCOMPARE(m_engine.send(h, CmdGetCapability, &index, wh), status);
  QCOMPARE(QSize(wh[0], wh[1]), size);
}

void TestFramewick::stillFromStreamIsPackedDib() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  int w = 640, hh = 480, a = 0, b = 1, zero = 0;
  QCOMPARE(m_engine.send(h, CmdSetCaptureSize, &w, &hh), 0);
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  void* image = nullptr;
  int length = 0;
  QTRY_VERIFY_WITH_TIMEOUT(m_engine.latestFrameReady(h), kPatienceMs);
  QTest::qWait(100);  // the events of the probe above
  // Cleared so that only the event of the still below is counted.
  m_owner->messages.clear();
  QCOMPARE(m_engine.send(h, CmdGetStillImage, &image, &length, &zero), 0);
  BITMAPINFOHEADER header;
  std::memcpy(&header, image, sizeof(header));
  QCOMPARE(header.biSize, 40u);
  QCOMPARE(header.biWidth, 640);
  QCOMPARE(header.biHeight, 480);
  QCOMPARE(header.biBitCount, WORD(24));
  QCOMPARE(header.biCompression, DWORD(BI_RGB));
  // 640 x 3 is 1920, already a multiple of four, so the length is 40 + 921600 = 921640 bytes.
  QCOMPARE(length, 40 + 640 * 3 * 480);
  const QByteArray dib(static_cast<const char*>(image), length);
  CoTaskMemFree(image);
  QVERIFY(dibLuma(dib, 10, 50) > 200);  // white bar, top left
  QVERIFY(dibLuma(dib, 630, 50) < 40);  // black bar, top right

  // The still-taken event arrives as a posted message after the still itself.
  QTRY_VERIFY_WITH_TIMEOUT(!m_owner->messages.isEmpty(), kPatienceMs);
  dispatchMessages(h);
  QCOMPARE(g_eventCodes, QList<int>{EventStillTaken});
}

// A still asked for at once after the stream (re)starts is the first
// frame of that start, at its size: not a failure because no frame has
// come yet, nor a frame of the size before.
void TestFramewick::stillRightAfterAStartWaitsForItsFirstFrame() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  int a = 0, b = 1, zero = 0;
  // Returns -1 if the size is refused, -2 if the start fails, 0 if no still comes, and otherwise
  // the still's width.
  const auto stillWidthAt = [&](int width, int height) {
    void* image = nullptr;
    int length = 0;
    if (m_engine.send(h, CmdSetCaptureSize, &width, &height) != 0) return -1;
    if (m_engine.send(h, CmdStartPreview, &a, &b) != 0) return -2;
    if (m_engine.send(h, CmdGetStillImage, &image, &length, &zero) != 0) return 0;
    BITMAPINFOHEADER header;
    std::memcpy(&header, image, sizeof(header));
    CoTaskMemFree(image);
    return static_cast<int>(header.biWidth);
  };
  QCOMPARE(stillWidthAt(640, 480), 640);
  // The second call changes the size of a running preview and starts it again, so a still 640 wide
  // would be a frame from before.
  QCOMPARE(stillWidthAt(320, 240), 320);
}

// The preview road: the transform filter, made by class id, turns the
// frames for the display and mirrors them through the flip plug-in in its
// effect group; the still is its snapshot. Set before the start, the turn
// and the mirror hold from the first frame on: every still taken at once is
// turned and mirrored.
void TestFramewick::stillIsTurnedAndMirroredByTheTransformFilter() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  // A quarter turn of 640 x 480 gives a still of 480 x 640.
  int w = 640, hh = 480, a = 0, b = 1, zero = 0, mode = 2, record[3] = {0, 0, 90};
  QCOMPARE(m_engine.send(h, CmdSetCaptureSize, &w, &hh), 0);
  QCOMPARE(m_engine.send(h, CmdSetRotation, &mode, record), 0);
  FlipControl* flip = nullptr;
  QCOMPARE(m_engine.send(h, CmdQueryFilterInterface, &kFlipInterfaceId, &flip), 0);
  QCOMPARE(flip->SetFlip(1, 0), 0);
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  // Eight stills in a row right after the start, with no wait for frames.
  for (int still = 0; still < 8; ++still) {
    void* image = nullptr;
    int length = 0;
    QCOMPARE(m_engine.send(h, CmdGetStillImage, &image, &length, &zero), 0);
    BITMAPINFOHEADER header;
    std::memcpy(&header, image, sizeof(header));
    QCOMPARE(header.biWidth, 480);
    QCOMPARE(header.biHeight, 640);
    const QByteArray dib(static_cast<const char*>(image), length);
    CoTaskMemFree(image);
    // Turned a quarter clockwise the white bar (top left) is on the right,
    // at the top; mirrored it is back on the left, and the other end of that
    // row shows the dark end of the grey ramp (the camera's moving band never
    // crosses these points). The black bar (top right) ends at the bottom left.
    QVERIFY2(dibLuma(dib, 40, 40) > 200 && dibLuma(dib, 440, 40) < 60,
             qPrintable(QStringLiteral("still %1: left %2, right %3")
                            .arg(still)
                            .arg(dibLuma(dib, 40, 40))
                            .arg(dibLuma(dib, 440, 40))));
    // The point is near the bottom-left corner of the 480 x 640 still.
    QVERIFY(dibLuma(dib, 96, 608) < 40);
  }
  // The log shows the filter road built from the camera's size to the turned size.
  QVERIFY(m_engine.log().contains(QStringLiteral("filter-road 640x480 to 480x640")));
  const QString key = QStringLiteral("CLSID\\") + com::guidToString(CLSID_NimTransform);
  // The transform filter's class id must be registered with an in-process server path.
  QVERIFY(!com::registryString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", QString()).isEmpty());
}

void TestFramewick::stillTriggerCallsBackOnceOnEngineThread() {
  const intptr_t h = openCamera(1);
  QVERIFY(h);
  // 1024 x 768 fits inside camera 1's larger sizes.
  int w = 1024, hh = 768, a = 0, b = 1;
  QCOMPARE(m_engine.send(h, CmdSetCaptureSize, &w, &hh), 0);
  // With this flag the still uses the camera's largest size, 2592 x 1944, rather than the capture
  // size.
  int flags = OptionStillAtFullSize;
  QCOMPARE(m_engine.send(h, CmdSetOptionFlags, &flags), 0);
  QCOMPARE(m_engine.send(h, CmdSetStillCallback, &stillCallback), 0);
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  QCOMPARE(m_engine.send(h, CmdTriggerStill), 0);
  // A full-size still goes through the filter road built for its size: allow
  // for a loaded machine.
  QTRY_COMPARE_WITH_TIMEOUT(int(g_stillCalls), 1, kPatienceMs);
  // The callback runs on a thread of the engine, not on the test's thread.
  QVERIFY(g_stillThread != QThread::currentThread());
  QCOMPARE(g_stillSize, QSize(2592, 1944));
  // 2592 x 3 is 7776, a multiple of four, so the rows need no padding.
  QCOMPARE(g_stillBytes.size(), 40 + 2592 * 3 * 1944);
  QVERIFY(dibLuma(g_stillBytes, 20, 100) > 200);
  QTRY_VERIFY_WITH_TIMEOUT(!m_owner->messages.isEmpty(), kPatienceMs);
  dispatchMessages(h);
  QCOMPARE(g_eventCodes, QList<int>{EventStillTaken});
  // Waits longer to show that no second callback follows.
  QTest::qWait(300);
  QCOMPARE(int(g_stillCalls), 1);  // once per trigger
}

void TestFramewick::stillTriggerNeedsCallbackAndStream() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  QCOMPARE(m_engine.send(h, CmdTriggerStill), 1);  // no callback
  QCOMPARE(m_engine.send(h, CmdSetStillCallback, &stillCallback), 0);
  // The callback is set, but no preview has been started.
  QCOMPARE(m_engine.send(h, CmdTriggerStill), 1);  // no stream
  void* image = reinterpret_cast<void*>(1);
  int length = 0, zero = 0;
  QCOMPARE(m_engine.send(h, CmdGetStillImage, &image, &length, &zero), 1);
  // The output is cleared when no still can be given.
  QVERIFY(!image);
}

void TestFramewick::deviceLossReportsEventOne() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  int a = 0, b = 1;
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  // Loses engine device 0, the camera opened above.
  QCOMPARE(m_engine.simulateLoss(0), 0);
  QTRY_VERIFY_WITH_TIMEOUT(!m_owner->messages.isEmpty(), kPatienceMs);
  // A message for another object is not this object's event.
  const intptr_t other = m_engine.init(KindCapture);
  // The message belongs to h, so dispatching it through another capture object fails with 1.
  QCOMPARE(m_engine.send(other, CmdDispatchEvent, m_owner->messages.first().lParam, other,
                         &eventCallback),
           1);
  m_engine.uninit(KindCapture, other);
  dispatchMessages(h);
  QCOMPARE(g_eventCodes, QList<int>{EventDeviceLost});
  // A lost device cannot start again.
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 1);
  // Gone from the list until the configuration is set again.
  const intptr_t e = m_engine.init(KindEnumeration);
  int count = 0;
  m_engine.send(e, CmdVideoDeviceCount, &count);
  // Down from two to one.
  QCOMPARE(count, 1);
  m_engine.uninit(KindEnumeration, e);
  // No device has index 7.
  QCOMPARE(m_engine.simulateLoss(7), 1);
}

void TestFramewick::framePluginsAddMoveRemove() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  const char16_t* name = u"FwTestFlip.dll";
  const char16_t* missing = u"NoSuchPlugin.dll";
  const char16_t* none = nullptr;
  // Mirroring on and flipping off for the plug-in.
  const int params[2] = {1, 0};
  int first = 0, remove = -1;
  QCOMPARE(m_engine.send(h, CmdAddFramePlugin, &name, nullptr), 0);
  // Adding a plug-in that is already there succeeds without a second copy.
  QCOMPARE(m_engine.send(h, CmdAddFramePlugin, &name, nullptr), 0);  // already there
  QCOMPARE(m_engine.send(h, CmdAddFramePlugin, &missing, nullptr), 1);
  QCOMPARE(m_engine.send(h, CmdSetFramePluginParam, &name, params), 0);
  QCOMPARE(m_engine.send(h, CmdSetFramePluginParam, &missing, params), 1);
  QCOMPARE(m_engine.send(h, CmdPositionFramePlugin, &name, &first), 0);

  // Mirror only: left dark in the preview.
  int a = 0, b = 1;
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  auto left = [this] { return luma(m_owner->grab(QRect(0, 0, 320, 240)).toImage(), 0.05, 0.2); };
  QTRY_VERIFY_WITH_TIMEOUT(left() < 40, kPatienceMs);

  // A position of -1 removes the plug-in.
  QCOMPARE(m_engine.send(h, CmdPositionFramePlugin, &name, &remove), 0);
  QTRY_VERIFY_WITH_TIMEOUT(left() > 200, kPatienceMs);
  QCOMPARE(m_engine.send(h, CmdPositionFramePlugin, &name, &remove), 1);  // gone
  // A null name and a null name pointer both fail.
  QCOMPARE(m_engine.send(h, CmdAddFramePlugin, &none, nullptr), 1);
  QCOMPARE(m_engine.send(h, CmdAddFramePlugin, nullptr, nullptr), 1);
  // A null position pointer fails.
  QCOMPARE(m_engine.send(h, CmdPositionFramePlugin, &name, nullptr), 1);
}

// The program mirrors through the flip plug-in among the frame plug-ins
// (after the settings) and through the flip interface (at preview start):
// with both, the picture is mirrored once, and stays mirrored when either
// leaves.
void TestFramewick::mirrorsOnceThroughBothRoutes() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  const char16_t* name = u"FwTestFlip.dll";
  const int params[2] = {1, 0};
  int first = 0, remove = -1;
  QCOMPARE(m_engine.send(h, CmdAddFramePlugin, &name, nullptr), 0);
  QCOMPARE(m_engine.send(h, CmdSetFramePluginParam, &name, params), 0);
  QCOMPARE(m_engine.send(h, CmdPositionFramePlugin, &name, &first), 0);
  FlipControl* flip = nullptr;
  QCOMPARE(m_engine.send(h, CmdQueryFilterInterface, &kFlipInterfaceId, &flip), 0);
  QCOMPARE(flip->SetFlip(1, 0), 0);
  int a = 0, b = 1;
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  auto left = [this] { return luma(m_owner->grab(QRect(0, 0, 320, 240)).toImage(), 0.05, 0.2); };
  // Two mirrors would cancel out and show the white bar on the left; staying dark means the
  // picture is mirrored only once.
  QTRY_VERIFY_WITH_TIMEOUT(left() < 40, kPatienceMs);
  // Waits for further frames, so that a short dark spell does not pass by chance.
  QTest::qWait(300);
  QVERIFY(left() < 40);

  QCOMPARE(m_engine.send(h, CmdPositionFramePlugin, &name, &remove), 0);
  QTest::qWait(300);
  // Still dark after the plug-in leaves, because the flip interface keeps mirroring.
  QVERIFY(left() < 40);
  QCOMPARE(flip->SetFlip(0, 0), 0);
  QTRY_VERIFY_WITH_TIMEOUT(left() > 200, kPatienceMs);
}

void TestFramewick::cameraPropertyPowerLine() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  CameraPropertyControl* property = nullptr;
  QCOMPARE(m_engine.send(h, CmdQueryFilterInterface, &kCameraPropertyInterfaceId, &property), 0);
  QVERIFY(property);
  int supported = 0, value = -1;
  QCOMPARE(property->IsSupported(PropertyPowerLineFrequency, &supported), 0);
  QCOMPARE(supported, 1);
  QCOMPARE(property->Set(PropertyPowerLineFrequency, 2), 0);
  QCOMPARE(property->Get(PropertyPowerLineFrequency, &value), 0);
  QCOMPARE(value, 2);
  // A value outside the property's range is refused.
  QCOMPARE(property->Set(PropertyPowerLineFrequency, 7), 1);
  // Property 5 is reported as unsupported rather than as an error.
  QCOMPARE(property->IsSupported(5, &supported), 0);
  QCOMPARE(supported, 0);
  QCOMPARE(property->Get(5, &value), 1);
  QCOMPARE(property->Get(PropertyPowerLineFrequency, nullptr), 1);

  InterfaceId unknown = kFlipInterfaceId;
  // Flipping the lowest bit of data1 gives an id that no interface has.
  unknown.data1 ^= 1;
  void* out = reinterpret_cast<void*>(1);
  QCOMPARE(m_engine.send(h, CmdQueryFilterInterface, &unknown, &out), 1);
  QVERIFY(!out);
}

void TestFramewick::shutterSoundPlaysOrRecords() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  ShutterSoundControl* sound = nullptr;
  QCOMPARE(m_engine.send(h, CmdQueryFilterInterface, &kShutterSoundInterfaceId, &sound), 0);
  QVERIFY(sound);
  // Playing fails while no sound file is set.
  QCOMPARE(sound->Play(), 1);  // no file yet
  QCOMPARE(sound->SetSoundFile(nullptr), 1);

  // A short silent WAV: 8 kHz mono 16-bit, 800 samples.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("TakePhoto.wav"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QByteArray wav("RIFF");
  // Each helper appends the raw bytes of its value in host byte order.
  auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
  // The RIFF size counts the remaining 36 header bytes plus 1600 data bytes.
  u32(36 + 1600);
  wav.append("WAVEfmt ");
  u32(16);
  // Format 1 (PCM), then one channel.
  u16(1);
  u16(1);
  u32(8000);
  // Byte rate is 8000 x 2 = 16000, with a block align of 2 and 16 bits per sample.
  u32(16000);
  u16(2);
  u16(16);
  wav.append("data");
  // 800 samples of two bytes each.
  u32(1600);
  wav.append(QByteArray(1600, 0));
  file.write(wav);
  file.close();

  QCOMPARE(sound->SetSoundFile(reinterpret_cast<const char16_t*>(path.utf16())), 0);
  QCOMPARE(sound->Play(), 0);
  // Playing leaves an entry in the command log.
  QVERIFY(m_engine.log().contains(QStringLiteral("sound-play")));
}

void TestFramewick::unknownCommandsAndClosedHandles() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  QCOMPARE(m_engine.send(h, 9999), 1);
  // Both codes are unknown to a capture object.
  QCOMPARE(m_engine.send(h, 2047), 1);
  int out = 0;
  QCOMPARE(m_engine.send(h, CmdIsRecording, &out), 0);
  QCOMPARE(out, 0);
  m_engine.uninit(KindCapture, h);
  // Removed so that cleanup does not close the handle a second time.
  m_handles.removeAll(h);
  int a = 0, b = 1;
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 1);
  QCOMPARE(m_engine.send(h, CmdInitialize), 1);
  // Handle 0 is rejected like a closed one.
  QCOMPARE(m_engine.send(0, CmdInitialize), 1);
  m_engine.uninit(KindCapture, h);  // twice: nothing happens
  const intptr_t tuner = m_engine.init(KindDigitalTuner);
  QVERIFY(tuner);
  // A digital tuner object can be made, but it refuses CmdInitialize.
  QCOMPARE(m_engine.send(tuner, CmdInitialize), 1);
  m_engine.uninit(KindDigitalTuner, tuner);
  // An unknown kind gives no handle.
  QCOMPARE(m_engine.init(9), intptr_t(0));
}

void TestFramewick::commandsNeedOpenDevice() {
  const intptr_t h = m_engine.init(KindCapture);
  m_handles << h;
  int a = 0, b = 1, w = 640, hh = 480, count = -1;
  // Initialized but never opened.
  QCOMPARE(m_engine.send(h, CmdInitialize), 0);
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), int(StatusNotOpen));
  QCOMPARE(m_engine.send(h, CmdSetCaptureSize, &w, &hh), int(StatusNotOpen));
  QCOMPARE(m_engine.send(h, CmdGetCapabilityCount, &count), int(StatusNotOpen));
  // A failed count request leaves the output untouched.
  QCOMPARE(count, -1);
  VideoDeviceRecord unknown = {};
  // The record is zeroed first, and the copy includes the terminator, so the moniker is
  // terminated.
  std::memcpy(unknown.moniker, u"no such camera", sizeof(u"no such camera"));
  QCOMPARE(m_engine.send(h, CmdOpen, &unknown, nullptr), 1);
  QCOMPARE(m_engine.send(h, CmdOpen, nullptr, nullptr), 1);
}

void TestFramewick::nullPointersGiveStatus_data() {
  QTest::addColumn<int>("code");
  QTest::newRow("video rect") << int(CmdSetVideoRect);
  QTest::newRow("notify message") << int(CmdSetNotifyMessage);
  QTest::newRow("option flags") << int(CmdSetOptionFlags);
  QTest::newRow("get option flags") << int(CmdGetOptionFlags);
  QTest::newRow("still image") << int(CmdGetStillImage);
  QTest::newRow("capture size") << int(CmdSetCaptureSize);
  QTest::newRow("video size") << int(CmdGetVideoSize);
  QTest::newRow("capability count") << int(CmdGetCapabilityCount);
  QTest::newRow("capability") << int(CmdGetCapability);
  QTest::newRow("rotation") << int(CmdSetRotation);
  QTest::newRow("interface") << int(CmdQueryFilterInterface);
  QTest::newRow("dispatch") << int(CmdDispatchEvent);
  QTest::newRow("record file") << int(CmdSetRecordFile);
  QTest::newRow("bitrate") << int(CmdSetVideoBitrate);
}

void TestFramewick::nullPointersGiveStatus() {
  QFETCH(int, code);
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  // Every argument is sent as 0, so each command meets a null pointer and must return 1.
  QCOMPARE(m_engine.send(h, code), 1);
}

void TestFramewick::failingChosenCommand() {
  const intptr_t h = openCamera(0);
  QVERIFY(h);
  // From here CmdStartPreview returns 5 until a failure of 0 is set for it.
  m_engine.failCommand(CmdStartPreview, 5);
  int a = 0, b = 1;
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 5);
  m_engine.failCommand(CmdStartPreview, 0);
  QCOMPARE(m_engine.send(h, CmdStartPreview, &a, &b), 0);
  const QString log = m_engine.log();
  // The log is expected to hold these lines, each ending in the status returned.
  QVERIFY(log.contains(QStringLiteral("2014 5\n")));
  QVERIFY(log.contains(QStringLiteral("2014 0\n")));
  QVERIFY(log.contains(QStringLiteral("2013 0\n")));
  int rotation[3] = {0, 0, 90}, two = 2;
  QCOMPARE(m_engine.send(h, CmdSetRotation, &two, rotation), 0);
  rotation[2] = 45;
  // A turn of 45 degrees is refused, where 90 is accepted.
  QCOMPARE(m_engine.send(h, CmdSetRotation, &two, rotation), 1);
}

// Makes a QApplication, which the owner windows need.
QTEST_MAIN(TestFramewick)
#include "test_framewick.moc"
