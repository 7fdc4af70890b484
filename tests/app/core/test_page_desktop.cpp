// The camera page as the program starts it, on an X display with a window
// manager: its capture bar and camera switch above the full-screen window;
// Esc typed on the display's keyboard stopping a recording in the page and
// leaving full screen; sleep and wake announced by logind while recording;
// the first-run GPS prompt above its mask, answered with the pointer; the
// preview in its frame after a camera switch; Alt+F4 while recording.
#include "PrivateSystemBus.h"
#include "ProgramFolder.h"

#include "CameraPageOnScreen.h"
#include "DesktopTestSupport.h"
#include "CameraPageInstance.h"
#include "DeviceManager.h"
#include "FirstPopup.h"
#include "ScreenMaskDlg.h"
#include "StringIds.h"
#include "OrvCameraMainPage.h"
#include "HelpWebView.h"
#include "OrvCameraPlugin.h"

#include "framewick/FramewickTest.h"
#include "pavisk/IFirstPopup.h"
#include "pavisk/IToolbar.h"
#include "win32/desktop.h"

#include <windows.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The engine's picture inside a window: its visible preview surface.
QWidget* PreviewSurfaceIn(QWidget* owner) {
  for (QWidget* child : owner->findChildren<QWidget*>())
    if (child->inherits("framewick::PreviewSurface") && child->isVisible()) return child;
  return nullptr;
}

QRect PreviewGeometryIn(QWidget* owner) {
  QWidget* surface = PreviewSurfaceIn(owner);
  return surface ? surface->geometry() : QRect();
}

bool IsHidden(const QString& file) {
  return (GetFileAttributesW(reinterpret_cast<const WCHAR*>(file.utf16())) &
          FILE_ATTRIBUTE_HIDDEN) != 0;
}

int StoredSupportGps() {
  int value = -1;
  CDeviceConfigInfoMgr().GetSupportGPS(&value);
  return value;
}

}  // namespace

class TestPageDesktop : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void panelsStandAboveTheFullScreenWindow();
  void escStopsRecordingInThePageAndLeavesFullScreen();
  void sleepAndWakeWhileRecordingFinishTheFile();
  void firstRunPromptStandsAboveItsMaskAndKeepsOff();
  void firstRunChoiceThatCannotBeStoredIsReported();
  void cameraSwitchInTheWindowedViewKeepsThePreviewInItsFrame();
  void altF4WhileRecordingAsksTheQuestion();
  void snapshotOfAPreparedPageLooksAsTheShownPage();

 private:
  void makePage(const QString& mode = QString());
  void leaveFullScreen();
  QString answerGpsPromptWithOff(CFirstPopup* prompt);
  void whenThePromptRuns(std::function<void(CFirstPopup*)> answer);
  bool announceSleepUntilThePageSleeps();
  QWidget* fullScreen() const { return FindWindow("CFullScreenWnd"); }

  std::unique_ptr<ProgramFolder> m_folder;
  COrvCameraMainPage* m_page = nullptr;
  PrivateSystemBus m_systemBus;
  QStringList m_questions;
  int m_answer = 1;
};

void TestPageDesktop::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QVERIFY2(WindowManagerRunning(), "no window manager on the display");
  QVERIFY2(m_systemBus.start(), "no private message bus could be started");
}

void TestPageDesktop::init() {
  m_folder = std::make_unique<ProgramFolder>();
  LoadStringTable(u"Camera.xml", nullptr);
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_INTERNAL);
  QVERIFY(ConfigureEngine(QStringLiteral(R"({"v4l2": false})")));  // the two synthetic cameras
  m_questions.clear();
  m_answer = 1;
  COrvCameraMainPage::SetMessageBoxHandler([this](int, const QString&, const QString& text) {
    m_questions << text;
    return m_answer;
  });
  QFile::remove(CDeviceConfigInfoMgr().FilePath());
  const int firstRunDone = 0;
  CDeviceConfigInfoMgr().SetFirstRun(&firstRunDone);
}

void TestPageDesktop::cleanup() {
  delete m_page;
  m_page = nullptr;
  COrvCameraMainPage::SetMessageBoxHandler(nullptr);
  FreeStringTable();
  m_folder.reset();
}

// Shown, then its deferred initialisation, which ends in full screen.
void TestPageDesktop::makePage(const QString& mode) {
  m_page = NewCameraPage(mode);
  StartInFullScreen(m_page);
}

