// The camera page's flows against the capture engine stand-in and its
// synthetic cameras: start-up, photos, recordings, Esc, power and display
// events, closing; and the faults mended in them.
#include "ProgramFolder.h"

#include "CommonFunc.h"
#include "DeviceManager.h"
#include "MyThread.h"
#include "OrvCameraMainPage.h"

#include "framewick/FramewickTest.h"
#include "pavisk/IToolbar.h"

#include <windows.h>

#include <QDir>
#include <QGraphicsView>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// A free-space limit in MB whose byte count is a multiple of 2^32: it wraps
// to 0 bytes in 32-bit arithmetic.
const unsigned kWrappingLimit = 4096u * 1047552u;

struct MessageBoxCall {
  int buttons;
  QString title, text;
};

QString OneCameraConfig(const char* sizes = "[[640,480]]") {
  return QStringLiteral(R"({"v4l2": false, "audioDevices": 1, "cameras": [
      {"name": "Zelo HD Camera", "moniker": "@device:pnp:outward", "sizes": %1}]})")
      .arg(QLatin1String(sizes));
}

}  // namespace

class TestCameraPage : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startsInPhotoModeWithOneCamera();
  void videoArgumentHidesTakePhotoAndStartsVideo();
  void noCameraMessageWhenDisplayIsNotInternal();
  void photoIsSavedAtOnceWithoutSelfTimer_data();
  void photoIsSavedAtOnceWithoutSelfTimer();
  void triggeredStillIsSavedOnTheWorker();
  void selfTimerCountsDownAndTakesThePhoto();
  void countdownLastSecondCanBeCancelled();
  void querySuspendCancelsCountdownInItsLastSecond();
  void photoRefusedBelowSpaceLimitOf4096MegabytesAndMore();
  void recordingHidesFileAndStopShowsIt();
  void recordingRefusedBelowSpaceLimitOf4096MegabytesAndMore();
  void escStopsRecordingFirst();
  void workerWaitedBeforeReuse();
  void deletingPageWhileRecordingFinishesTheFile();
  void closeWhileRecordingAsksAndNoKeepsRecording();
  void displayTopologyClosesAndReopensTheCamera();
  void slideFromVideoToPhotoSwitchesMode();

 private:
  COrvCameraMainPage* makePage(const QString& mode = QString());
  void configure(const QString& json);
  IToolbar* bar() { return m_page->GetToolbarForm(); }
  QStringList files(const QString& folder) const {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
  }

  std::unique_ptr<ProgramFolder> m_folder;
  COrvCameraMainPage* m_page = nullptr;
  QVector<MessageBoxCall> m_boxes;
  int m_boxAnswer = 1;
};

void TestCameraPage::init() {
  m_folder = std::make_unique<ProgramFolder>();
  LoadStringTable(u"Camera.xml", nullptr);
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_INTERNAL);
  configure(OneCameraConfig());
  m_boxes.clear();
  m_boxAnswer = 1;
  COrvCameraMainPage::SetMessageBoxHandler([this](int buttons, const QString& title, const QString& text) {
    m_boxes.append({buttons, title, text});
    return m_boxAnswer;
  });
  QFile::remove(CDeviceConfigInfoMgr().FilePath());
  // The first-run GPS prompt is modal; only its own test lets it show.
  const int firstRunDone = 0;
  CDeviceConfigInfoMgr().SetFirstRun(&firstRunDone);
  for (const QString& folder : {GetMyPicturesPath(), GetMyVideosPath()})
    for (const QString& f : files(folder)) QFile::remove(folder + QLatin1Char('/') + f);
}

void TestCameraPage::cleanup() {
  delete m_page;
  m_page = nullptr;
  COrvCameraMainPage::SetMessageBoxHandler(nullptr);
  FreeStringTable();
  m_folder.reset();
}

void TestCameraPage::configure(const QString& json) {
  HMODULE engine = LoadLibraryW(u"Framewick.dll");
  QVERIFY(engine);
  auto configureFn = reinterpret_cast<FramewickTestConfigureFn>(GetProcAddress(engine, FRAMEWICK_TEST_CONFIGURE));
  QVERIFY(configureFn);
  QCOMPARE(configureFn(json.toUtf8().constData()), 0);
  FreeLibrary(engine);
}

