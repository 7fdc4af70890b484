// The camera page at the edges of its screen, on an X display with a
// window manager whose screen is resized for real (RandR) or narrowed by a
// docked panel: the windowed page, the boxes, dialogs and prompt open at
// the moment of the change and their masks, the page restored from
// maximised on a smaller screen and started on a small one.
#include "ProgramFolder.h"

#include "CameraPageOnScreen.h"
#include "DesktopTestSupport.h"
#include "DeviceConfigInfoMgr.h"
#include "DeviceManager.h"
#include "DeviceSettingDlg.h"
#include "FirstPopup.h"
#include "MessageBox.h"
#include "OrvCameraMainPage.h"
#include "ScreenMaskDlg.h"
#include "StringIds.h"

#include "pavisk/IDeviceSetting.h"
#include "pavisk/IFirstPopup.h"
#include "pavisk/IMessageBoxClass.h"
#include "pavisk/IToolbar.h"
#include "win32/desktop.h"
#include "win32/monitor.h"

#include <windows.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

namespace {

// Counts the times a window is exposed from now on.
class ExposeCounter : public QObject {
 public:
  explicit ExposeCounter(QWindow* window) : m_window(window) { window->installEventFilter(this); }
  ~ExposeCounter() override { m_window->removeEventFilter(this); }
  int count() const { return m_count; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) ++m_count;
    return false;
  }

 private:
  QWindow* m_window;
  int m_count = 0;
};

const QSize kShrunkScreen(1024, 600);

}  // namespace

class TestPageScreenEdges : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void windowedPageStaysWithinAShrunkScreen();
  void settingsNotSavedBoxDimsTheFullScreenView();
  void windowStaysAboveItsMaskOverTheFullScreenView_data();
  void windowStaysAboveItsMaskOverTheFullScreenView();
  void openWindowFollowsTheScreen_data();
  void openWindowFollowsTheScreen();
  void pageComesBackWithinAShrunkScreenFromMaximised();
  void pageStartsWithinASmallScreen();

 private:
  void makePage(const QString& mode = QString());
  void leaveFullScreenAtTheRightEdge();
  QString narrowTheScreen(const QString& change);
  QString stayAboveMaskAfter(const QString& change, QWidget* front, QWidget* mask);
  QString followTheScreenAfter(const QString& change, QWidget* front, QWidget* mask,
                               const QList<QWidget*>& buttons);
  QString pageWithinWorkArea() const;
  QString waitForPageWithinWorkArea() const;
  QWidget* fullScreen() const { return FindWindow("CFullScreenWnd"); }

  std::unique_ptr<ProgramFolder> m_folder;
  COrvCameraMainPage* m_page = nullptr;
  std::unique_ptr<RightEdgePanel> m_panel;
  QSize m_screenAtStart;
};

void TestPageScreenEdges::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QVERIFY2(WindowManagerRunning(), "no window manager on the display");
  // As the program does: a screen change reaches the page as a display change.
  win32::startDesktopEvents();
  m_screenAtStart = QGuiApplication::primaryScreen()->geometry().size();
  QVERIFY2(m_screenAtStart.width() > kShrunkScreen.width() &&
               m_screenAtStart.height() > kShrunkScreen.height(),
           "the display is too small to shrink");
}

void TestPageScreenEdges::init() {
  m_folder = std::make_unique<ProgramFolder>();
  PrepareCameraPage();
}

// The display gets back its whole screen for the next test.
void TestPageScreenEdges::cleanup() {
  m_panel.reset();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen->geometry().size() != m_screenAtStart) QVERIFY(ScreenSize::Set(m_screenAtStart));
  QTRY_VERIFY_WITH_TIMEOUT(screen->availableGeometry() == screen->geometry(),
                           testsupport::kEventWaitMs);
  delete m_page;
  m_page = nullptr;
  FreeStringTable();
  m_folder.reset();
}

// Shown, then its deferred initialisation, which ends in full screen.
void TestPageScreenEdges::makePage(const QString& mode) {
  m_page = NewCameraPage(mode);
  StartInFullScreen(m_page);
}