// Esc leaves the full screen: the windowed view, the page active.
void TestPageDesktop::leaveFullScreen() {
  m_page->OnEscClicked();
  QTRY_VERIFY_WITH_TIMEOUT(!fullScreen()->isVisible(), testsupport::kEventWaitMs);
  m_page->activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(m_page->isActiveWindow(), testsupport::kEventWaitMs);
}

void TestPageDesktop::panelsStandAboveTheFullScreenWindow() {
  makePage();
  QWidget* captureBar = FindWindow("CFunctionBtnCat");
  QWidget* cameraSwitch = FindWindow("CSelectDeviceCat");
  QVERIFY(captureBar && captureBar->isVisible());
  QVERIFY(cameraSwitch && cameraSwitch->isVisible());
  // Each panel is mapped and restacked on its own; the window manager's
  // stacking settles within the wait, and a panel left beneath fails it.
  const auto above = [&](QWidget* panel) {
    const QList<WId> stack = ClientStacking();
    const int fullScreenAt = stack.indexOf(fullScreen()->winId());
    return fullScreenAt >= 0 && stack.indexOf(panel->winId()) > fullScreenAt;
  };
  QTRY_VERIFY2_WITH_TIMEOUT(above(captureBar), "capture bar beneath the full screen",
                            testsupport::kEventWaitMs);
  QTRY_VERIFY2_WITH_TIMEOUT(above(cameraSwitch), "camera switch beneath the full screen",
                            testsupport::kEventWaitMs);
}

void TestPageDesktop::escStopsRecordingInThePageAndLeavesFullScreen() {
  makePage(QStringLiteral("/CaptureVideo"));
  QPushButton* record = m_page->GetToolbarForm()->get_btnRecord();
  m_page->OnEscClicked();
  QTRY_VERIFY_WITH_TIMEOUT(!fullScreen()->isVisible(), testsupport::kEventWaitMs);
  m_page->activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(m_page->isActiveWindow(), testsupport::kEventWaitMs);
  record->setChecked(true);
  QVERIFY(m_page->GetDeviceManager()->IsRecording(m_page->GetCurrentDevice()));
  QVERIFY(TypeKey("Escape"));
  QTRY_VERIFY_WITH_TIMEOUT(!record->isChecked(), testsupport::kEventWaitMs);
  QVERIFY(!m_page->GetDeviceManager()->IsRecording(m_page->GetCurrentDevice()));

  m_page->btnFullScreenClicked();
  QVERIFY(WaitUntilShown(fullScreen()));
  fullScreen()->activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(fullScreen()->isActiveWindow(), testsupport::kEventWaitMs);
  QVERIFY(TypeKey("Escape"));
  QTRY_VERIFY_WITH_TIMEOUT(!fullScreen()->isVisible(), testsupport::kEventWaitMs);
}

// The page's listener learns logind's owner on the bus by itself, at a time
// of its own: going to sleep is announced until the page has closed the
// camera (a repeat is what logind's own repeats would be).
bool TestPageDesktop::announceSleepUntilThePageSleeps() {
  CDeviceManager* devices = m_page->GetDeviceManager();
  QElapsedTimer announcing;
  announcing.start();
  while (announcing.elapsed() < testsupport::kEventWaitMs) {
    if (!m_systemBus.announceSleep(true)) return false;
    if (QTest::qWaitFor([&] { return !devices->IsInputReady(m_page->GetCurrentDevice()); }, 1000))
      return true;
  }
  return false;
}

// Sleep and wake reach every top-level window as a broadcast; the page's
// handler stops the recording, which replaces the recording panel (a
// top-level window) while the broadcast is still under way.
void TestPageDesktop::sleepAndWakeWhileRecordingFinishTheFile() {
  win32::startDesktopEvents();
  makePage(QStringLiteral("/CaptureVideo"));
  leaveFullScreen();
  QPushButton* record = m_page->GetToolbarForm()->get_btnRecord();
  record->setChecked(true);
  const QString file = m_page->GetCurrentRecordFile();
  QVERIFY(m_page->GetDeviceManager()->IsRecording(m_page->GetCurrentDevice()));
  QWidget* panel = FindWindow("CRecordDetailCat");
  QVERIFY(panel && panel->isVisible());
  QVERIFY(WaitUntilShown(panel));
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, testsupport::kEventWaitMs);

  QVERIFY(announceSleepUntilThePageSleeps());
  QTRY_VERIFY_WITH_TIMEOUT(!record->isChecked(), testsupport::kEventWaitMs);
  QVERIFY(!m_page->GetDeviceManager()->IsRecording(m_page->GetCurrentDevice()));
  QVERIFY(QFileInfo(file).size() > 0);
  QVERIFY2(!IsHidden(file), "the recording was not finished");

  QVERIFY(m_systemBus.announceSleep(false));
  QTRY_VERIFY_WITH_TIMEOUT(m_page->GetDeviceManager()->IsInputReady(m_page->GetCurrentDevice()),
                           testsupport::kEventWaitMs);
  QCOMPARE(m_page->IsCaptureReady(), 1);
  // Woken in the windowed view: the picture fills its frame again.
  QWidget* frame = m_page->GetVideoFrame();
  QTRY_COMPARE_WITH_TIMEOUT(PreviewGeometryIn(frame), frame->rect(), testsupport::kEventWaitMs);
}

