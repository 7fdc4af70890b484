// The camera page's flows against the capture engine stand-in and its
// synthetic cameras: start-up, photos, recordings, Esc, power and display
// events, closing; and the faults mended in them.
#include "event_wait.h"
#include "FatVolume.h"
#include "ProgramFolder.h"
#include "RecordingHost.h"
#include "SmallVolume.h"
#include "StuckVolume.h"
#include "VideoProbe.h"

#include "CommonFunc.h"
#include "DeviceManager.h"
#include "DeviceSettingDlg.h"
#include "LeftoverRecordings.h"
#include "IOrvPluginHost.h"
#include "MyThread.h"
#include "OrvCameraMainPage.h"
#include "StringIds.h"

#include "framewick/FramewickTest.h"
#include "pavisk/IToolbar.h"
#include "win32/desktop.h"
#include "win32/mutex.h"
#include "win32/wstring.h"

#include <windows.h>
#include <objbase.h>

#include <QElapsedTimer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QtEndian>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Bounded, and generous: a full-size still is encoded and saved on the page
// worker, which takes seconds on a busy machine or in a sanitizer build; the
// page's other waits (a tick, a device that closes) get as much.
constexpr int kSaveWaitMs = 30000;

// A free-space limit in MB whose byte count is a multiple of 2^32: it wraps
// to 0 bytes in 32-bit arithmetic.
const unsigned kWrappingLimit = 4096u * 1047552u;

struct MessageBoxCall {
  int buttons;
  QString title, text;
};

// Where the last fragment (a moof box and the mdat box after it) that lies
// whole in a fragmented MP4 file ends; 0 before the first.
qint64 endOfWholeFragments(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  qint64 at = 0;
  qint64 end = 0;
  bool fragmentOpen = false;
  while (file.seek(at)) {
    const QByteArray header = file.read(16);
    if (header.size() < 8) break;
    qint64 size = qFromBigEndian<quint32>(header.constData());
    if (size == 1 && header.size() == 16) size = qFromBigEndian<qint64>(header.constData() + 8);
    if (size < 8 || at + size > file.size()) break;  // cut, or "up to the end"
    const QByteArray type = header.mid(4, 4);
    if (type == "moof") fragmentOpen = true;
    if (type == "mdat" && fragmentOpen) {
      end = at + size;
      fragmentOpen = false;
    }
    at += size;
  }
  return end;
}

// Copies the first bytes of a file.
bool copyStart(const QString& from, qint64 bytes, const QString& to) {
  QFile source(from);
  QFile target(to);
  return source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly) &&
         target.write(source.read(bytes)) == bytes;
}

// The user's folder settings (user-dirs.dirs), removed when it goes.
struct UserFolderSettings {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QStringLiteral("/user-dirs.dirs");
  ~UserFolderSettings() { QFile::remove(path); }
  // Makes a folder of exactly length characters under the home folder and
  // names it as the user's folder key (XDG_VIDEOS_DIR...); empty on failure.
  QString pointAtFolderOfLength(const char* key, int length) const {
    QString folder = QDir::homePath();
    while (folder.size() < length)
      folder += QLatin1Char('/') + QString(qMin(60, length - folder.size() - 1), QLatin1Char('v'));
    QFile dirs(path);
    if (folder.size() != length || !QDir().mkpath(folder) || !dirs.open(QIODevice::WriteOnly))
      return QString();
    dirs.write(QByteArray(key) + "=\"" + QFile::encodeName(folder) + "\"\n");
    return folder;
  }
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
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();

  void startsInPhotoModeWithOneCamera();
  void videoArgumentHidesTakePhotoAndStartsVideo();
  void noCameraMessageWhenDisplayIsNotInternal();
  void displayChangeBeforeTheDeferredStartLeavesTheCameraToIt();
  void previewAtTheMaximumSizeFromAWiderCamera();
  void photoIsSavedAtOnceWithoutSelfTimer_data();
  void photoIsSavedAtOnceWithoutSelfTimer();
  void triggeredStillIsSavedOnTheWorker();
  void selfTimerCountsDownAndTakesThePhoto();
  void countdownLastSecondCanBeCancelled();
  void querySuspendCancelsCountdownInItsLastSecond();
  void standbyThenResumeEndsThePendingCountdown();
  void photoRefusedBelowSpaceLimitOf4096MegabytesAndMore();
  void photoThatCannotBeSavedIsReported_data();
  void photoThatCannotBeSavedIsReported();
  void recordingHidesFileAndStopShowsIt();
  void leftoversOfACutRecordingAreShownOrRemovedAtStart();
  void recordingStillWrittenElsewhereIsNoLeftover();
  void pagesOwnRecordingIsNoLeftover();
  void recordingLockHoldsWhereFileLocksAreRefused();
  void diskFullDuringRecordingStopsAndTells();
  void lostMicrophoneKeepsRecordingAndTells();
  void recordsIntoAVideosFolderOfA300CharacterPath();
  void photoPathOfWindowsLengthIsRefused_data();
  void photoPathOfWindowsLengthIsRefused();
  void recordingRefusedBelowSpaceLimitOf4096MegabytesAndMore();
  void escStopsRecordingFirst();
  void workerWaitedBeforeReuse();
  void deletingPageWhileRecordingFinishesTheFile();
  void closeWhileRecordingAsksAndNoKeepsRecording();
  void displayTopologyClosesAndReopensTheCamera();
  void slideFromVideoToPhotoSwitchesMode();
  void settingsListSortedByWidthThenHeight();
  void libraryButtonHandsOverToFolderOrSelection();
  void scheduledRecordingStopsByItself();
  void mp4RecordingSplitsAfterItsHours();
  void recordingOnFatSplitsAtTheStopSize_data();
  void recordingOnFatSplitsAtTheStopSize();
  void suspendClosesAndResumeReopensTheCamera();
  void sleepAndWakeOfTheDesktopReachThePage();
  void screenRotationOfTheDesktopReachesThePage();
  void deviceLossStopsRecordingAndClosesTheDevice();
  void firstRunShowsTheGpsPrompt();
  void embeddedPageReportsToItsHost();
  void twoCamerasStartOnTheConfiguredDevice();
  void maximisedPageFillsItsMonitorsWorkArea();