// The windowed page against the right edge of the whole screen, where a
// narrower screen leaves its right side beyond the edge.
void TestPageScreenEdges::leaveFullScreenAtTheRightEdge() {
  m_page->OnEscClicked();
  QTRY_VERIFY_WITH_TIMEOUT(!fullScreen()->isVisible(), testsupport::kEventWaitMs);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint place(screen.right() + 1 - m_page->frameGeometry().width(), 100);
  m_page->move(place);
  QTRY_COMPARE_WITH_TIMEOUT(m_page->frameGeometry().topLeft(), place, testsupport::kEventWaitMs);
}

// Leaves the screen's work area 1024 wide: the screen itself shrinks
// (RandR), or a docked panel takes the rest.
QString TestPageScreenEdges::narrowTheScreen(const QString& change) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (change == QLatin1String("screen shrinks")) {
    if (!ScreenSize::Set(kShrunkScreen)) return QStringLiteral("the screen's size did not change");
  } else {
    m_panel.reset(new RightEdgePanel(screen->geometry().width() - kShrunkScreen.width()));
  }
  if (!QTest::qWaitFor(
          [screen] { return screen->availableGeometry().width() == kShrunkScreen.width(); },
          testsupport::kEventWaitMs))
    return QStringLiteral("the work area is still ") + Describe(screen->availableGeometry());
  return QString();
}

// The windowed page reaches to 1200 on a 1280-wide screen; then the screen
// keeps only 1024 for windows. The page comes back within it, with the
// record, settings and close buttons on its right side.
void TestPageScreenEdges::windowedPageStaysWithinAShrunkScreen() {
  makePage();
  m_page->OnEscClicked();
  QTRY_VERIFY_WITH_TIMEOUT(!fullScreen()->isVisible(), testsupport::kEventWaitMs);
  m_page->move(300, 100);
  QTRY_COMPARE_WITH_TIMEOUT(m_page->frameGeometry().topLeft(), QPoint(300, 100),
                            testsupport::kEventWaitMs);
  QVERIFY2(m_page->frameGeometry().right() >= 1024, "the page must reach past the narrowed edge");

  QScreen* screen = QGuiApplication::primaryScreen();
  const int width = screen->geometry().width();
  QVERIFY(width > 1024);
  RightEdgePanel panel(width - 1024);
  QTRY_COMPARE_WITH_TIMEOUT(screen->availableGeometry().width(), 1024, testsupport::kEventWaitMs);
  QTRY_VERIFY2_WITH_TIMEOUT(screen->availableGeometry().contains(m_page->frameGeometry()),
                            qPrintable(QStringLiteral("page at %1,%2 %3x%4")
                                           .arg(m_page->frameGeometry().x())
                                           .arg(m_page->frameGeometry().y())
                                           .arg(m_page->frameGeometry().width())
                                           .arg(m_page->frameGeometry().height())),
                            testsupport::kEventWaitMs);
  IToolbar* bar = m_page->GetToolbarForm();
  QVERIFY(bar);
  for (QWidget* button : {static_cast<QWidget*>(bar->get_btnRecord()),
                          static_cast<QWidget*>(bar->get_btnSetting())}) {
    const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    QVERIFY2(onScreen.right() < 1024, qPrintable(button->objectName()));
  }
}