// The prompt runs modally inside the page's deferred initialisation: the
// answer is given from that modal loop, once the prompt is up.
void TestPageDesktop::whenThePromptRuns(std::function<void(CFirstPopup*)> answer) {
  auto* watch = new QTimer(this);
  watch->setInterval(20);
  connect(watch, &QTimer::timeout, this, [watch, answer] {
    auto* prompt = qobject_cast<CFirstPopup*>(QApplication::activeModalWidget());
    if (!prompt || !prompt->isVisible()) return;
    watch->stop();
    watch->deleteLater();
    answer(prompt);
  });
  watch->start();
}

// Answers the prompt with the display's pointer as a user does: Off, then
// OK. Returns what went wrong, empty when nothing did; the prompt is closed
// in every case.
QString TestPageDesktop::answerGpsPromptWithOff(CFirstPopup* prompt) {
  QWidget* mask = prompt->Mask();
  QString failure;
  const auto stackedAt = [](QWidget* window) { return ClientStacking().indexOf(window->winId()); };
  if (!WaitUntilShown(prompt) || !WaitUntilShown(mask)) {
    failure = QStringLiteral("the prompt or its mask never came up");
  } else if (!QTest::qWaitFor([&] { return stackedAt(prompt) > stackedAt(mask); },
                              testsupport::kEventWaitMs)) {
    failure = QStringLiteral("the mask lies above the prompt");
  } else {
    QPushButton* off = prompt->Form()->get_btnGPSOff();
    QPushButton* ok = prompt->Form()->get_btnClose();
    if (!ClickAt(ServerPositionOf(off, off->rect().center())) ||
        !QTest::qWaitFor([] { return StoredSupportGps() == 0; }, testsupport::kEventWaitMs))
      failure = QStringLiteral("Off was not stored");
    else if (!ClickAt(ServerPositionOf(ok, ok->rect().center())) ||
             !QTest::qWaitFor([prompt] { return !prompt->isVisible(); }, testsupport::kEventWaitMs))
      failure = QStringLiteral("OK did not close the prompt");
  }
  if (prompt->isVisible()) prompt->close();
  return failure;
}

// Fresh starts of a new user: the prompt lies above its mask every time and
// the user's Off is what is stored.
void TestPageDesktop::firstRunPromptStandsAboveItsMaskAndKeepsOff() {
  for (int start = 1; start <= 6; ++start) {
    QFile::remove(CDeviceConfigInfoMgr().FilePath());
    QString failure = QStringLiteral("the prompt never ran");
    whenThePromptRuns([&](CFirstPopup* prompt) { failure = answerGpsPromptWithOff(prompt); });
    makePage();
    QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("start %1: %2").arg(start).arg(failure)));
    int firstRun = -1;
    CDeviceConfigInfoMgr().GetFirstRun(&firstRun);
    QCOMPARE(firstRun, 0);
    QCOMPARE(StoredSupportGps(), 0);
    delete m_page;
    m_page = nullptr;
  }
}

// The device settings file cannot be written (a folder stands in its
// place, which not even root can write over): the choice made on the prompt
// is lost, and the user is told.
void TestPageDesktop::firstRunChoiceThatCannotBeStoredIsReported() {
  struct FolderInPlaceOfTheFile {
    QString path = CDeviceConfigInfoMgr().FilePath();
    FolderInPlaceOfTheFile() {
      QFile::remove(path);
      QDir().mkdir(path);
    }
    ~FolderInPlaceOfTheFile() { QDir().rmdir(path); }
  } unwritable;
  QVERIFY(QFileInfo(unwritable.path).isDir());  // FirstRun reads as its default: set
  whenThePromptRuns([](CFirstPopup* prompt) {
    prompt->Form()->get_btnGPSOff()->click();
    prompt->Form()->get_btnClose()->click();
  });
  makePage();
  QCOMPARE(m_questions, QStringList{GetStringById(kSettingsNotSavedText)});
}

