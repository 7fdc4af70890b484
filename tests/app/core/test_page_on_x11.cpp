// What needs a real X display and a GUI thread that is really blocked: the
// busy indicator painting meanwhile, and clicks made meanwhile being
// dropped afterwards. Runs on an X display of its own (Xvfb).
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
#include <QThread>
#include <QtTest>

#include <memory>
#include <thread>

class TestPageOnX11 : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void waitIndicatorPaintsWhileGuiThreadIsBlocked();
  void clicksMadeDuringABlockAreDropped();

 private:
  QStringList pictures() const { return QDir(GetMyPicturesPath()).entryList(QDir::Files | QDir::Hidden); }

  std::unique_ptr<ProgramFolder> m_folder;
  COrvCameraMainPage* m_page = nullptr;
};

namespace {

// Clicks the left button at a screen point from another process, after a
// delay, on a thread of its own (the GUI thread may be blocked meanwhile).
std::thread ClickLater(QPoint at, int delayMs) {
  return std::thread([at, delayMs] {
    QThread::msleep(static_cast<unsigned long>(delayMs));
    const QByteArray command =
        "xdotool mousemove " + QByteArray::number(at.x()) + " " + QByteArray::number(at.y()) + " click 1";
    QVERIFY(std::system(command.constData()) == 0);
  });
}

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

// 800 ms of a blocked GUI thread: the indicator's own thread keeps drawing
// frames (one every 60 ms), and what is on the screen is one of them.
void TestPageOnX11::waitIndicatorPaintsWhileGuiThreadIsBlocked() {
  QWidget owner;
  owner.setGeometry(100, 100, 400, 300);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  CWaitWindow wait(win32::hwndOf(&owner));
  QThread::msleep(200);
  const int before = CWaitWindow::FramesShown();
  QThread::msleep(800);
  const int drawn = CWaitWindow::FramesShown() - before;
  QVERIFY2(drawn >= 8, qPrintable(QStringLiteral("%1 frames drawn").arg(drawn)));
  QVERIFY(CWaitWindow::IsIndicatorVisible());

  const QImage first(win32::programFolder() + QStringLiteral("WaitImage/Loading_1.png"));
  const QRect area(QPoint(100 + (400 - first.width()) / 2, 100 + (300 - first.height()) / 2), first.size());
  const QImage shown = QGuiApplication::primaryScreen()
                           ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  bool isAFrame = false;
  for (int n = 1; n <= 12 && !isAFrame; ++n) {
    const QImage frame = QImage(win32::programFolder() + QStringLiteral("WaitImage/Loading_%1.png").arg(n))
                             .convertToFormat(QImage::Format_RGB32);
    isAFrame = frame == shown;
  }
  QVERIFY(isAFrame);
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
  QVERIFY(QTest::qWaitForWindowExposed(m_page));
  QTest::qWait(300);
  QPushButton* shutter = m_page->GetToolbarForm()->get_btnTakeAPhoto();
  QVERIFY(shutter->isVisible() && shutter->isEnabled());
  const QPoint target = shutter->mapToGlobal(shutter->rect().center());

  std::thread clicker = ClickLater(target, 200);
  QThread::msleep(1200);  // the GUI thread is busy
  clicker.join();
  m_page->DiscardMouseClicks();
  QTest::qWait(800);
  QVERIFY(pictures().isEmpty());
  QVERIFY(shutter->isEnabled());

  ClickLater(target, 0).join();
  QTRY_COMPARE_WITH_TIMEOUT(pictures().size(), 1, 5000);
}

QTEST_MAIN(TestPageOnX11)
#include "test_page_on_x11.moc"
