// What needs a real X display and a GUI thread that is really blocked: the
// busy indicator painting meanwhile in the shape of its mask, and clicks
// made meanwhile being dropped afterwards. Runs on an X display of its own (Xvfb).
#include "event_wait.h"
#include "ProgramFolder.h"

#include "CommonFunc.h"
#include "OrvCameraMainPage.h"
#include "WaitWindow.h"

#include "framewick/FramewickTest.h"
#include "pavisk/IToolbar.h"

#include <windows.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

class TestPageOnX11 : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void waitIndicatorPaintsWhileGuiThreadIsBlocked();
  void waitIndicatorTakesTheShapeOfItsMask();
  void clicksMadeDuringABlockAreDropped();

 private:
  QStringList pictures() const {
    return QDir(GetMyPicturesPath()).entryList(QDir::Files | QDir::Hidden);
  }

  std::unique_ptr<ProgramFolder> m_folder;
  COrvCameraMainPage* m_page = nullptr;
};

namespace {

// Clicks the left button at a screen point from another process, after a
// delay, on a thread of its own (the GUI thread may be blocked meanwhile).
std::thread ClickLater(QPoint at, int delayMs) {
  return std::thread([at, delayMs] {
    QThread::msleep(static_cast<unsigned long>(delayMs));
    const QByteArray command = "xdotool mousemove " + QByteArray::number(at.x()) + " " +
                               QByteArray::number(at.y()) + " click 1";
    QVERIFY(std::system(command.constData()) == 0);
  });
}

QImage WaitPicture(const QString& name) {
  return QImage(win32::programFolder() + QStringLiteral("WaitImage/") + name);
}

bool SameInsideMask(const QImage& frame, const QImage& shown, const QImage& mask) {
  if (frame.size() != shown.size() || frame.size() != mask.size()) return false;
  const QImage a = frame.convertToFormat(QImage::Format_RGB32),
               b = shown.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x)
      if (qGray(mask.pixel(x, y)) != 0 && a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

// A top-level window's bounding shape as the X server keeps it, found by
// the window's title; an empty region when there is no such window.
class ServerShape {
 public:
  explicit ServerShape(const QByteArray& title) {
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) return;
    const xcb_window_t window = FindByTitle(title);
    if (window) m_region = BoundingShape(window);
  }
  ~ServerShape() { xcb_disconnect(m_connection); }
  QRegion region() const { return m_region; }

 private:
  xcb_window_t FindByTitle(const QByteArray& title) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    auto* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr);
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    xcb_window_t found = 0;
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
      auto* name = xcb_get_property_reply(
          m_connection,
          xcb_get_property(m_connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64),
          nullptr);
      if (name && QByteArray(static_cast<const char*>(xcb_get_property_value(name)),
                             xcb_get_property_value_length(name)) == title)
        found = children[i];
      std::free(name);
    }
    std::free(tree);
    return found;
  }

  QRegion BoundingShape(xcb_window_t window) {
    auto* reply = xcb_shape_get_rectangles_reply(
        m_connection, xcb_shape_get_rectangles(m_connection, window, XCB_SHAPE_SK_BOUNDING),
        nullptr);
    if (!reply) return QRegion();
    QRegion region;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
      region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
    std::free(reply);
    return region;
  }

  xcb_connection_t* m_connection = nullptr;
  QRegion m_region;
};

}  // namespace

void TestPageOnX11::init() {
  m_folder = std::make_unique<ProgramFolder>();
  LoadStringTable(u"Camera.xml", nullptr);
  QVERIFY(ConfigureEngine(QStringLiteral(R"({"v4l2": false, "cameras": [
      {"name": "Zelo HD Camera", "moniker": "@device:pnp:outward", "sizes": [[640,480]]}]})")));
  COrvCameraMainPage::SetMessageBoxHandler([](int, const QString&, const QString&) { return 1; });
  const int firstRunDone = 0;
  CDeviceConfigInfoMgr().SetFirstRun(&firstRunDone);
}

void TestPageOnX11::cleanup() {
  delete m_page;
  m_page = nullptr;
  COrvCameraMainPage::SetMessageBoxHandler(nullptr);
  FreeStringTable();
  m_folder.reset();
}