// The windowed view: after each switch the engine's picture fills the video
// frame, placed in the frame's own coordinates.
void TestPageDesktop::cameraSwitchInTheWindowedViewKeepsThePreviewInItsFrame() {
  makePage();
  leaveFullScreen();
  QWidget* frame = m_page->GetVideoFrame();
  QVERIFY2(frame->mapToGlobal(QPoint(0, 0)) != QPoint(0, 0),
           "the frame must not sit at the screen's origin");
  QTRY_COMPARE_WITH_TIMEOUT(PreviewGeometryIn(frame), frame->rect(), testsupport::kEventWaitMs);
  for (bool forward : {true, false, true}) {
    if (forward)
      m_page->btnForwardClicked(true);
    else
      m_page->btnBackwardClicked(true);
    QCOMPARE(m_page->IsCaptureReady(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(PreviewGeometryIn(frame), frame->rect(), testsupport::kEventWaitMs);
  }
}

// The recording panel leaves the keyboard with the page, so the window
// manager's close reaches the page, which asks before it stops a recording.
void TestPageDesktop::altF4WhileRecordingAsksTheQuestion() {
  makePage(QStringLiteral("/CaptureVideo"));
  leaveFullScreen();
  QPushButton* record = m_page->GetToolbarForm()->get_btnRecord();
  record->setChecked(true);
  const QString file = m_page->GetCurrentRecordFile();
  QWidget* panel = FindWindow("CRecordDetailCat");
  QVERIFY(panel && panel->isVisible());
  QVERIFY(WaitUntilShown(panel));

  m_answer = 4;  // No: keep recording
  QVERIFY(TypeKey("alt+F4"));
  QTRY_COMPARE_WITH_TIMEOUT(m_questions.size(), 1, testsupport::kEventWaitMs);
  QCOMPARE(m_questions.first(), GetStringById(kStopRecordingText));
  QVERIFY(m_page->isVisible());
  QVERIFY(panel->isVisible());
  QVERIFY(m_page->GetDeviceManager()->IsRecording(m_page->GetCurrentDevice()));

  m_answer = 3;  // Yes: stop and close
  QVERIFY(TypeKey("alt+F4"));
  QTRY_COMPARE_WITH_TIMEOUT(m_questions.size(), 2, testsupport::kEventWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!m_page->isVisible(), testsupport::kEventWaitMs);
  QVERIFY(!record->isChecked());
  QVERIFY(!IsHidden(file));
}

// A host asks for a picture of a page it has not shown yet: the picture
// is the page as the host will show it at that size (the tool bar at the
// right edge, no strip beside it).
void TestPageDesktop::snapshotOfAPreparedPageLooksAsTheShownPage() {
  const QSize size(640, 400);
  IOrvPlugin* plugin = nullptr;
  QCOMPARE(
      COrvCameraPlugin::CreateInstance(nullptr, IID_IOrvPlugin, reinterpret_cast<void**>(&plugin)),
      S_OK);
  SAFEARRAY* jpeg = nullptr;
  QCOMPARE(plugin->GetPageSnapshot(&jpeg, VARIANT_TRUE, size.width(), size.height(), 0), S_OK);
  QVERIFY(jpeg);
  LONG upper = -1;
  SafeArrayGetUBound(jpeg, 1, &upper);
  void* data = nullptr;
  QCOMPARE(SafeArrayAccessData(jpeg, &data), S_OK);
  const QImage snapshot = QImage::fromData(static_cast<const uchar*>(data), upper + 1, "JPG")
                              .convertToFormat(QImage::Format_RGB32);
  SafeArrayUnaccessData(jpeg);
  SafeArrayDestroy(jpeg);
  QCOMPARE(snapshot.size(), size);

  COrvCameraMainPage* page = GetCameraPage();
  QVERIFY(page && !page->isVisible());
  page->show();
  QVERIFY(WaitUntilShown(page));
  QCOMPARE(page->size(), size);
  const QImage shown = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
  plugin->DestroyPage();
  plugin->Release();

  // Column by column (a JPEG is close, not exact): no band of the picture
  // may differ from the page on the screen.
  for (int x = 0; x < size.width(); x += 8) {
    qint64 difference = 0;
    for (int y = 0; y < size.height(); ++y) {
      const QRgb a = snapshot.pixel(x, y), b = shown.pixel(x, y);
      difference +=
          qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
    }
    const double mean = double(difference) / (3.0 * size.height());
    QVERIFY2(mean < 12.0,
             qPrintable(QStringLiteral("column %1 differs by %2 on average").arg(x).arg(mean)));
  }
}

QTEST_MAIN(TestPageDesktop)
#include "test_page_desktop.moc"
