// The device layer against the capture engine stand-in and its synthetic
// cameras: open into a widget, stills by both roads saved with EXIF, and
// recordings into every record type.
#include "CommonFunc.h"
#include "DeviceManager.h"
#include "ExifInformation.h"
#include "exif/ImageExif.h"
#include "event_wait.h"

#include <KelCore.h>
#include <objbase.h>

#include <QImage>
#include <QMutex>
#include <QSemaphore>
#include <QWidget>
#include <QtTest>

#include <exiv2/exiv2.hpp>

namespace {

// The still-image callback copies the image, as the page's callback does.
QMutex g_stillLock;
// Written by copyStill and read by the test, each under g_stillLock.
QByteArray g_still;
// Released once per still, so the test can wait for an arrival with a timeout.
QSemaphore g_stillArrived;

// Copies the image before returning, so the test keeps the bytes whatever becomes of the caller's
// buffer afterwards.
int copyStill(void* image, int length) {
  QMutexLocker locker(&g_stillLock);
  g_still = QByteArray(static_cast<const char*>(image), length);
  g_stillArrived.release();
  return 0;
}

// Reads the EXIF orientation tag with Exiv2.
long orientationOf(const QString& path) {
  auto image = Exiv2::ImageFactory::open(path.toStdString());
  image->readMetadata();
  return image->exifData()["Exif.Image.Orientation"].toLong();
}

}  // namespace

class TestDeviceEngine : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void inwardCameraOpensAndPreviews();
  void stillFromTheStream();
  void stillByTrigger();
  void recordIntoEveryType_data();
  void recordIntoEveryType();

 private:
  int inwardIndex();
  void checkPhoto(const QString& path, const QSize& size);
  CDeviceManager* m_manager = nullptr;
  QWidget* m_owner = nullptr;
};

// COM and the Kel core are started once for all tests and stopped in the reverse order.
void TestDeviceEngine::initTestCase() {
  CoInitialize(nullptr);
  Kel0InitCore();
}

void TestDeviceEngine::cleanupTestCase() {
  Kel0UninitCore();
  CoUninitialize();
}

// The owner widget is shown so that its window can host the preview. Enumeration has to find at
// least two devices, including the inward camera.
void TestDeviceEngine::init() {
  m_owner = new QWidget;
  m_owner->resize(640, 480);
  m_owner->show();
  m_manager = new CDeviceManager;
  QCOMPARE(m_manager->EnumerateDevices(0), 1);
  QVERIFY(m_manager->GetDeviceCount() >= 2);
}

// Every device is closed before the manager is deleted. The per-user settings file is removed so a
// preview quality set by one test does not carry into the next.
void TestDeviceEngine::cleanup() {
  for (int i = 0; i < m_manager->GetDeviceCount(); ++i) m_manager->CloseDevice(i);
  delete m_manager;
  delete m_owner;
  QFile::remove(CDeviceConfigInfoMgr().FilePath());
}

// Returns the first inward camera, or -1 if there is none.
int TestDeviceEngine::inwardIndex() {
  for (int i = 0; i < m_manager->GetDeviceCount(); ++i)
    if (m_manager->IsInwardCamera(i)) return i;
  return -1;
}

// A saved photo must exist, have the expected size, carry "Zelo" as the EXIF Make and an
// orientation of 1.
void TestDeviceEngine::checkPhoto(const QString& path, const QSize& size) {
  QVERIFY2(QFile::exists(path), qPrintable(path));
  QCOMPARE(QImage(path).size(), size);
  _EXIF_INFORMATION exif;
  ClearExifInfo(&exif);
  GetImageExif(win32::wptr(path), &exif);
  QCOMPARE(win32::toQString(exif.Make), QStringLiteral("Zelo"));
  QCOMPARE(orientationOf(path), 1L);
}