// A blocked GUI thread: the indicator's own thread keeps drawing frames
// (one every 60 ms), and what is on the screen is one of them. The GUI
// thread never returns to its event loop while eight frames are counted;
// the bound only catches an indicator that stopped.
void TestPageOnX11::waitIndicatorPaintsWhileGuiThreadIsBlocked() {
  QWidget owner;
  owner.setGeometry(100, 100, 400, 300);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner, testsupport::kEventWaitMs));
  CWaitWindow wait(win32::hwndOf(&owner));
  QThread::msleep(200);
  const int before = CWaitWindow::FramesShown();
  QElapsedTimer blocked;
  blocked.start();
  int drawn = 0;
  while ((drawn = CWaitWindow::FramesShown() - before) < 8 &&
         blocked.elapsed() < testsupport::kEventWaitMs)
    QThread::msleep(50);
  QVERIFY2(drawn >= 8, qPrintable(QStringLiteral("%1 frames drawn").arg(drawn)));
  QVERIFY(CWaitWindow::IsIndicatorVisible());

  const QImage first = WaitPicture(QStringLiteral("Loading_1.png"));
  const QRect area(QPoint(100 + (400 - first.width()) / 2, 100 + (300 - first.height()) / 2),
                   first.size());
  const QImage shown = QGuiApplication::primaryScreen()
                           ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  // Inside the mask's shape, as the window is cut to it.
  const QImage mask = WaitPicture(QStringLiteral("Loading_Mask.bmp"));
  bool isAFrame = false;
  for (int n = 1; n <= 12 && !isAFrame; ++n)
    isAFrame = SameInsideMask(WaitPicture(QStringLiteral("Loading_%1.png").arg(n)), shown, mask);
  QVERIFY(isAFrame);
}

// The server's bounding shape of the indicator window is exactly the
// non-zero pixels of the mask picture; what lies outside it on the screen
// is the owner, not the frame.
void TestPageOnX11::waitIndicatorTakesTheShapeOfItsMask() {
  const QImage mask = WaitPicture(QStringLiteral("Loading_Mask.bmp"));
  QVERIFY(!mask.isNull());
  QWidget owner;
  owner.setGeometry(100, 100, 400, 300);
  QPalette green;
  green.setColor(QPalette::Window, QColor(0, 128, 0));
  owner.setPalette(green);
  owner.setAutoFillBackground(true);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner, testsupport::kEventWaitMs));
  QTest::qWait(100);
  CWaitWindow wait(win32::hwndOf(&owner));
  QElapsedTimer blocked;
  blocked.start();
  while (!CWaitWindow::IsIndicatorVisible() && blocked.elapsed() < testsupport::kEventWaitMs)
    QThread::msleep(20);
  QVERIFY(CWaitWindow::IsIndicatorVisible());

  const QRegion shape = ServerShape("Orv WaitWindow").region();
  QCOMPARE(shape.boundingRect(), mask.rect());
  int outside = 0;
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) {
      QCOMPARE(shape.contains(QPoint(x, y)), qGray(mask.pixel(x, y)) != 0);
      if (qGray(mask.pixel(x, y)) == 0) ++outside;
    }
  QVERIFY(outside > 0);  // the mask does cut something away

  const QPoint origin(100 + (400 - mask.width()) / 2, 100 + (300 - mask.height()) / 2);
  const QImage corner =
      QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), 1, 1).toImage();
  QCOMPARE(QColor(corner.pixel(0, 0)), QColor(0, 128, 0));
}

// A click on the take-photo button while the GUI thread is blocked is
// dropped when the block ends; one made afterwards takes the photo.
void TestPageOnX11::clicksMadeDuringABlockAreDropped() {
  m_page = new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), QString());
  m_page->SetEmbedded(0);
  m_page->setGeometry(50, 50, 900, 600);
  m_page->show();
  SendMessageW(win32::hwndOf(m_page), WM_ORV_DEFERRED_INIT, 0, 0);
  m_page->OnEscClicked();  // leaves the full-screen view
  QVERIFY(QTest::qWaitForWindowExposed(m_page, testsupport::kEventWaitMs));
  QTest::qWait(300);
  QPushButton* shutter = m_page->GetToolbarForm()->get_btnTakeAPhoto();
  QTRY_VERIFY_WITH_TIMEOUT(shutter->isVisible() && shutter->isEnabled(), testsupport::kEventWaitMs);
  const QPoint target = shutter->mapToGlobal(shutter->rect().center());

  std::thread clicker = ClickLater(target, 200);
  QThread::msleep(1200);  // the GUI thread is busy
  clicker.join();
  m_page->DiscardMouseClicks();
  QTest::qWait(800);
  QVERIFY(pictures().isEmpty());
  QVERIFY(shutter->isEnabled());

  ClickLater(target, 0).join();
  QTRY_COMPARE_WITH_TIMEOUT(pictures().size(), 1, testsupport::kEventWaitMs);
}

QTEST_MAIN(TestPageOnX11)
#include "test_page_on_x11.moc"
