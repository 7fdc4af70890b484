// The full-screen window with its overlay, and the About panel.
#include "AboutDetailCat.h"
#include "ExitFullButtonCat.h"
#include "FullScreenWnd.h"
#include "OrvCameraMainPage.h"

#include "pavisk/IExitFullButton.h"
#include "pavisk/IFormAbout.h"
#include "event_wait.h"

#include <QtTest>
#include <QtWidgets>

// cleanup runs after every test and clears the monitor override, so one test's fake monitors never
// reach the next.
class FullScreenAboutTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { win32::setMonitorsOverride({}); }
  void coversTheMonitorItLiesOn();
  void showAndHideReachThePage();
  void detailTextBeforeFirstShowIsLost();
  void overlayFollowsTheFlag();
  void anyMousePressLeaves();
  void aboutVersionBlankedOnHide();
  void aboutForwardsPressesToThePage();
  void aboutWithoutAnchorKeepsItsPlace();
};

void FullScreenAboutTest::coversTheMonitorItLiesOn() {
  const QRect first(0, 0, 1280, 800);
  const QRect second(1280, 0, 1920, 1080);
  // Two fake monitors sit side by side, each with a work area 40 px shorter than its full
  // rectangle. The boolean flag is set on the first only.
  win32::setMonitorsOverride({{first, first.adjusted(0, 0, 0, -40), true},
                              {second, second.adjusted(0, 0, 0, -40), false}});
  COrvCameraMainPage page;
  CFullScreenWnd window(nullptr, &page);
  // A new window covers the first monitor's full rectangle, not its work area.
  QCOMPARE(window.geometry(), first);
  // x 2000 lies within the second monitor (1280 to 3199), so AdjustPosition moves the window to
  // cover all of it.
  window.move(2000, 300);
  window.AdjustPosition();
  QCOMPARE(window.geometry(), second);
}

void FullScreenAboutTest::showAndHideReachThePage() {
  COrvCameraMainPage page;
  CFullScreenWnd window(nullptr, &page);
  window.show();
  // The wait until the page has refreshed at least once lets the show fully settle. The hide must
  // then add a second switch call, giving 1 then 0.
  QTRY_VERIFY_WITH_TIMEOUT(page.refreshes > 0, testsupport::kEventWaitMs);
  window.hide();
  QCOMPARE(page.log, (QStringList{"FullScreenSwitched(1)", "FullScreenSwitched(0)"}));
}

// The overlay is created only on the first show, so detail text set before that is dropped.
// Afterwards SetDetailText reaches the overlay's label, and the overlay keeps its full-screen
// button hidden.
void FullScreenAboutTest::detailTextBeforeFirstShowIsLost() {
  COrvCameraMainPage page;
  CFullScreenWnd window(nullptr, &page);
  window.SetDetailText(QStringLiteral("lost"), QStringLiteral("lost"));
  QVERIFY(!window.Overlay());
  window.show();
  QVERIFY(window.Overlay());
  QVERIFY(window.Overlay()->Form()->get_labelDetail1()->text() != QStringLiteral("lost"));
  window.SetDetailText(QStringLiteral("00:03"), QString());
  QCOMPARE(window.Overlay()->Form()->get_labelDetail1()->text(), QStringLiteral("00:03"));
  QVERIFY(!window.Overlay()->Form()->get_btnFullScreen()->isVisibleTo(window.Overlay()));
}

void FullScreenAboutTest::overlayFollowsTheFlag() {
  COrvCameraMainPage page;
  CFullScreenWnd window(nullptr, &page);
  // The flag set before the overlay exists is remembered and applied on show. The overlay is
  // pinned to the window's bottom-right corner.
  window.ShowDetailPanel(true);
  QVERIFY(!window.Overlay());
  window.show();
  QVERIFY(window.Overlay()->isVisible());
  const QRect g = window.geometry();
  const QRect o = window.Overlay()->geometry();
  QCOMPARE(o.bottomRight(), g.bottomRight());
  window.ShowDetailPanel(false);
  QVERIFY(!window.Overlay()->isVisible());
  window.ShowDetailPanel(true);
  QVERIFY(window.Overlay()->isVisible());
  window.hide();
  QVERIFY(!window.Overlay()->isVisible());
}

// Any mouse press leaves full screen, but an ordinary key press does not.
void FullScreenAboutTest::anyMousePressLeaves() {
  COrvCameraMainPage page;
  CFullScreenWnd window(nullptr, &page);
  window.show();
  QTest::mousePress(&window, Qt::LeftButton);
  QVERIFY(!window.isVisible());
  window.show();
  QTest::keyClick(&window, Qt::Key_A);
  QVERIFY(window.isVisible());
}

void FullScreenAboutTest::aboutVersionBlankedOnHide() {
  CAboutDetailCat about(nullptr, nullptr);
  about.SetDetailText("ZeloCamera", "Copyright", "Version 1.0");
  about.show();
  about.hide();
  about.show();
  QCOMPARE(about.Form()->get_labelVersion()->text(), QStringLiteral(" "));
  QCOMPARE(about.Form()->get_labelTitle()->text(), QStringLiteral("ZeloCamera"));
  QCOMPARE(about.Form()->get_labelCopyright()->text(), QStringLiteral("Copyright"));
}

// The press reaches the page as a posted event, which arrives only on a later turn of the event
// loop, hence the QTRY wait.
void FullScreenAboutTest::aboutForwardsPressesToThePage() {
  COrvCameraMainPage page;
  CAboutDetailCat about(nullptr, &page);
  about.show();
  QTest::mousePress(&about, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(page.postedMouse.size(), 1, testsupport::kEventWaitMs);
}

// With no anchor, showing the About panel leaves it where move put it.
void FullScreenAboutTest::aboutWithoutAnchorKeepsItsPlace() {
  CAboutDetailCat about(nullptr, nullptr);
  about.move(123, 45);
  about.show();
  QCOMPARE(about.pos(), QPoint(123, 45));
}

QTEST_MAIN(FullScreenAboutTest)
#include "test_fullscreen_about.moc"