void TestDeviceEngine::inwardCameraOpensAndPreviews() {
  const int index = inwardIndex();
  QVERIFY(index >= 0);
  QCOMPARE(m_manager->OpenDevice(win32::hwndOf(m_owner), index), S_OK);
  QCOMPARE(m_manager->StartPhotoPreview(index), 1);
  QCOMPARE(m_manager->GetCapabilityCount(index), 3);
  QSize size;
  QTRY_VERIFY_WITH_TIMEOUT(m_manager->GetCaptureSize(index, &size, 1) == 1 && size.width() > 0,
                           testsupport::kEventWaitMs);
}

// With preview quality 1, TriggerStillCapture returns 0 and the frame comes from the stream.
// SaveSnapshot with no image is retried until a frame can be saved. The same frame is then also
// saved as BMP.
void TestDeviceEngine::stillFromTheStream() {
  const int index = inwardIndex();
  CDeviceConfigInfoMgr().SetPreviewQuality(1, 1);  // 640x480 fits the preview
  QCOMPARE(m_manager->OpenDevice(win32::hwndOf(m_owner), index), S_OK);
  QCOMPARE(m_manager->StartPhotoPreview(index), 1);
  QCOMPARE(m_manager->TriggerStillCapture(index), 0);  // the caller saves the frame
  const QString pictures = GetMyPicturesPath();
  const QString jpeg = pictures + "/stream.jpg";
  QTRY_COMPARE_WITH_TIMEOUT(m_manager->SaveSnapshot(index, nullptr, win32::wptr(jpeg)), 1,
                            testsupport::kEventWaitMs);
  checkPhoto(jpeg, QSize(640, 480));
  const QString bmp = pictures + "/stream.bmp";
  QCOMPARE(m_manager->SaveSnapshot(index, nullptr, win32::wptr(bmp)), 1);
  QCOMPARE(QImage(bmp).size(), QSize(640, 480));
}

// With preview quality 2 the still comes through the callback, which is set before the preview
// starts. The test waits on the semaphore, copies the bytes under the lock and saves that copy,
// which must be 1280x720.
void TestDeviceEngine::stillByTrigger() {
  const int index = inwardIndex();
  CDeviceConfigInfoMgr().SetPreviewQuality(1, 2);  // 1280x720 is larger than the preview
  QCOMPARE(m_manager->OpenDevice(win32::hwndOf(m_owner), index), S_OK);
  QCOMPARE(m_manager->SetStillImageCallback(index, &copyStill), 1);
  QCOMPARE(m_manager->StartPhotoPreview(index), 1);
  QTest::qWait(200);
  QCOMPARE(m_manager->TriggerStillCapture(index), 1);
  QVERIFY2(g_stillArrived.tryAcquire(1, testsupport::kEventWaitMs), "no still arrived");
  QByteArray still;
  {
    QMutexLocker locker(&g_stillLock);
    still = g_still;
  }
  const QString path = GetMyPicturesPath() + "/trigger.jpg";
  QCOMPARE(m_manager->SaveSnapshot(index, still.data(), win32::wptr(path)), 1);
  checkPhoto(path, QSize(1280, 720));
}

void TestDeviceEngine::recordIntoEveryType_data() {
  QTest::addColumn<QString>("extension");
  for (const char* extension : {".avi", ".mpg", ".mp4", ".wmv"})
    QTest::newRow(extension) << extension;
}

// Each extension is recorded for two seconds, and the file must then be larger than 1000 bytes.
void TestDeviceEngine::recordIntoEveryType() {
  QFETCH(QString, extension);
  const int index = inwardIndex();
  QCOMPARE(m_manager->OpenDevice(win32::hwndOf(m_owner), index), S_OK);
  QCOMPARE(m_manager->StartVideoPreview(index), 1);
  const QString path = GetMyVideosPath() + "/clip" + extension;
  QCOMPARE(m_manager->StartRecord(index, win32::wptr(path)), 1);
  QCOMPARE(m_manager->IsRecording(index), 1);
  QTest::qWait(2000);
  QCOMPARE(m_manager->StopRecord(index), 1);
  QCOMPARE(m_manager->IsRecording(index), 0);
  QVERIFY(QFileInfo(path).size() > 1000);
}

QTEST_MAIN(TestDeviceEngine)
#include "test_device_engine.moc"