 private:
  COrvCameraMainPage* makePage(const QString& mode = QString());
  void configure(const QString& json);
  IToolbar* bar() { return m_page->GetToolbarForm(); }
  QStringList files(const QString& folder) const {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
  }

  QString startRecordingOnAHeldClock(const std::atomic<DWORD>* offset);
  bool startPrivateSystemBus();
  void sendPrepareForSleep(bool sleeping);

  std::unique_ptr<ProgramFolder> m_folder;
  COrvCameraMainPage* m_page = nullptr;
  std::unique_ptr<FatVolume> m_fatVideos;  // unmounted once the page is gone
  QProcess m_systemBus;                    // a private bus in the system bus's place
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
  COrvCameraMainPage::SetMessageBoxHandler(
      [this](int buttons, const QString& title, const QString& text) {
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
  win32::setTimeSource(nullptr);
  delete m_page;
  m_page = nullptr;
  m_fatVideos.reset();
  COrvCameraMainPage::SetMessageBoxHandler(nullptr);
  FreeStringTable();
  m_folder.reset();
}

// The message bus library reads the bus addresses once, at its first use
// by anyone: the private system bus is set before any page exists.
void TestCameraPage::initTestCase() {
  QVERIFY2(startPrivateSystemBus(), "no private message bus could be started");
}

void TestCameraPage::cleanupTestCase() {
  if (m_systemBus.state() == QProcess::NotRunning) return;
  m_systemBus.terminate();
  m_systemBus.waitForFinished(3000);
}

// A message bus of the test's own, taken as the system bus from here on.
bool TestCameraPage::startPrivateSystemBus() {
  if (m_systemBus.state() == QProcess::Running) return true;
  m_systemBus.start(
      QStringLiteral("dbus-daemon"),
      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
  if (!m_systemBus.waitForReadyRead(testsupport::kEventWaitMs)) return false;
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_systemBus.readLine().trimmed());
  // logind's stand-in owns its name before anyone listens for it.
  QDBusConnection logind =
      QDBusConnection::connectToBus(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("logind"));
  return logind.isConnected() && logind.registerService(QStringLiteral("org.freedesktop.login1"));
}

// logind's signal, sent by a stand-in that owns logind's name on the bus.
void TestCameraPage::sendPrepareForSleep(bool sleeping) {
  QDBusConnection logind(QStringLiteral("logind"));
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("PrepareForSleep"));
  signal << sleeping;
  QVERIFY(logind.send(signal));
}

void TestCameraPage::configure(const QString& json) {
  HMODULE engine = LoadLibraryW(u"Framewick.dll");
  QVERIFY(engine);
  auto configureFn =
      reinterpret_cast<FramewickTestConfigureFn>(GetProcAddress(engine, FRAMEWICK_TEST_CONFIGURE));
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

// Records in video mode with the clock held still, moved by the test
// through offset (ms); the first file.
QString TestCameraPage::startRecordingOnAHeldClock(const std::atomic<DWORD>* offset) {
  const DWORD base = GetTickCount();
  win32::setTimeSource([offset, base] { return base + offset->load(); });
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  return m_page->GetCurrentRecordFile();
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
  m_page =
      new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), QStringLiteral("/CaptureVideo|/x"));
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
  QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, testsupport::kEventWaitMs);
  QCOMPARE(m_boxes[0].buttons, 2);
  QCOMPARE(m_boxes[0].title, GetStringById(kProgramTitleText));
  QCOMPARE(m_boxes[0].text, GetStringById(kNoCameraText));
  QCOMPARE(m_page->IsCaptureReady(), 0);
  QVERIFY(!bar()->get_btnTakeAPhoto()->isEnabled());
}

// A display change that reaches the page between its show and its deferred
// start (a screen turned while the program starts) leaves the camera to the
// start, which opens it once.
void TestCameraPage::displayChangeBeforeTheDeferredStartLeavesTheCameraToIt() {
  m_page = new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), QString());
  m_page->SetEmbedded(0);
  m_page->resize(900, 600);
  m_page->show();
  SendMessageW(win32::hwndOf(m_page), WM_DISPLAYCHANGE, 32, 0);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  SendMessageW(win32::hwndOf(m_page), WM_ORV_DEFERRED_INIT, 0, 0);
  QCOMPARE(m_page->IsCaptureReady(), 1);
  QVERIFY(m_boxes.isEmpty());
  m_page->btnTakeAPhotoClicked();
  QTRY_VERIFY_WITH_TIMEOUT(!m_page->GetLastPhotoFile().isEmpty(), kSaveWaitMs);
}