// Over the full-screen view, OK in the settings dialog cannot store the
// values (a folder stands where the settings file goes, which not even root
// can write over). The box that says so comes once the dialog and its mask
// are gone, and its mask dims the full-screen view, the window shown.
void TestPageScreenEdges::settingsNotSavedBoxDimsTheFullScreenView() {
  makePage();
  struct Seen {
    bool okClicked = false;
    bool box = false;
    QString text;
    QList<QRect> masks;
    int settingsDialogs = 0;
  } seen;
  QTimer watch;
  watch.setInterval(20);
  connect(&watch, &QTimer::timeout, [&] {
    QWidget* dialog = FindWindow("CDeviceSettingDlg");
    if (dialog && dialog->isVisible() && !seen.okClicked) {
      seen.okClicked = true;
      const QString path = CDeviceConfigInfoMgr().FilePath();
      QFile::remove(path);
      QDir().mkdir(path);
      // Clicked outside this slot, so that the watch goes on meanwhile.
      QMetaObject::invokeMethod(static_cast<CDeviceSettingDlg*>(dialog)->Form()->get_btnOk_2(),
                                "click", Qt::QueuedConnection);
      return;
    }
    const QList<QWidget*> boxes = VisibleWindows("CMessageBox");
    if (boxes.isEmpty() || seen.box) return;
    auto* box = static_cast<CMessageBox*>(boxes.first());
    seen.box = true;
    seen.text = box->Form()->get_txtText()->toPlainText();
    for (QWidget* mask : VisibleWindows("ScreenMaskDlg")) seen.masks << mask->frameGeometry();
    seen.settingsDialogs = VisibleWindows("CDeviceSettingDlg").size();
    box->slot_ClickButtonOK();
  });
  watch.start();
  m_page->btnSettingClicked();
  watch.stop();
  QDir().rmdir(CDeviceConfigInfoMgr().FilePath());

  QVERIFY2(seen.box, "no box was shown");
  QCOMPARE(seen.text, GetStringById(kSettingsNotSavedText));
  QCOMPARE(seen.settingsDialogs, 0);
  QCOMPARE(seen.masks.size(), 1);
  QCOMPARE(seen.masks.first(), fullScreen()->frameGeometry());
}

void TestPageScreenEdges::windowStaysAboveItsMaskOverTheFullScreenView_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("change");
  for (const char* window : {"box", "first-run prompt"})
    for (const char* change : {"screen shrinks", "full-screen window resized"})
      QTest::addRow("%s, %s", window, change) << QString(window) << QString(change);
}

// Over the full-screen view a box (or the first-run prompt) and its mask
// are up when the full-screen window changes size, with the screen or on
// its own: once the full-screen window is shown again and the window
// manager has done what it was asked, the X server stacks the window above
// its mask, and the mask covers the full-screen window's new size.
void TestPageScreenEdges::windowStaysAboveItsMaskOverTheFullScreenView() {
  QFETCH(QString, window);
  QFETCH(QString, change);
  const bool prompt = window == QLatin1String("first-run prompt");
  QString failure = QStringLiteral("the window never came up");
  WhenShown(this, prompt ? "CFirstPopup" : "CMessageBox", [&](QWidget* front) {
    QWidget* mask = nullptr;
    for (QWidget* candidate : VisibleWindows("ScreenMaskDlg")) mask = candidate;
    failure = mask ? stayAboveMaskAfter(change, front, mask) : QStringLiteral("no mask");
    if (prompt)
      front->close();
    else
      static_cast<CMessageBox*>(front)->slot_ClickButtonOK();
  });
  if (prompt) {
    const int firstRun = 1;
    CDeviceConfigInfoMgr().SetFirstRun(&firstRun);
    makePage();
  } else {
    makePage();
    m_page->ReportSettingsNotSaved();
  }
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QString TestPageScreenEdges::stayAboveMaskAfter(const QString& change, QWidget* front,
                                                QWidget* mask) {
  QWidget* full = fullScreen();
  if (!WaitUntilShown(front) || !WaitUntilShown(mask))
    return QStringLiteral("the window or its mask was not shown");
  ExposeCounter exposes(full->windowHandle());
  QSize size = kShrunkScreen;
  if (change == QLatin1String("screen shrinks")) {
    if (!ScreenSize::Set(size)) return QStringLiteral("the screen's size did not change");
  } else {
    size = QSize(1000, 700);
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowsize"), QString::number(full->winId()),
                       QString::number(size.width()), QString::number(size.height())});
  }
  if (!QTest::qWaitFor([&] { return full->size() == size; }, testsupport::kEventWaitMs))
    return QStringLiteral("the full-screen window is at ") + Describe(full->geometry());
  if (!QTest::qWaitFor([&] { return exposes.count() > 0; }, testsupport::kEventWaitMs))
    return QStringLiteral("the full-screen window was not shown again");
  if (!WindowManagerCaughtUp()) return QStringLiteral("the window manager did not answer");
  const int frontAt = ServerStackingIndex(front);
  const int maskAt = ServerStackingIndex(mask);
  if (frontAt <= maskAt)
    return QStringLiteral("the mask (%1) lies above its window (%2)").arg(maskAt).arg(frontAt);
  if (!QTest::qWaitFor([&] { return mask->frameGeometry() == full->frameGeometry(); },
                       testsupport::kEventWaitMs))
    return QStringLiteral("the mask covers %1, the full-screen window is at %2")
        .arg(Describe(mask->frameGeometry()), Describe(full->frameGeometry()));
  return QString();
}

