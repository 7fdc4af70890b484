// The camera page as the program starts it, on an X display with a window
// manager: its capture bar and camera switch above the full-screen window,
// and Esc typed on the display's keyboard stopping a recording in the page
// and leaving full screen.
#include "ProgramFolder.h"

#include "DesktopTestSupport.h"
#include "DeviceManager.h"
#include "OrvCameraMainPage.h"

#include "framewick/FramewickTest.h"
#include "pavisk/IToolbar.h"

#include <windows.h>

#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

QWidget* FindWindow(const char* className) {
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->inherits(className) && widget->isWindow()) return widget;
  return nullptr;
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

 private:
  void makePage(const QString& mode = QString());
  QWidget* fullScreen() const { return FindWindow("CFullScreenWnd"); }

  std::unique_ptr<ProgramFolder> m_folder;
  COrvCameraMainPage* m_page = nullptr;
};

void TestPageDesktop::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestPageDesktop::init() {
  m_folder = std::make_unique<ProgramFolder>();
  LoadStringTable(u"Camera.xml", nullptr);
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_INTERNAL);
  QVERIFY(ConfigureEngine(QStringLiteral(R"({"v4l2": false})")));  // the two synthetic cameras
  COrvCameraMainPage::SetMessageBoxHandler([](int, const QString&, const QString&) { return 1; });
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
  m_page = new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), mode);
  m_page->SetModeString(mode);
  m_page->SetEmbedded(0);
  m_page->resize(900, 600);
  m_page->show();
  QVERIFY(WaitUntilShown(m_page));
  SendMessageW(win32::hwndOf(m_page), WM_ORV_DEFERRED_INIT, 0, 0);
  QCOMPARE(m_page->IsCaptureReady(), 1);
  QVERIFY(fullScreen());
  QVERIFY(WaitUntilShown(fullScreen()));
}

void TestPageDesktop::panelsStandAboveTheFullScreenWindow() {
  makePage();
  QWidget* captureBar = FindWindow("CFunctionBtnCat");
  QWidget* cameraSwitch = FindWindow("CSelectDeviceCat");
  QVERIFY(captureBar && captureBar->isVisible());
  QVERIFY(cameraSwitch && cameraSwitch->isVisible());
  QTRY_VERIFY(ClientStacking().contains(captureBar->winId()));
  const QList<WId> stack = ClientStacking();
  const int fullScreenAt = stack.indexOf(fullScreen()->winId());
  QVERIFY(fullScreenAt >= 0);
  QVERIFY2(stack.indexOf(captureBar->winId()) > fullScreenAt, "capture bar beneath the full screen");
  QVERIFY2(stack.indexOf(cameraSwitch->winId()) > fullScreenAt, "camera switch beneath the full screen");
}

void TestPageDesktop::escStopsRecordingInThePageAndLeavesFullScreen() {
  makePage(QStringLiteral("/CaptureVideo"));
  QPushButton* record = m_page->GetToolbarForm()->get_btnRecord();
  m_page->OnEscClicked();
  QTRY_VERIFY(!fullScreen()->isVisible());
  m_page->activateWindow();
  QTRY_VERIFY(m_page->isActiveWindow());
  record->setChecked(true);
  QVERIFY(m_page->GetDeviceManager()->IsRecording(m_page->GetCurrentDevice()));
  QVERIFY(TypeKey("Escape"));
  QTRY_VERIFY(!record->isChecked());
  QVERIFY(!m_page->GetDeviceManager()->IsRecording(m_page->GetCurrentDevice()));

  m_page->btnFullScreenClicked();
  QVERIFY(WaitUntilShown(fullScreen()));
  fullScreen()->activateWindow();
  QTRY_VERIFY(fullScreen()->isActiveWindow());
  QVERIFY(TypeKey("Escape"));
  QTRY_VERIFY(!fullScreen()->isVisible());
}

QTEST_MAIN(TestPageDesktop)
#include "test_page_desktop.moc"