// The widest size, 1280 x 720, is above the preview maximum of 1024 x 768:
// the camera previews at the maximum, which the engine scales from it.
void TestCameraPage::previewAtTheMaximumSizeFromAWiderCamera() {
  configure(OneCameraConfig("[[640,480],[1280,720]]"));
  makePage();
  QSize size;
  QVERIFY(m_page->GetDeviceManager()->GetCaptureSize(0, &size, 1));
  QCOMPARE(size, QSize(1024, 768));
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
  QTRY_VERIFY_WITH_TIMEOUT(bar()->get_btnTakeAPhoto()->isEnabled(), kSaveWaitMs);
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
  QTRY_COMPARE_WITH_TIMEOUT(files(GetMyPicturesPath()).size(), 1, kSaveWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!m_page->GetLastPhotoFile().isEmpty(), kSaveWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(bar()->get_btnTakeAPhoto()->isEnabled(), kSaveWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!m_page->GetWorker()->isRunning(), kSaveWaitMs);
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
  QTRY_COMPARE_WITH_TIMEOUT(files(GetMyPicturesPath()).size(), 1, kSaveWaitMs);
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

// Standby halts the self-timer but leaves the countdown pending: the
// resume ends it, gives the controls back and takes no photo.
void TestCameraPage::standbyThenResumeEndsThePendingCountdown() {
  CDeviceConfigInfoMgr().SetCaptureDelay(5);
  makePage();
  m_page->btnTakeAPhotoClicked();
  QTest::qWait(1200);
  SendMessageW(win32::hwndOf(m_page), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  QVERIFY(!m_page->GetWorker()->isRunning());
  QVERIFY(!bar()->get_btnTakeAPhoto()->isEnabled());
  SendMessageW(win32::hwndOf(m_page), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  QVERIFY(!m_page->IsCountdownActive());
  for (QPushButton* button :
       {bar()->get_btnTakeAPhoto(), bar()->get_btnSetting(), bar()->get_btnVideo()})
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
  QTest::qWait(1200);
  QVERIFY(files(GetMyPicturesPath()).isEmpty());
}

// A limit of 4096 MB or more wraps to a tiny number of bytes in 32 bits.
void TestCameraPage::photoRefusedBelowSpaceLimitOf4096MegabytesAndMore() {
  m_folder->setConf(QStringLiteral("Record/LimitPhotoFreeSpace"), kWrappingLimit);
  makePage();
  m_page->btnTakeAPhotoClicked();
  QCOMPARE(m_boxes.size(), 1);
  QCOMPARE(m_boxes[0].text, GetStringById(kLowDiskSpaceText).arg(kWrappingLimit));
  QVERIFY(files(GetMyPicturesPath()).isEmpty());
  QVERIFY(bar()->get_btnTakeAPhoto()->isEnabled());
}

void TestCameraPage::photoThatCannotBeSavedIsReported_data() {
  QTest::addColumn<QString>("sizes");
  QTest::newRow("frame of the stream") << QStringLiteral("[[640,480]]");
  QTest::newRow("triggered still") << QStringLiteral("[[1920,1080]]");
}

// A bitmap photo on a volume with 64 KB free: the save fails, the user is
// told (the disk is not below the limit of 0 MB) and the controls return
// without the snapshot animation.
void TestCameraPage::photoThatCannotBeSavedIsReported() {
  QFETCH(QString, sizes);
  configure(OneCameraConfig(sizes.toLatin1().constData()));
  SmallVolume volume(GetMyPicturesPath(), 64);
  if (!volume.ok()) QSKIP("no right to mount a small volume");
  m_folder->setConf(QStringLiteral("Record/LimitPhotoFreeSpace"), 0);
  CDeviceConfigInfoMgr().SetSnapshotType(1u);
  makePage();
  m_page->btnTakeAPhotoClicked();
  QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, kSaveWaitMs);
  QCOMPARE(m_boxes[0].buttons, 2);
  QCOMPARE(m_boxes[0].title, GetStringById(kProgramTitleText));
  QCOMPARE(m_boxes[0].text, GetStringById(kPhotoNotSavedText));
  QVERIFY(!GetStringById(kPhotoNotSavedText).isEmpty());
  QTRY_VERIFY_WITH_TIMEOUT(bar()->get_btnTakeAPhoto()->isEnabled(), kSaveWaitMs);
  QVERIFY(m_page->GetLastPhotoFile().isEmpty());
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
  QVERIFY(
      !(GetFileAttributesW(reinterpret_cast<const WCHAR*>(file.utf16())) & FILE_ATTRIBUTE_HIDDEN));
  QVERIFY(bar()->get_btnSetting()->isEnabled());
  QVERIFY(!m_page->GetWorker()->isRunning());
}

// A run cut off while recording leaves its file hidden. The next start
// removes only a file of the page's naming that reads without error and
// holds nothing (killed before its first fragment reached the disk); every
// other leftover is shown, whether it plays here or not; hidden files the
// page did not name are left alone.
void TestCameraPage::leftoversOfACutRecordingAreShownOrRemovedAtStart() {
  const QDir videos(GetMyVideosPath());
  const QString playable = videos.filePath(QStringLiteral("2026_01_02_03_04_05_678.mp4"));
  const QString cut = videos.filePath(QStringLiteral("2026_01_02_03_04_09_123.mp4"));
  const QString unknownCodec = videos.filePath(QStringLiteral("2026_01_02_03_04_10_000.avi"));
  const QString soundOnly = videos.filePath(QStringLiteral("2026_01_02_03_04_11_000.mp4"));
  const QString unreadable = videos.filePath(QStringLiteral("2026_01_02_03_04_12_000.wmv"));
  const QString headerOnly = videos.filePath(QStringLiteral("2026_01_02_03_04_13_000.mp4"));
  const QString usersOwn = videos.filePath(QStringLiteral("holiday.mp4"));
  const QString scratch = videos.filePath(QStringLiteral("scratch"));
  QVERIFY(QDir().mkpath(scratch));
  auto run = [](const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(testsupport::kToolWaitMs) && ffmpeg.exitCode() == 0;
  };
  const QStringList picture = {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30", "-t", "2"};
  QVERIFY(run(picture + QStringList{"-c:v", "mpeg4", playable}));
  QVERIFY(run({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", soundOnly}));
  QVERIFY(run(picture + QStringList{"-c:v", "mpeg4", "-vtag", "XVID", unknownCodec}));
  const QString fragmented = scratch + QStringLiteral("/fragmented.mp4");
  QVERIFY(run(picture +
              QStringList{"-c:v", "mpeg4", "-movflags", "frag_keyframe+empty_moov", fragmented}));
  auto readAll = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  auto write = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  };
  // A codec this FFmpeg does not know: the file reads, nothing decodes.
  QByteArray avi = readAll(unknownCodec);
  QVERIFY(avi.contains("XVID"));
  QVERIFY(write(unknownCodec, avi.replace("XVID", "ZQZQ")));
  // Cut before its index, as an index-at-the-end file is by a crash.
  const QByteArray whole = readAll(playable);
  QVERIFY(write(cut, whole.left(whole.size() / 2)));
  QVERIFY(write(usersOwn, whole.left(whole.size() / 2)));
  QVERIFY(write(unreadable, QByteArray(4096, '\x5a')));
  // The header of a fragmented recording, before its first fragment.
  const QByteArray fragments = readAll(fragmented);
  const int firstFragment = fragments.indexOf("moof") - 4;
  QVERIFY(firstFragment > 0);
  QVERIFY(write(headerOnly, fragments.left(firstFragment)));
  const QStringList leftovers = {playable,   cut,        unknownCodec, soundOnly,
                                 unreadable, headerOnly, usersOwn};
  for (const QString& path : leftovers)
    QVERIFY(SetFileAttributesW(win32::wptr(path), FILE_ATTRIBUTE_HIDDEN));

  makePage(QStringLiteral("/CaptureVideo"));
  m_page->WaitForLeftoverRecordings();
  for (const QString& path : {playable, cut, unknownCodec, soundOnly, unreadable}) {
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QVERIFY2(!(GetFileAttributesW(win32::wptr(path)) & FILE_ATTRIBUTE_HIDDEN), qPrintable(path));
  }
  QVERIFY(!QFile::exists(headerOnly));
  QVERIFY(QFile::exists(usersOwn));
  QVERIFY(GetFileAttributesW(win32::wptr(usersOwn)) & FILE_ATTRIBUTE_HIDDEN);
  QDir(scratch).removeRecursively();
}

// Whether a process or thread other than the one holding the recording's
// lock could take it now: its writer has let it go.
bool IsLockFree(const QString& recording) {
  HANDLE lock = CreateMutexW(nullptr, FALSE, win32::wptr(CLeftoverRecordings::LockName(recording)));
  if (!lock) return false;
  const bool free = WaitForSingleObject(lock, 0) == WAIT_OBJECT_0;
  if (free) ReleaseMutex(lock);
  CloseHandle(lock);
  return free;
}

// Whether the file itself carries a lock (flock) of another descriptor.
bool IsFileLocked(const QString& path) {
  const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return locked;
}

// A recording that another process still writes (an ending program that
// finishes it on a volume slow to take the writes) has only its fragmented
// header on the disk, and reads as holding nothing. Its writer holds a lock
// on it: a start's sweep neither removes nor shows it, and removes it only
// once its writer died without finishing it. The sweep once removed it.
void TestCameraPage::recordingStillWrittenElsewhereIsNoLeftover() {
  const QDir videos(GetMyVideosPath());
  const QString writtenElsewhere = videos.filePath(QStringLiteral("2026_01_02_03_04_13_000.mp4"));
  const QTemporaryDir scratch;
  const QString fragmented = scratch.filePath(QStringLiteral("fragmented.mp4"));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=30", "-t", "2",
                "-c:v", "mpeg4", "-movflags", "frag_keyframe+empty_moov", fragmented});
  QVERIFY(ffmpeg.waitForFinished(testsupport::kToolWaitMs) && ffmpeg.exitCode() == 0);
  QFile whole(fragmented);
  QVERIFY(whole.open(QIODevice::ReadOnly));
  const QByteArray fragments = whole.readAll();
  const int firstFragment = fragments.indexOf("moof") - 4;
  QVERIFY(firstFragment > 0);
  {
    QFile header(writtenElsewhere);
    QVERIFY(header.open(QIODevice::WriteOnly));
    QCOMPARE(header.write(fragments.left(firstFragment)), qint64(firstFragment));
  }
  QVERIFY(SetFileAttributesW(win32::wptr(writtenElsewhere), FILE_ATTRIBUTE_HIDDEN));
  // The writer: a process that holds the recording's lock until it is
  // ended, as a named mutex is owned.
  const QString lockFile =
      win32::mutexFilePath(CLeftoverRecordings::LockName(writtenElsewhere)) + ".owner";
  QProcess writer;
  writer.start(QStringLiteral("sh"),
               {"-c", "exec 9>>\"$0\" && flock -x 9 && exec sleep 600", lockFile});
  QVERIFY(writer.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(!IsLockFree(writtenElsewhere), testsupport::kEventWaitMs);

  makePage(QStringLiteral("/CaptureVideo"));
  m_page->WaitForLeftoverRecordings();
  const bool kept = QFile::exists(writtenElsewhere);
  const bool stillHidden =
      GetFileAttributesW(win32::wptr(writtenElsewhere)) & FILE_ATTRIBUTE_HIDDEN;
  writer.kill();
  writer.waitForFinished(5000);
  QVERIFY2(kept, "the sweep removed a recording another process still writes");
  QVERIFY2(stillHidden, "the sweep showed a recording another process still writes");

  // The writer died without finishing its file: a leftover now.
  CLeftoverRecordings afterTheWriter(GetMyVideosPath());
  afterTheWriter.Wait();
  QVERIFY2(!QFile::exists(writtenElsewhere), "a leftover whose writer died was kept");
}

// The page locks its recording from before the file is hidden until it is
// shown again, and a sweep meanwhile (another start's) leaves it alone. A
// sweep once showed the recording in the middle of its writing.
void TestCameraPage::pagesOwnRecordingIsNoLeftover() {
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  QVERIFY(m_page->GetDeviceManager()->IsRecording(0));
  const QString recording = m_page->GetCurrentRecordFile();
  QVERIFY(GetFileAttributesW(win32::wptr(recording)) & FILE_ATTRIBUTE_HIDDEN);
  QVERIFY2(!IsLockFree(recording), "the page does not lock the recording it writes");
  // The file itself is never locked: some file systems make such a lock
  // mandatory and refuse the engine's writes through its own descriptor.
  QVERIFY2(!IsFileLocked(recording), "the page locks the recording file itself");
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recording).size() > 0, testsupport::kEventWaitMs);
  CLeftoverRecordings duringTheRecording(GetMyVideosPath());
  duringTheRecording.Wait();
  QVERIFY2(GetFileAttributesW(win32::wptr(recording)) & FILE_ATTRIBUTE_HIDDEN,
           "a sweep showed the recording the page writes");
  bar()->get_btnRecord()->setChecked(false);
  QVERIFY(!(GetFileAttributesW(win32::wptr(recording)) & FILE_ATTRIBUTE_HIDDEN));
  QVERIFY2(IsLockFree(recording), "the page holds the finished recording's lock");
}

// A Videos folder whose file system refuses flock (as NFS does on a file
// open for reading): the lock of a recording is taken all the same, where
// every sweep tries it, and a sweep meanwhile neither reads nor shows the
// recording. The lock was once a flock on the recording itself: refused,
// the sweep read the file still being written and showed it.
void TestCameraPage::recordingLockHoldsWhereFileLocksAreRefused() {
  const QTemporaryDir scratch;
  const QString folder = scratch.filePath(QStringLiteral("videos"));
  const QString name = QStringLiteral("2026_01_02_03_04_14_000.mp4");
  StuckVolume volume(folder, {name}, std::chrono::milliseconds(testsupport::kEventWaitMs),
                     StuckVolume::Interrupts::End, StuckVolume::Locks::Refused);
  if (!volume.ok()) QSKIP(qPrintable(volume.whyNot()));
  const QString recording = QDir(folder).filePath(name);
  QVERIFY(GetFileAttributesW(win32::wptr(recording)) & FILE_ATTRIBUTE_HIDDEN);
  HANDLE lock = CLeftoverRecordings::HoldWhileWritten(recording);
  QVERIFY2(lock, "the recording is not locked");
  QVERIFY(!IsLockFree(recording));
  CLeftoverRecordings duringTheRecording(folder);
  QTRY_VERIFY_WITH_TIMEOUT(duringTheRecording.IsDone() || volume.heldReads() > 0,
                           testsupport::kEventWaitMs);
  const int reads = volume.heldReads();
  volume.endHeld();
  duringTheRecording.Wait();
  CLeftoverRecordings::EndWritten(&lock);
  QVERIFY(IsLockFree(recording));
  QCOMPARE(reads, 0);
  QVERIFY2(GetFileAttributesW(win32::wptr(recording)) & FILE_ATTRIBUTE_HIDDEN,
           "a sweep showed the recording being written");
}

// The disk fills while recording, once at least one whole fragment of
// pictures has reached the file: the engine ends the recording and keeps
// what reached the disk, and those pictures play; the page shows the file,
// makes it the last video, tells the user with the low-space text and
// returns the controls to their idle state.
void TestCameraPage::diskFullDuringRecordingStopsAndTells() {
  SmallVolume volume(GetMyVideosPath(), 4096);
  if (!volume.ok()) QSKIP("no right to mount a small volume");
  m_folder->setConf(QStringLiteral("Record/LimitFreeSpace"), 1);
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  QVERIFY(m_page->GetDeviceManager()->IsRecording(0));
  const QString file = m_page->GetCurrentRecordFile();
  // A fragment every second or two; a sanitizer build on a busy machine
  // may take far longer.
  QTRY_VERIFY2_WITH_TIMEOUT(endOfWholeFragments(file) > 0,
                            "no whole fragment reached the file in a minute", 60000);
  const QTemporaryDir scratch;
  const QString firstFragments = scratch.filePath(QStringLiteral("first.mp4"));
  QVERIFY(copyStart(file, endOfWholeFragments(file), firstFragments));
  const int kept = videoprobe::decodedPictures(firstFragments);
  QVERIFY2(kept > 0, qPrintable(QString::number(kept)));
  volume.fill();
  // The engine finds out at its next write or at the latest when the file
  // is closed; the page stops by itself at the next tick after the former,
  // or here.
  bar()->get_btnRecord()->setChecked(false);
  QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, testsupport::kEventWaitMs);
  QCOMPARE(m_boxes[0].text, GetStringById(kLowDiskSpaceText).arg(1));
  QVERIFY(bar()->get_btnSetting()->isEnabled());
  QVERIFY(bar()->get_btnPhoto()->isEnabled());
  QVERIFY(!m_page->GetWorker()->isRunning());
  QVERIFY(QFile::exists(file));
  QVERIFY(!(GetFileAttributesW(win32::wptr(file)) & FILE_ATTRIBUTE_HIDDEN));
  QCOMPARE(m_page->GetLastVideoFile(), file);
  const int pictures = videoprobe::decodedPictures(file);
  QVERIFY2(pictures >= kept, qPrintable(QStringLiteral("%1 of %2").arg(pictures).arg(kept)));
}

// The microphone goes away while recording: the engine ends the recording
// and keeps the file; the page shows it, makes it the last video and tells
// that the recording stopped (not that it was lost).
void TestCameraPage::lostMicrophoneKeepsRecordingAndTells() {
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  QVERIFY(m_page->GetDeviceManager()->IsRecording(0));
  const QString file = m_page->GetCurrentRecordFile();
  QTRY_VERIFY2_WITH_TIMEOUT(endOfWholeFragments(file) > 0,
                            "no whole fragment reached the file in a minute", 60000);
  HMODULE engine = LoadLibraryW(u"Framewick.dll");
  auto loseMicrophone = reinterpret_cast<FramewickTestSimulateAudioLossFn>(
      GetProcAddress(engine, FRAMEWICK_TEST_SIMULATE_AUDIO_LOSS));
  QVERIFY(loseMicrophone);
  QCOMPARE(loseMicrophone(0), 0);
  FreeLibrary(engine);
  QTRY_VERIFY_WITH_TIMEOUT(!bar()->get_btnRecord()->isChecked(), kSaveWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, testsupport::kEventWaitMs);
  QCOMPARE(m_boxes[0].text, GetStringById(kRecordingStoppedText));
  QVERIFY(QFile::exists(file));
  QVERIFY(!(GetFileAttributesW(win32::wptr(file)) & FILE_ATTRIBUTE_HIDDEN));
  QCOMPARE(m_page->GetLastVideoFile(), file);
  QVERIFY(videoprobe::decodedPictures(file) > 0);
}

// A Videos folder whose path is longer than a fixed path buffer: the free
// space is asked of the file system for the folder itself and the
// recording runs there.
void TestCameraPage::recordsIntoAVideosFolderOfA300CharacterPath() {
  const UserFolderSettings settings;
  const QString folder = settings.pointAtFolderOfLength("XDG_VIDEOS_DIR", 300);
  QVERIFY(!folder.isEmpty());
  QCOMPARE(GetMyVideosPath(), folder);
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  const QString file = m_page->GetCurrentRecordFile();
  const bool recording = m_page->GetDeviceManager()->IsRecording(0);
  QTest::qWait(600);
  bar()->get_btnRecord()->setChecked(false);
  QVERIFY(m_boxes.isEmpty());
  QVERIFY(recording);
  QVERIFY(file.startsWith(folder + QLatin1Char('/')));
  QVERIFY(QFileInfo(file).size() > 0);
  QCOMPARE(m_page->GetLastVideoFile(), file);
}

void TestCameraPage::photoPathOfWindowsLengthIsRefused_data() {
  QTest::addColumn<int>("folderLength");
  QTest::addColumn<bool>("saved");
  QTest::newRow("Pictures folder of 230 characters") << 230 << true;
  QTest::newRow("Pictures folder of 231 characters") << 231 << true;
  QTest::newRow("Pictures folder of 232 characters") << 232 << false;
}

// A photo's path (the folder, a slash and a name of 27 characters) stays
// below Windows' limit of 260 characters: one that reaches it is not saved,
// and the user is told.
void TestCameraPage::photoPathOfWindowsLengthIsRefused() {
  QFETCH(int, folderLength);
  QFETCH(bool, saved);
  const UserFolderSettings settings;
  const QString folder = settings.pointAtFolderOfLength("XDG_PICTURES_DIR", folderLength);
  QVERIFY(!folder.isEmpty());
  QCOMPARE(GetMyPicturesPath(), folder);
  makePage();
  m_page->btnTakeAPhotoClicked();
  if (saved) {
    QTRY_COMPARE_WITH_TIMEOUT(files(folder).size(), 1, kSaveWaitMs);
  } else {
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, kSaveWaitMs);
    QCOMPARE(m_boxes[0].text, GetStringById(kPhotoNotSavedText));
  }
  QTRY_VERIFY_WITH_TIMEOUT(bar()->get_btnTakeAPhoto()->isEnabled(), kSaveWaitMs);
  QCOMPARE(files(folder).size(), saved ? 1 : 0);
  QCOMPARE(m_boxes.size(), saved ? 0 : 1);
}

void TestCameraPage::recordingRefusedBelowSpaceLimitOf4096MegabytesAndMore() {
  m_folder->setConf(QStringLiteral("Record/LimitFreeSpace"), kWrappingLimit);
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  QCOMPARE(m_boxes.size(), 1);
  QCOMPARE(m_boxes[0].text, GetStringById(kLowDiskSpaceText).arg(kWrappingLimit));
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
  QVERIFY(
      !(GetFileAttributesW(reinterpret_cast<const WCHAR*>(file.utf16())) & FILE_ATTRIBUTE_HIDDEN));
}

void TestCameraPage::closeWhileRecordingAsksAndNoKeepsRecording() {
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  m_boxAnswer = 4;
  QVERIFY(!m_page->CloseWindow());
  QCOMPARE(m_boxes.size(), 1);
  QCOMPARE(m_boxes[0].buttons, 1);
  QCOMPARE(m_boxes[0].text, GetStringById(kStopRecordingText));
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
  QTRY_COMPARE_WITH_TIMEOUT(m_page->IsCaptureReady(), 0, testsupport::kEventWaitMs);
  QVERIFY(!bar()->get_btnRecord()->isChecked());
  QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, testsupport::kEventWaitMs);
  QCOMPARE(m_boxes[0].text, GetStringById(kNoCameraText));
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_EXTEND);
  QTest::qWait(100);
  QCOMPARE(m_boxes.size(), 1);
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_INTERNAL);
  QTRY_COMPARE_WITH_TIMEOUT(m_page->IsCaptureReady(), 1, testsupport::kEventWaitMs);
  QVERIFY(bar()->get_btnVideo()->isChecked());
  QVERIFY(bar()->get_btnRecord()->isEnabled());
}

