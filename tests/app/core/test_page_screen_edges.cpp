// The camera page at the edges of its screen, on an X display with a
// window manager: the windowed page after the screen's work area shrinks,
// and the box that says the settings could not be saved over the
// full-screen view.
#include "ProgramFolder.h"

#include "DesktopTestSupport.h"
#include "DeviceConfigInfoMgr.h"
#include "DeviceSettingDlg.h"
#include "MessageBox.h"
#include "OrvCameraMainPage.h"
#include "StringIds.h"

#include "pavisk/IDeviceSetting.h"
#include "pavisk/IMessageBoxClass.h"
#include <QTextEdit>
#include "pavisk/IToolbar.h"

#include <windows.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

namespace {

QWidget* FindWindow(const char* className) {
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->inherits(className) && widget->isWindow()) return widget;
  return nullptr;
}

QList<QWidget*> VisibleWindows(const char* className) {
  QList<QWidget*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->inherits(className) && widget->isVisible()) windows << widget;
  return windows;
}

xcb_atom_t Atom(const char* name) {
  xcb_connection_t* connection = QX11Info::connection();
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
  free(reply);
  return atom;
}

// A panel along the screen's right edge that reserves width pixels there
// (a dock that takes room from every window), as a screen that shrinks by
// that much leaves the windows: the work area the window manager gives out
// narrows.
class RightEdgeReservation {
 public:
  explicit RightEdgeReservation(int width) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    m_panel.setWindowFlags(Qt::FramelessWindowHint);
    m_panel.setGeometry(screen.right() + 1 - width, screen.top(), width, screen.height());
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_window_t window = xcb_window_t(m_panel.winId());
    const xcb_atom_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom, then the start and end of each.
    const uint32_t strut[12] = {
        0, uint32_t(width), 0, 0, 0, 0, uint32_t(screen.top()), uint32_t(screen.bottom()), 0, 0, 0,
        0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_flush(connection);
    m_panel.show();
  }

 private:
  QWidget m_panel;
};

}  // namespace

class TestPageScreenEdges : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void windowedPageStaysWithinAShrunkScreen();
  void settingsNotSavedBoxDimsTheFullScreenView();

 private:
  void makePage();
  QWidget* fullScreen() const { return FindWindow("CFullScreenWnd"); }

  std::unique_ptr<ProgramFolder> m_folder;
  COrvCameraMainPage* m_page = nullptr;
};

void TestPageScreenEdges::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QVERIFY2(WindowManagerRunning(), "no window manager on the display");
}

void TestPageScreenEdges::init() {
  m_folder = std::make_unique<ProgramFolder>();
  LoadStringTable(u"Camera.xml", nullptr);
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_INTERNAL);
  QVERIFY(ConfigureEngine(QStringLiteral(R"({"v4l2": false})")));  // the two synthetic cameras
  QFile::remove(CDeviceConfigInfoMgr().FilePath());
  const int firstRunDone = 0;
  CDeviceConfigInfoMgr().SetFirstRun(&firstRunDone);
}

void TestPageScreenEdges::cleanup() {
  delete m_page;
  m_page = nullptr;
  FreeStringTable();
  m_folder.reset();
}

// Shown, then its deferred initialisation, which ends in full screen.
void TestPageScreenEdges::makePage() {
  m_page = new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), QString());
  m_page->SetEmbedded(0);
  m_page->resize(900, 600);
  m_page->show();
  QVERIFY(WaitUntilShown(m_page));
  SendMessageW(win32::hwndOf(m_page), WM_ORV_DEFERRED_INIT, 0, 0);
  QCOMPARE(m_page->IsCaptureReady(), 1);
  QVERIFY(fullScreen());
  QVERIFY(WaitUntilShown(fullScreen()));
}

// The windowed page reaches to 1200 on a 1280-wide screen; then the screen
// keeps only 1024 for windows. The page comes back within it, with the
// record, settings and close buttons on its right side.
void TestPageScreenEdges::windowedPageStaysWithinAShrunkScreen() {
  makePage();
  m_page->OnEscClicked();
  QTRY_VERIFY(!fullScreen()->isVisible());
  m_page->move(300, 100);
  QTRY_COMPARE(m_page->frameGeometry().topLeft(), QPoint(300, 100));
  QVERIFY2(m_page->frameGeometry().right() >= 1024, "the page must reach past the narrowed edge");

  QScreen* screen = QGuiApplication::primaryScreen();
  const int width = screen->geometry().width();
  QVERIFY(width > 1024);
  RightEdgeReservation reservation(width - 1024);
  QTRY_COMPARE_WITH_TIMEOUT(screen->availableGeometry().width(), 1024, 20000);
  QTRY_VERIFY2_WITH_TIMEOUT(screen->availableGeometry().contains(m_page->frameGeometry()),
                            qPrintable(QStringLiteral("page at %1,%2 %3x%4")
                                           .arg(m_page->frameGeometry().x())
                                           .arg(m_page->frameGeometry().y())
                                           .arg(m_page->frameGeometry().width())
                                           .arg(m_page->frameGeometry().height())),
                            20000);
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

QTEST_MAIN(TestPageScreenEdges)
#include "test_page_screen_edges.moc"