COrvCameraMainPage* TestCameraPage::makePage(const QString& mode) {
  m_page = new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), mode);
  m_page->SetModeString(mode);
  m_page->SetEmbedded(0);
  m_page->resize(900, 600);
  m_page->show();
  SendMessageW(win32::hwndOf(m_page), WM_ORV_DEFERRED_INIT, 0, 0);
  return m_page;
}

void TestCameraPage::startsInPhotoModeWithOneCamera() {
  makePage();
  QCOMPARE(m_page->IsCaptureReady(), 1);
  QVERIFY(bar()->get_btnPhoto()->isChecked());
  QVERIFY(!bar()->get_btnTakeAPhoto()->isHidden());
  QVERIFY(bar()->get_btnRecord()->isHidden());
  QVERIFY(bar()->get_btnTakeAPhoto()->isEnabled());
  int id = 5;
  CDeviceConfigInfoMgr().GetDeviceID(&id);
  QCOMPARE(id, 0);
  QCOMPARE(m_page->GetModeString(), QStringLiteral("/CapturePhoto"));
  QVERIFY(m_boxes.isEmpty());
}

void TestCameraPage::videoArgumentHidesTakePhotoAndStartsVideo() {
  m_page = new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), QStringLiteral("/CaptureVideo|/x"));
  QVERIFY(bar()->get_btnTakeAPhoto()->isHidden());
  m_page->SetModeString(QStringLiteral("/CaptureVideo|/x"));
  m_page->show();
  SendMessageW(win32::hwndOf(m_page), WM_ORV_DEFERRED_INIT, 0, 0);
  QCOMPARE(m_page->IsCaptureReady(), 1);
  QVERIFY(bar()->get_btnVideo()->isChecked());
  QVERIFY(!bar()->get_btnRecord()->isHidden());
}

void TestCameraPage::noCameraMessageWhenDisplayIsNotInternal() {
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_CLONE);
  makePage();
  QTRY_COMPARE(m_boxes.size(), 1);
  QCOMPARE(m_boxes[0].buttons, 2);
  QCOMPARE(m_boxes[0].title, GetStringById(20));
  QCOMPARE(m_boxes[0].text, GetStringById(89));
  QCOMPARE(m_page->IsCaptureReady(), 0);
  QVERIFY(!bar()->get_btnTakeAPhoto()->isEnabled());
}

void TestCameraPage::photoIsSavedAtOnceWithoutSelfTimer_data() {
  QTest::addColumn<int>("snapshotType");
  QTest::addColumn<QString>("extension");
  QTest::newRow("jpeg") << 0 << QStringLiteral(".jpg");
  QTest::newRow("bitmap") << 1 << QStringLiteral(".bmp");
  QTest::newRow("other value") << 7 << QStringLiteral(".jpg");
}