void TestCameraPage::slideFromVideoToPhotoSwitchesMode() {
  makePage(QStringLiteral("/CaptureVideo"));
  QPushButton* video = bar()->get_btnVideo();
  QPushButton* photo = bar()->get_btnPhoto();
  QVERIFY(video->isChecked());
  // Released outside both buttons: nothing changes.
  QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(-500, -500),
                      video->mapToGlobal(QPoint(-500, -500)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(video, &outside);
  QVERIFY(video->isChecked());
  const QPoint overPhoto = photo->mapToGlobal(photo->rect().center());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(video->mapFromGlobal(overPhoto)),
                      QPointF(overPhoto), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(video, &release);
  QVERIFY(photo->isChecked());
  QVERIFY(!bar()->get_btnTakeAPhoto()->isHidden());
}

void TestCameraPage::settingsListSortedByWidthThenHeight() {
  configure(OneCameraConfig("[[640,480],[320,240],[640,360]]"));
  makePage();
  const QList<ResolutionEntry> list = m_page->BuildResolutionList();
  QCOMPARE(list.size(), 3);
  QCOMPARE(QSize(list[0].width, list[0].height), QSize(320, 240));
  QCOMPARE(QSize(list[1].width, list[1].height), QSize(640, 360));
  QCOMPARE(QSize(list[2].width, list[2].height), QSize(640, 480));
  QCOMPARE(list[0].capabilityIndex, 1);
  QCOMPARE(list[2].capabilityIndex, 0);
}

// No viewer program beside the program: the folder opens, or the last
// photo is selected once there is one.
void TestCameraPage::libraryButtonHandsOverToFolderOrSelection() {
  makePage();
  win32::clearShellExecuteLog();
  m_page->btnGotoLibraryClicked();
  QCOMPARE(win32::shellExecuteLog().size(), 1);
  QCOMPARE(win32::shellExecuteLog()[0].operation, QStringLiteral("open"));
  QCOMPARE(win32::shellExecuteLog()[0].file, GetMyPicturesPath());
  QCOMPARE(win32::shellExecuteLog()[0].showCommand, SW_SHOW);
  m_page->btnTakeAPhotoClicked();
  QTRY_VERIFY_WITH_TIMEOUT(bar()->get_btnTakeAPhoto()->isEnabled(), kSaveWaitMs);
  win32::clearShellExecuteLog();
  m_page->btnGotoLibraryClicked();
  QCOMPARE(win32::shellExecuteLog().size(), 1);
  QCOMPARE(win32::shellExecuteLog()[0].file, QStringLiteral("explorer.exe"));
  QString selected = m_page->GetLastPhotoFile();
  selected.replace(QLatin1Char('/'), QLatin1Char('\\'));
  QCOMPARE(win32::shellExecuteLog()[0].parameters,
           QStringLiteral(" /select,\"") + selected + QLatin1Char('"'));
  QCOMPARE(win32::shellExecuteLog()[0].showCommand, SW_SHOWNORMAL);
}

void TestCameraPage::scheduledRecordingStopsByItself() {
  CDeviceConfigInfoMgr().SetScheduleRecordTime(1);
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  QVERIFY(m_page->GetDeviceManager()->IsRecording(0));
  QTRY_VERIFY_WITH_TIMEOUT(!bar()->get_btnRecord()->isChecked(), kSaveWaitMs);
  QVERIFY(!m_page->GetDeviceManager()->IsRecording(0));
}

// "Record/MP4FileTime" 1: at the first tick past 3600 s whose seconds end
// in 9 the recording goes on in a new file.
void TestCameraPage::mp4RecordingSplitsAfterItsHours() {
  m_folder->setConf(QStringLiteral("Record/MP4FileTime"), 1);
  std::atomic<DWORD> offset{0};
  const QString first = startRecordingOnAHeldClock(&offset);
  QTest::qWait(20);
  offset = 3599000;
  m_page->ShowRecordTime();
  QCOMPARE(m_page->GetCurrentRecordFile(), first);
  offset = 3609000;
  m_page->ShowRecordTime();
  win32::setTimeSource(nullptr);
  QVERIFY(m_page->GetDeviceManager()->IsRecording(0));
  QCOMPARE(m_page->GetLastVideoFile(), first);
  QVERIFY(m_page->GetCurrentRecordFile() != first);
  QVERIFY(bar()->get_btnRecord()->isChecked());
  bar()->get_btnRecord()->setChecked(false);
}

void TestCameraPage::recordingOnFatSplitsAtTheStopSize_data() {
  QTest::addColumn<bool>("onFat");
  QTest::addColumn<int>("stopSizeMegabytes");
  QTest::addColumn<bool>("splits");
  QTest::newRow("FAT volume, file at the stop size") << true << 0 << true;
  QTest::newRow("FAT volume, file below the stop size") << true << 1 << false;
  QTest::newRow("the test's own volume") << false << 0 << false;
}

// "Record/FATStopSize": on a FAT volume the first tick whose seconds end in
// 9 once the file has reached the stop size (in MB) goes on in a new file;
// on other file systems the file is kept. The volume is a real FAT file
// system made by mkfs.vfat, which the page finds out for itself.
// A file without frames is not kept, so each file gets one before it ends:
// the engine hands every frame to the recording as it becomes its newest,
// so a newest frame other than the one held once the file has begun is a
// frame of that file (the synthetic camera numbers its pictures).
void TestCameraPage::recordingOnFatSplitsAtTheStopSize() {
  QFETCH(bool, onFat);
  QFETCH(int, stopSizeMegabytes);
  QFETCH(bool, splits);
  const auto newestFrame = [this] {
    void* dib = nullptr;
    if (!m_page->GetDeviceManager()->GetStillImage(0, &dib) || !dib) return QByteArray();
    const auto* header = static_cast<const BITMAPINFOHEADER*>(dib);
    const qint64 rows =
        qint64((header->biWidth * header->biBitCount + 31) / 32 * 4) * qAbs(header->biHeight);
    const QByteArray bytes(static_cast<const char*>(dib), int(header->biSize + rows));
    CoTaskMemFree(dib);
    return bytes;
  };
  const auto aFrameRecorded = [&] {
    const QByteArray held = newestFrame();
    // A guard against a stalled camera only: frames come 30 a second.
    QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty() && newestFrame() != held, 60000);
  };
  if (onFat) {
    m_fatVideos = std::make_unique<FatVolume>(GetMyVideosPath(), 32);
    if (!m_fatVideos->ok()) QSKIP(qPrintable(m_fatVideos->whyNot()));
  }
  m_folder->setConf(QStringLiteral("Record/FATStopSize"), stopSizeMegabytes);
  m_folder->setConf(QStringLiteral("Record/LimitFreeSpace"), 1);  // the image is small
  std::atomic<DWORD> offset{0};
  const QString first = startRecordingOnAHeldClock(&offset);
  aFrameRecorded();
  if (QTest::currentTestFailed()) return;
  offset = 8000;
  m_page->ShowRecordTime();
  QCOMPARE(m_page->GetCurrentRecordFile(), first);  // only seconds ending in 9 look
  offset = 9000;
  m_page->ShowRecordTime();
  QVERIFY(m_page->GetDeviceManager()->IsRecording(0));
  QCOMPARE(m_page->GetCurrentRecordFile() != first, splits);
  aFrameRecorded();
  if (QTest::currentTestFailed()) return;
  bar()->get_btnRecord()->setChecked(false);
  QCOMPARE(m_page->GetLastVideoFile() != first, splits);
  QVERIFY(QFile::exists(first));
  QVERIFY(m_boxes.isEmpty());
}

