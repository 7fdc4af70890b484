// The camera windows on a real X display: the capture bar and the camera
// switch above the full-screen window, Esc typed on the keyboard of the
// display reaching the page once, and the switch's place across full-screen
// round trips. Registered with a window manager and (the switch's place)
// without one.
#include "DesktopTestSupport.h"
#include "FullScreenWnd.h"
#include "FunctionBtnCat.h"
#include "OrvCameraMainPage.h"
#include "ScreenMaskDlg.h"
#include "SelectDeviceCat.h"
#include "TranslucencyFallback.h"
#include "WindowPattern.h"
#include "event_wait.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<QWidget> PlainWindow(const QColor& colour, const QRect& geometry) {
  std::unique_ptr<QWidget> window(new QWidget);
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, colour);
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  window->setGeometry(geometry);
  return window;
}

// The page's windows as the page wires them: the full screen shows the
// capture bar and moves the camera switch into itself; leaving it moves the
// switch back into the page beside the video frame.
struct PageWindows {
  std::unique_ptr<COrvCameraMainPage> page{new COrvCameraMainPage};
  QWidget* videoFrame = nullptr;
  CFullScreenWnd* fullScreen = nullptr;
  CFunctionBtnCat* captureBar = nullptr;
  CSelectDeviceCat* cameraSwitch = nullptr;

  PageWindows() {
    page->setGeometry(100, 80, 900, 600);
    auto* layout = new QVBoxLayout(page.get());
    videoFrame = new QWidget(page.get());
    layout->addWidget(videoFrame);
    AddEscShortcut(page.get(), page.get(), SLOT(OnEscClicked()));
    page->GetToolbarForm();
    fullScreen = new CFullScreenWnd(videoFrame, page.get());
    captureBar = new CFunctionBtnCat(fullScreen, page.get(), fullScreen);
    cameraSwitch = new CSelectDeviceCat(videoFrame, page.get(), page.get(), 0);
    QObject::connect(fullScreen, &CFullScreenWnd::signalFullScreenSwithed, fullScreen,
                     [this](BOOL on) {
                       captureBar->setVisible(on != FALSE);
                       if (on)
                         cameraSwitch->SetAnchor(fullScreen, fullScreen, true);
                       else
                         cameraSwitch->SetAnchor(videoFrame, page.get(), false);
                     });
  }
  ~PageWindows() {
    delete cameraSwitch;
    delete captureBar;
    delete fullScreen;
  }
  int escCalls() const { return page->log.count(QStringLiteral("OnEscClicked")); }
};

}  // namespace

class DesktopPanelsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void panelsStandAboveTheFullScreenWindow();
  void oneEscReachesThePage();
  void switchKeepsItsPlaceAcrossFullScreenRoundTrips();
  void maskBackdropFollowsTheStacking();
};

void DesktopPanelsTest::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void DesktopPanelsTest::panelsStandAboveTheFullScreenWindow() {
  PageWindows w;
  w.page->show();
  QVERIFY(WaitUntilShown(w.page.get()));
  w.fullScreen->show();
  QVERIFY(WaitUntilShown(w.fullScreen));
  QVERIFY(w.captureBar->isVisible() && w.cameraSwitch->isVisible());
  // Read from the window manager's own list (only a window manager keeps one).
  QTRY_VERIFY_WITH_TIMEOUT(ClientStacking().contains(w.captureBar->winId()),
                           testsupport::kEventWaitMs);
  const QList<WId> stack = ClientStacking();
  const int fullScreenAt = stack.indexOf(w.fullScreen->winId());
  QVERIFY(fullScreenAt >= 0);
  QVERIFY2(stack.indexOf(w.captureBar->winId()) > fullScreenAt,
           "capture bar beneath the full screen");
  QVERIFY2(stack.indexOf(w.cameraSwitch->winId()) > fullScreenAt,
           "camera switch beneath the full screen");
}

// The tool bar and (outside full screen) the camera switch live inside the
// page's window beside the page's own Esc: one typed Esc calls the page's
// handler once, in the page and in the full screen.
void DesktopPanelsTest::oneEscReachesThePage() {
  PageWindows w;
  w.page->show();
  QVERIFY(WaitUntilShown(w.page.get()));
  w.cameraSwitch->SetAnchor(w.videoFrame, w.page.get(), false);
  w.page->activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(w.page->isActiveWindow(), testsupport::kEventWaitMs);
  QVERIFY(TypeKey("Escape"));
  QTRY_COMPARE_WITH_TIMEOUT(w.escCalls(), 1, testsupport::kEventWaitMs);

  w.fullScreen->show();
  QVERIFY(WaitUntilShown(w.fullScreen));
  w.fullScreen->activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(w.fullScreen->isActiveWindow(), testsupport::kEventWaitMs);
  QVERIFY(TypeKey("Escape"));
  QTRY_COMPARE_WITH_TIMEOUT(w.escCalls(), 2, testsupport::kEventWaitMs);
  QTest::qWait(100);
  QCOMPARE(w.escCalls(), 2);
}

// The switch sits at the same place of the screen every time the page is in
// full screen, and at the same place of the page every time it is not.
void DesktopPanelsTest::switchKeepsItsPlaceAcrossFullScreenRoundTrips() {
  PageWindows w;
  w.page->show();
  QVERIFY(WaitUntilShown(w.page.get()));
  w.fullScreen->show();
  QVERIFY(WaitUntilShown(w.fullScreen));
  const QPoint inFullScreen = ServerPosition(w.cameraSwitch);
  QPoint inPage;
  for (int trip = 1; trip <= 2; ++trip) {
    w.fullScreen->hide();
    QTest::qWait(200);
    QVERIFY(w.cameraSwitch->isVisible());
    const QPoint pagePosition = ServerPosition(w.cameraSwitch) - ServerPosition(w.page.get());
    if (trip == 1) inPage = pagePosition;
    QCOMPARE(pagePosition, inPage);

    w.fullScreen->show();
    QVERIFY(WaitUntilShown(w.fullScreen));
    QVERIFY(w.cameraSwitch->isVisible());
    QCOMPARE(ServerPosition(w.cameraSwitch), inFullScreen);
  }
}

// Without a compositor the mask paints the windows beneath it itself, in
// the display's stacking order, also when a window manager frames them.
void DesktopPanelsTest::maskBackdropFollowsTheStacking() {
  QVERIFY(TranslucencyFallback::Needed());
  const QRect place(200, 150, 400, 300);
  const std::unique_ptr<QWidget> page = PlainWindow(Qt::red, place);
  const std::unique_ptr<QWidget> cover = PlainWindow(Qt::blue, place);
  for (QWidget* top : {cover.get(), page.get()}) {
    page->show();
    cover->show();
    QVERIFY(WaitUntilShown(page.get()) && WaitUntilShown(cover.get()));
    top->raise();
    top->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(ClientStacking().indexOf(top->winId()) == ClientStacking().size() - 1,
                             testsupport::kEventWaitMs);
    ScreenMaskDlg mask(page.get());
    mask.TakeBackdrop();
    const QImage backdrop = mask.Backdrop().toImage();
    QCOMPARE(QColor(backdrop.pixel(backdrop.rect().center())),
             top->palette().color(QPalette::Window));
  }
}

QTEST_MAIN(DesktopPanelsTest)
#include "test_desktop_panels.moc"