void TestCameraPage::photoIsSavedAtOnceWithoutSelfTimer() {
  QFETCH(int, snapshotType);
  QFETCH(QString, extension);
  CDeviceConfigInfoMgr().SetSnapshotType(static_cast<unsigned>(snapshotType));
  makePage();
  m_page->btnTakeAPhotoClicked();
  const QStringList saved = files(GetMyPicturesPath());
  QCOMPARE(saved.size(), 1);
  QVERIFY(saved[0].endsWith(extension));
  QCOMPARE(m_page->GetLastPhotoFile(), GetMyPicturesPath() + QLatin1Char('/') + saved[0]);
  QVERIFY(!QImage(m_page->GetLastPhotoFile()).isNull());
  // The controls stay disabled until the flow ends a second later.
  QVERIFY(!bar()->get_btnTakeAPhoto()->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(bar()->get_btnTakeAPhoto()->isEnabled(), 3000);
}

void TestCameraPage::triggeredStillIsSavedOnTheWorker() {
  // A capture size above the preview limit (1024 x 768) takes the engine's
  // still trigger; the image arrives on an engine thread.
  configure(OneCameraConfig("[[1920,1080]]"));
  makePage();
  QSize size;
  QVERIFY(m_page->GetDeviceManager()->GetCaptureSize(0, &size, 0));
  QCOMPARE(size, QSize(1920, 1080));
  m_page->btnTakeAPhotoClicked();
  QTRY_COMPARE_WITH_TIMEOUT(files(GetMyPicturesPath()).size(), 1, 5000);
  QTRY_VERIFY_WITH_TIMEOUT(!m_page->GetLastPhotoFile().isEmpty(), 5000);
  QTRY_VERIFY_WITH_TIMEOUT(bar()->get_btnTakeAPhoto()->isEnabled(), 5000);
  QTRY_VERIFY_WITH_TIMEOUT(!m_page->GetWorker()->isRunning(), 5000);
  QCOMPARE(QImage(m_page->GetLastPhotoFile()).size(), QSize(1920, 1080));
}

void TestCameraPage::selfTimerCountsDownAndTakesThePhoto() {
  CDeviceConfigInfoMgr().SetCaptureDelay(2);
  makePage();
  m_page->btnTakeAPhotoClicked();
  QVERIFY(m_page->IsCountdownActive());
  QCOMPARE(m_page->GetSecondsLeft(), 1u);
  QVERIFY(files(GetMyPicturesPath()).isEmpty());
  QVERIFY(m_page->GetWorker()->isRunning());
  QTRY_COMPARE_WITH_TIMEOUT(files(GetMyPicturesPath()).size(), 1, 5000);
  QVERIFY(!m_page->IsCountdownActive());
}

// The last second of the countdown (no seconds left, timer still running)
// is cancelled by Esc: no photo, controls back.
void TestCameraPage::countdownLastSecondCanBeCancelled() {
  CDeviceConfigInfoMgr().SetCaptureDelay(1);
  makePage();
  m_page->btnTakeAPhotoClicked();
  QCOMPARE(m_page->GetSecondsLeft(), 0u);
  QVERIFY(m_page->IsCountdownActive());
  m_page->OnEscClicked();
  QVERIFY(!m_page->IsCountdownActive());
  QVERIFY(bar()->get_btnTakeAPhoto()->isEnabled());
  QVERIFY(!m_page->GetWorker()->isRunning());
  QTest::qWait(1500);
  QVERIFY(files(GetMyPicturesPath()).isEmpty());
}

void TestCameraPage::querySuspendCancelsCountdownInItsLastSecond() {
  CDeviceConfigInfoMgr().SetCaptureDelay(1);
  makePage();
  m_page->btnTakeAPhotoClicked();
  SendMessageW(win32::hwndOf(m_page), WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0);
  QVERIFY(!m_page->IsCountdownActive());
  QTest::qWait(1500);
  QVERIFY(files(GetMyPicturesPath()).isEmpty());
}

// A limit of 4096 MB or more wraps to a tiny number of bytes in 32 bits.
void TestCameraPage::photoRefusedBelowSpaceLimitOf4096MegabytesAndMore() {
  m_folder->setConf(QStringLiteral("Record/LimitPhotoFreeSpace"), kWrappingLimit);  
  makePage();
  m_page->btnTakeAPhotoClicked();
  QCOMPARE(m_boxes.size(), 1);
  QCOMPARE(m_boxes[0].text, GetStringById(15).arg(kWrappingLimit));
  QVERIFY(files(GetMyPicturesPath()).isEmpty());
  QVERIFY(bar()->get_btnTakeAPhoto()->isEnabled());
}

void TestCameraPage::recordingHidesFileAndStopShowsIt() {
  makePage(QStringLiteral("/CaptureVideo"));
  QPushButton* record = bar()->get_btnRecord();
  record->setChecked(true);
  QVERIFY(m_page->GetDeviceManager()->IsRecording(0));
  const QString file = m_page->GetCurrentRecordFile();
  QVERIFY(file.startsWith(GetMyVideosPath() + QLatin1Char('/')));
  QVERIFY(file.endsWith(QLatin1String(".mp4")));
  QVERIFY(GetFileAttributesW(reinterpret_cast<const WCHAR*>(file.utf16())) & FILE_ATTRIBUTE_HIDDEN);
  QVERIFY(!bar()->get_btnSetting()->isEnabled());
  QVERIFY(m_page->GetWorker()->isRunning());
  QTest::qWait(600);
  record->setChecked(false);
  QVERIFY(!m_page->GetDeviceManager()->IsRecording(0));
  QCOMPARE(m_page->GetLastVideoFile(), file);
  QVERIFY(QFile::exists(file));
  QVERIFY(!(GetFileAttributesW(reinterpret_cast<const WCHAR*>(file.utf16())) & FILE_ATTRIBUTE_HIDDEN));
  QVERIFY(bar()->get_btnSetting()->isEnabled());
  QVERIFY(!m_page->GetWorker()->isRunning());
}

void TestCameraPage::recordingRefusedBelowSpaceLimitOf4096MegabytesAndMore() {
  m_folder->setConf(QStringLiteral("Record/LimitFreeSpace"), kWrappingLimit);
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  QCOMPARE(m_boxes.size(), 1);
  QCOMPARE(m_boxes[0].text, GetStringById(15).arg(kWrappingLimit));
  QVERIFY(!bar()->get_btnRecord()->isChecked());
  QVERIFY(!m_page->GetDeviceManager()->IsRecording(0));
}

void TestCameraPage::escStopsRecordingFirst() {
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  QVERIFY(m_page->GetDeviceManager()->IsRecording(0));
  m_page->OnEscClicked();
  QVERIFY(!bar()->get_btnRecord()->isChecked());
  QVERIFY(!m_page->GetDeviceManager()->IsRecording(0));
}

// Stopping and at once starting again (a file split) restarts the record
// clock: the worker is waited for before it is started anew.
void TestCameraPage::workerWaitedBeforeReuse() {
  makePage(QStringLiteral("/CaptureVideo"));
  QPushButton* record = bar()->get_btnRecord();
  record->setChecked(true);
  QTest::qWait(50);
  record->setChecked(false);
  record->setChecked(true);
  QVERIFY(m_page->GetDeviceManager()->IsRecording(0));
  QVERIFY(m_page->GetWorker()->isRunning());
  QVERIFY(m_page->GetWorker()->IsPeriodic());
  record->setChecked(false);
}

void TestCameraPage::deletingPageWhileRecordingFinishesTheFile() {
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  const QString file = m_page->GetCurrentRecordFile();
  QTest::qWait(600);
  delete m_page;
  m_page = nullptr;
  QVERIFY(QFile::exists(file));
  QVERIFY(QFileInfo(file).size() > 0);
  QVERIFY(!(GetFileAttributesW(reinterpret_cast<const WCHAR*>(file.utf16())) & FILE_ATTRIBUTE_HIDDEN));
}

void TestCameraPage::closeWhileRecordingAsksAndNoKeepsRecording() {
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  m_boxAnswer = 4;
  QVERIFY(!m_page->CloseWindow());
  QCOMPARE(m_boxes.size(), 1);
  QCOMPARE(m_boxes[0].buttons, 1);
  QCOMPARE(m_boxes[0].text, GetStringById(90));
  QVERIFY(m_page->GetDeviceManager()->IsRecording(0));
  m_boxAnswer = 3;
  QVERIFY(m_page->CloseWindow());
  QVERIFY(!m_page->isVisible());
  QVERIFY(!m_page->GetDeviceManager()->IsRecording(0));
  QVERIFY(!bar()->get_btnRecord()->isChecked());
}

void TestCameraPage::displayTopologyClosesAndReopensTheCamera() {
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_CLONE);
  QTRY_COMPARE(m_page->IsCaptureReady(), 0);
  QVERIFY(!bar()->get_btnRecord()->isChecked());
  QTRY_COMPARE(m_boxes.size(), 1);
  QCOMPARE(m_boxes[0].text, GetStringById(89));
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_EXTEND);
  QTest::qWait(100);
  QCOMPARE(m_boxes.size(), 1);
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_INTERNAL);
  QTRY_COMPARE(m_page->IsCaptureReady(), 1);
  QVERIFY(bar()->get_btnVideo()->isChecked());
  QVERIFY(bar()->get_btnRecord()->isEnabled());
}

void TestCameraPage::slideFromVideoToPhotoSwitchesMode() {
  makePage(QStringLiteral("/CaptureVideo"));
  QPushButton* video = bar()->get_btnVideo();
  QPushButton* photo = bar()->get_btnPhoto();
  QVERIFY(video->isChecked());
  // Released outside both buttons: nothing changes.
  QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(-500, -500), video->mapToGlobal(QPoint(-500, -500)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(video, &outside);
  QVERIFY(video->isChecked());
  const QPoint overPhoto = photo->mapToGlobal(photo->rect().center());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(video->mapFromGlobal(overPhoto)), QPointF(overPhoto),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(video, &release);
  QVERIFY(photo->isChecked());
  QVERIFY(!bar()->get_btnTakeAPhoto()->isHidden());
}

QTEST_MAIN(TestCameraPage)
#include "test_camera_page.moc"