void TestCameraPage::suspendClosesAndResumeReopensTheCamera() {
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  SendMessageW(win32::hwndOf(m_page), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  QVERIFY(!bar()->get_btnRecord()->isChecked());
  QVERIFY(!m_page->GetDeviceManager()->IsInputReady(0));
  SendMessageW(win32::hwndOf(m_page), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  QTRY_VERIFY_WITH_TIMEOUT(m_page->GetDeviceManager()->IsInputReady(0), testsupport::kEventWaitMs);
  QCOMPARE(m_page->IsCaptureReady(), 1);
  // Other power events leave the camera alone.
  SendMessageW(win32::hwndOf(m_page), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
  SendMessageW(win32::hwndOf(m_page), WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
  QVERIFY(m_page->GetDeviceManager()->IsInputReady(0));
}

// Going to sleep and waking up, as logind announces them on the system bus.
void TestCameraPage::sleepAndWakeOfTheDesktopReachThePage() {
  win32::startDesktopEvents();
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  // The page's listener learns logind's owner at a time of its own: going
  // to sleep is announced until the camera is closed, as logind repeats it.
  QElapsedTimer announcing;
  announcing.start();
  do {
    sendPrepareForSleep(true);
  } while (
      !QTest::qWaitFor([this] { return !m_page->GetDeviceManager()->IsInputReady(0); }, 1000) &&
      announcing.elapsed() < testsupport::kEventWaitMs);
  QVERIFY(!m_page->GetDeviceManager()->IsInputReady(0));
  QVERIFY(!bar()->get_btnRecord()->isChecked());
  sendPrepareForSleep(false);
  QTRY_VERIFY_WITH_TIMEOUT(m_page->GetDeviceManager()->IsInputReady(0), kSaveWaitMs);
  QCOMPARE(m_page->IsCaptureReady(), 1);
}

// A rotation of the primary screen becomes the display orientation, and
// the page turns the camera's picture with it.
void TestCameraPage::screenRotationOfTheDesktopReachesThePage() {
  win32::startDesktopEvents();
  makePage();
  HMODULE engine = LoadLibraryW(u"Framewick.dll");
  auto clearLog =
      reinterpret_cast<FramewickTestClearLogFn>(GetProcAddress(engine, FRAMEWICK_TEST_CLEAR_LOG));
  auto commandLog = reinterpret_cast<FramewickTestCommandLogFn>(
      GetProcAddress(engine, FRAMEWICK_TEST_COMMAND_LOG));
  QVERIFY(clearLog && commandLog);
  clearLog();
  QScreen* screen = QGuiApplication::primaryScreen();
  emit screen->orientationChanged(Qt::InvertedLandscapeOrientation);
  QTRY_COMPARE_WITH_TIMEOUT(GetDisplayOrientation(), 180, testsupport::kEventWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(QString::fromLatin1([commandLog] {
                             QByteArray log(1 << 16, 0);
                             commandLog(log.data(), log.size());
                             return log;
                           }())
                               .contains(QLatin1String("2097 ")),
                           testsupport::kEventWaitMs);
  emit screen->orientationChanged(screen->nativeOrientation());
  QTRY_COMPARE_WITH_TIMEOUT(GetDisplayOrientation(), 0, testsupport::kEventWaitMs);
  FreeLibrary(engine);
}

void TestCameraPage::deviceLossStopsRecordingAndClosesTheDevice() {
  makePage(QStringLiteral("/CaptureVideo"));
  bar()->get_btnRecord()->setChecked(true);
  const QString file = m_page->GetCurrentRecordFile();
  HMODULE engine = LoadLibraryW(u"Framewick.dll");
  auto lose = reinterpret_cast<FramewickTestSimulateLossFn>(
      GetProcAddress(engine, FRAMEWICK_TEST_SIMULATE_LOSS));
  QVERIFY(lose);
  QCOMPARE(lose(0), 0);
  FreeLibrary(engine);
  QTRY_VERIFY_WITH_TIMEOUT(!bar()->get_btnRecord()->isChecked(), kSaveWaitMs);
  QVERIFY(!m_page->GetDeviceManager()->IsRecording(0));
  QVERIFY(
      !(GetFileAttributesW(reinterpret_cast<const WCHAR*>(file.utf16())) & FILE_ATTRIBUTE_HIDDEN));
}

void TestCameraPage::firstRunShowsTheGpsPrompt() {
  const int firstRun = 1;
  CDeviceConfigInfoMgr().SetFirstRun(&firstRun);
  QString shown;
  QTimer::singleShot(300, [&shown] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = QString::fromLatin1(modal->metaObject()->className());
      modal->close();
    }
  });
  makePage();
  QCOMPARE(shown, QStringLiteral("CFirstPopup"));
}

void TestCameraPage::embeddedPageReportsToItsHost() {
  QVERIFY(SUCCEEDED(CoInitialize(nullptr)));
  {
    RegisteredHost registered;
    QVERIFY(registered.registered());
    RecordingHost& host = registered.host;
    host.flags = 3;

    m_page =
        new COrvCameraMainPage(42, nullptr, Qt::SubWindow | Qt::FramelessWindowHint, QString());
    m_page->show();
    SendMessageW(win32::hwndOf(m_page), WM_ORV_DEFERRED_INIT, 0, 0);
    QCOMPARE(m_page->IsCaptureReady(), 1);
    QVERIFY(m_page->GetPluginHost());
    const QStringList expected = {QStringLiteral("SetBusy(-1)"),
                                  QStringLiteral("AttachPlugin(42,7)"),
                                  QStringLiteral("SetBusy(0)"), QStringLiteral("GetHostFlags"),
                                  QStringLiteral("SetHostFlags(11)")};
    QCOMPARE(host.calls.mid(0, expected.size()), expected);

    // The library button switches the host to its viewer; no program starts.
    host.calls.clear();
    win32::clearShellExecuteLog();
    m_page->btnGotoLibraryClicked();
    QCOMPARE(host.calls,
             QStringList{QStringLiteral(
                 "SwitchToPlugin({43D8A468-F100-4082-A13E-20D417246D89},/ViewPhotoRoll)")});
    QVERIFY(win32::shellExecuteLog().isEmpty());

    host.calls.clear();
    m_page->hide();
    QVERIFY(host.calls.contains(QStringLiteral("DetachPlugin(42,7)")));
    delete m_page;
    m_page = nullptr;
    QCOMPARE(host.refs, ULONG(1));
  }
  CoUninitialize();
}

void TestCameraPage::twoCamerasStartOnTheConfiguredDevice() {
  configure(QStringLiteral(R"({"v4l2": false})"));  // the two synthetic cameras
  makePage();
  QCOMPARE(m_page->GetDeviceManager()->GetDeviceCount(), 2);
  QCOMPARE(m_page->GetCurrentDevice(), 1);
  QCOMPARE(m_page->IsCaptureReady(), 1);
  m_page->btnForwardClicked(true);
  int id = 5;
  CDeviceConfigInfoMgr().GetDeviceID(&id);
  QCOMPARE(id, 0);
  QCOMPARE(m_page->IsCaptureReady(), 1);
  QVERIFY(bar()->get_btnSetting()->isEnabled());
}

// The work area of a monitor whose task bar sits at its top: the maximised
// page keeps its borders outside the work area.
void TestCameraPage::maximisedPageFillsItsMonitorsWorkArea() {
  win32::setMonitorsOverride({{QRect(0, 0, 1366, 768), QRect(0, 40, 1366, 728), true}});
  m_page = new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), QString());
  m_page->setGeometry(100, 100, 600, 400);
  MINMAXINFO info = {};
  info.ptMaxPosition = POINT{-8, -8};
  SendMessageW(win32::hwndOf(m_page), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  win32::setMonitorsOverride({});
  QCOMPARE(info.ptMaxSize.x, 1366 + 16);
  QCOMPARE(info.ptMaxSize.y, 728 + 16);
  QCOMPARE(info.ptMaxTrackSize.x, info.ptMaxSize.x);
  QCOMPARE(info.ptMaxTrackSize.y, info.ptMaxSize.y);
  QCOMPARE(info.ptMaxPosition.x, -8);
  QCOMPARE(info.ptMaxPosition.y, -8 + 40);
}

QTEST_MAIN(TestCameraPage)
#include "test_camera_page.moc"