void TestPageScreenEdges::openWindowFollowsTheScreen_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("change");
  for (const char* window : {"first-run prompt", "settings dialog", "stop-recording question"})
    for (const char* change : {"screen shrinks", "docked panel"})
      QTest::addRow("%s, %s", window, change) << QString(window) << QString(change);
}

// A dialog, box or prompt open when the screen's work area narrows comes
// within reach: its buttons within the new work area on the X server, its
// mask over what it covers now. The prompt is open over the full-screen
// view, the others over the windowed page at the right edge of the screen.
void TestPageScreenEdges::openWindowFollowsTheScreen() {
  QFETCH(QString, window);
  QFETCH(QString, change);
  QString failure = QStringLiteral("the window never came up");
  if (window == QLatin1String("first-run prompt")) {
    WhenShown(this, "CFirstPopup", [&](QWidget* shown) {
      auto* prompt = static_cast<CFirstPopup*>(shown);
      IFirstPopup* form = prompt->Form();
      failure =
          followTheScreenAfter(change, prompt, prompt->Mask(),
                               {form->get_btnGPSOff(), form->get_btnGPSOn(), form->get_btnClose()});
      prompt->close();
    });
    const int firstRun = 1;
    CDeviceConfigInfoMgr().SetFirstRun(&firstRun);
    makePage();
  } else if (window == QLatin1String("settings dialog")) {
    makePage();
    leaveFullScreenAtTheRightEdge();
    WhenShown(this, "CDeviceSettingDlg", [&](QWidget* shown) {
      auto* dialog = static_cast<CDeviceSettingDlg*>(shown);
      IDeviceSetting* form = dialog->Form();
      failure = followTheScreenAfter(
          change, dialog, dialog->Mask(),
          {form->get_btnOk_2(), form->get_btnCancel_2(), form->get_btnclose()});
      dialog->btnCancelClicked();
    });
    m_page->btnSettingClicked();
  } else {
    makePage(QStringLiteral("/CaptureVideo"));
    leaveFullScreenAtTheRightEdge();
    QPushButton* record = m_page->GetToolbarForm()->get_btnRecord();
    record->setChecked(true);
    QVERIFY(m_page->GetDeviceManager()->IsRecording(m_page->GetCurrentDevice()));
    WhenShown(this, "CMessageBox", [&](QWidget* shown) {
      auto* box = static_cast<CMessageBox*>(shown);
      QWidget* mask = nullptr;
      for (QWidget* candidate : VisibleWindows("ScreenMaskDlg")) mask = candidate;
      IMessageBoxClass* form = box->Form();
      failure = mask ? followTheScreenAfter(change, box, mask,
                                            {form->get_pushButton_Yes(), form->get_pushButton_No(),
                                             form->get_btnClose()})
                     : QStringLiteral("no mask");
      box->slot_ClickButtonNo();
    });
    QVERIFY2(!m_page->CloseWindow(), "the page closed without its question answered no");
    record->setChecked(false);
  }
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QString TestPageScreenEdges::followTheScreenAfter(const QString& change, QWidget* front,
                                                  QWidget* mask, const QList<QWidget*>& buttons) {
  if (!WaitUntilShown(front) || !WaitUntilShown(mask))
    return QStringLiteral("the window or its mask was not shown");
  const QString narrowed = narrowTheScreen(change);
  if (!narrowed.isEmpty()) return narrowed;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const auto outOfReach = [&] {
    for (QWidget* button : buttons)
      if (!area.contains(ServerRect(button)))
        return QStringLiteral("%1 at %2 beyond the work area %3")
            .arg(button->objectName(), Describe(ServerRect(button)), Describe(area));
    if (mask->frameGeometry() != CoveredBy(mask))
      return QStringLiteral("the mask at %1 over %2")
          .arg(Describe(mask->frameGeometry()), Describe(CoveredBy(mask)));
    return QString();
  };
  return WaitUntilSound(outOfReach);
}

// The page, its record, settings and close buttons within the work area.
QString TestPageScreenEdges::pageWithinWorkArea() const {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  if (!area.contains(m_page->frameGeometry()))
    return QStringLiteral("the page at %1 beyond the work area %2")
        .arg(Describe(m_page->frameGeometry()), Describe(area));
  IToolbar* bar = m_page->GetToolbarForm();
  QList<QWidget*> buttons{bar->get_btnRecord(), bar->get_btnSetting(),
                          m_page->findChild<QWidget*>(QStringLiteral("btnCloseWin"))};
  for (QWidget* button : buttons) {
    if (!button) return QStringLiteral("the page has no close button");
    if (button->isVisible() && !area.contains(ServerRect(button)))
      return QStringLiteral(
                 "%1 at %2 beyond the work area %3 (the page at %4, on the server at "
                 "%5,%6)")
          .arg(button->objectName(), Describe(ServerRect(button)), Describe(area),
               Describe(m_page->geometry()))
          .arg(ServerPosition(m_page).x())
          .arg(ServerPosition(m_page).y());
  }
  return QString();
}

// Waits for the page to be within the work area; says where it is when it
// is not at the end of the wait.
QString TestPageScreenEdges::waitForPageWithinWorkArea() const {
  return WaitUntilSound([this] { return pageWithinWorkArea(); });
}

// Maximised, the screen shrinks, then the page is restored: no screen
// changes after the restore, and the page comes back within the work area
// all the same.
void TestPageScreenEdges::pageComesBackWithinAShrunkScreenFromMaximised() {
  makePage();
  leaveFullScreenAtTheRightEdge();
  const QRect windowed = m_page->frameGeometry();
  m_page->setWindowState(Qt::WindowMaximized);
  QTRY_VERIFY_WITH_TIMEOUT(m_page->frameGeometry().width() > windowed.width(),
                           testsupport::kEventWaitMs);
  QVERIFY(ScreenSize::Set(kShrunkScreen));
  QScreen* screen = QGuiApplication::primaryScreen();
  QTRY_COMPARE_WITH_TIMEOUT(screen->availableGeometry().size(), kShrunkScreen,
                            testsupport::kEventWaitMs);
  m_page->setWindowState(Qt::WindowNoState);
  QTRY_VERIFY_WITH_TIMEOUT(!(m_page->windowState() & Qt::WindowMaximized),
                           testsupport::kEventWaitMs);
  const QString failure = waitForPageWithinWorkArea();
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Started on a screen narrower than the page (a portrait tablet), the page
// shows within the work area, its close button within reach.
void TestPageScreenEdges::pageStartsWithinASmallScreen() {
  QVERIFY(ScreenSize::Set(QSize(800, 600)));
  QScreen* screen = QGuiApplication::primaryScreen();
  QTRY_COMPARE_WITH_TIMEOUT(screen->availableGeometry().size(), QSize(800, 600),
                            testsupport::kEventWaitMs);
  m_page = new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), QString());
  m_page->SetEmbedded(0);
  m_page->show();
  QVERIFY(WaitUntilShown(m_page));
  const QString failure = waitForPageWithinWorkArea();
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_MAIN(TestPageScreenEdges)
#include "test_page_screen_edges.moc"
