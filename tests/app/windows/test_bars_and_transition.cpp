// Title bar, tool bar and the snapshot transition.
#include "OrvCameraMainPage.h"
#include "TitlebarWidget.h"
#include "ToolbarWidget.h"
#include "TransitionPanel.h"

#include "pavisk/ITitlebarWidget.h"
#include "pavisk/TouchPushButton.h"

#include <QtTest>
#include <QtWidgets>

// Each test builds its own page or parent on the stack, so no state carries over between rows.
class BarsAndTransitionTest : public QObject {
  Q_OBJECT

 private slots:
  void winModeButtonFollowsState_data();
  void winModeButtonFollowsState();
  void winModeClickToggles();
  void titleButtonsReachThePage();
  void titleBarSpansThePage();
  void toolbarCoversAnchorBelowOffset_data();
  void toolbarCoversAnchorBelowOffset();
  void closeThenOpenBand_data();
  void closeThenOpenBand();
  void fadeModesSetOpacity_data();
  void fadeModesSetOpacity();
  void deletingARunningTransitionStopsIt();
};

void BarsAndTransitionTest::winModeButtonFollowsState_data() {
  // The state goes in the data table as an int and is turned back into Qt::WindowStates in the
  // test: the button is checked for normal and minimised, unchecked for maximised and full screen.
  QTest::addColumn<int>("states");
  QTest::addColumn<bool>("checked");
  QTest::newRow("normal") << int(Qt::WindowNoState) << true;
  QTest::newRow("minimised") << int(Qt::WindowMinimized) << true;
  QTest::newRow("maximised") << int(Qt::WindowMaximized) << false;
  QTest::newRow("full screen") << int(Qt::WindowFullScreen) << false;
}

void BarsAndTransitionTest::winModeButtonFollowsState() {
  QFETCH(int, states);
  QFETCH(bool, checked);
  COrvCameraMainPage page;
  TitlebarWidget bar(&page);
  // The slot is called directly; no window is shown and no real state change happens.
  bar.onWindowStateChanged(Qt::WindowStates(states));
  QCOMPARE(bar.Form()->get_btnWinMode()->isChecked(), checked);
}

void BarsAndTransitionTest::winModeClickToggles() {
  COrvCameraMainPage page;
  page.show();
  TitlebarWidget bar(&page);
  // The first toggle maximises and the second restores; onMinimize then minimises.
  bar.sltWinModeChanged();
  QVERIFY(page.windowState() & Qt::WindowMaximized);
  bar.sltWinModeChanged();
  QVERIFY(!(page.windowState() & Qt::WindowMaximized));
  bar.onMinimize();
  QVERIFY(page.windowState() & Qt::WindowMinimized);
}

void BarsAndTransitionTest::titleButtonsReachThePage() {
  COrvCameraMainPage page;
  TitlebarWidget bar(&page);
  bar.Form()->get_btnHelp()->click();
  bar.Form()->get_btnAbout()->click();
  bar.Form()->get_btnCloseWin()->click();
  // The log order follows the click order, and CloseWindow logs its own name.
  QCOMPARE(page.log, (QStringList{"slot_btnHelpClicked", "slot_btnAboutClicked", "CloseWindow"}));
}

void BarsAndTransitionTest::titleBarSpansThePage() {
  COrvCameraMainPage page;
  page.resize(640, 480);
  TitlebarWidget bar(&page);
  page.show();
  bar.show();
  // The bar sits at the page's top-left, as wide as the page at 640, with its own height.
  QCOMPARE(bar.geometry(), QRect(0, 0, 640, bar.height()));
}

void BarsAndTransitionTest::toolbarCoversAnchorBelowOffset_data() {
  QTest::addColumn<int>("offset");
  QTest::newRow("no title bar") << 0;
  QTest::newRow("below the title bar") << 48;
}

void BarsAndTransitionTest::toolbarCoversAnchorBelowOffset() {
  QFETCH(int, offset);
  COrvCameraMainPage page;
  page.resize(900, 600);
  auto* anchor = new QWidget(&page);
  anchor->setGeometry(0, 0, 900, 600);
  // Expected: flush with the anchor's right edge, top at offset, height the rest of 600; with
  // offset 48 that is y 48 and height 552.
  CToolbarWidget toolbar(anchor, &page, offset);
  page.show();
  toolbar.show();
  QCOMPARE(toolbar.geometry(), QRect(900 - toolbar.width(), offset, toolbar.width(), 600 - offset));
}

void BarsAndTransitionTest::closeThenOpenBand_data() {
  QTest::addColumn<int>("time");
  QTest::addColumn<int>("frame");
  QTest::addColumn<QRect>("band");
  // The frame is time times 480/1000, rounded down: 499 ms gives 239.52, so 239. Closing leaves a
  // band of y = frame and height 480 - 2*frame (120 gives 120, 240). After frame 240 the band
  // reopens with y = 480 - frame and height 2*frame - 480 (360 gives 120, 240).
  QTest::newRow("start: full height") << 0 << 0 << QRect(0, 0, 640, 480);
  QTest::newRow("closing") << 250 << 120 << QRect(0, 120, 640, 240);
  QTest::newRow("just before the middle") << 499 << 239 << QRect(0, 239, 640, 2);
  QTest::newRow("middle: opening starts") << 500 << 240 << QRect(0, 240, 640, 0);
  QTest::newRow("opening") << 750 << 360 << QRect(0, 120, 640, 240);
  QTest::newRow("end: full height") << 1000 << 480 << QRect(0, 0, 640, 480);
}

void BarsAndTransitionTest::closeThenOpenBand() {
  QFETCH(int, time);
  QFETCH(int, frame);
  QFETCH(QRect, band);
  QWidget parent;
  TransitionPanel panel(&parent);
  panel.SetMode(TransitionPanel::CloseThenOpen);
  panel.SetSize(QSize(640, 480));
  panel.SetDuration(1000);
  panel.SetPosition(QPoint(5, 6));
  panel.StartTransition();
  QCOMPARE(panel.geometry(), QRect(5, 6, 640, 480));
  // The last frame equals the height set with SetSize, 480 here.
  QCOMPARE(panel.TimeLine()->endFrame(), 480);
  // With the time line paused, the time set here holds, and the band follows only the frameChanged
  // call below.
  panel.TimeLine()->setPaused(true);
  panel.TimeLine()->setCurrentTime(time);
  panel.frameChanged(frame);
  QCOMPARE(panel.Band(), band);
}

void BarsAndTransitionTest::fadeModesSetOpacity_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("frame");
  QTest::addColumn<double>("opacity");
  // Fade modes end at frame 100 whatever the size or duration. Opacity is frame/100 fading in (50
  // gives 0.5) and 1 - frame/100 fading out.
  QTest::newRow("fade out start") << int(TransitionPanel::FadeOut) << 0 << 1.0;
  QTest::newRow("fade out end") << int(TransitionPanel::FadeOut) << 100 << 0.0;
  QTest::newRow("fade in start") << int(TransitionPanel::FadeIn) << 0 << 0.0;
  QTest::newRow("fade in middle") << int(TransitionPanel::FadeIn) << 50 << 0.5;
}

void BarsAndTransitionTest::fadeModesSetOpacity() {
  QFETCH(int, mode);
  QFETCH(int, frame);
  QFETCH(double, opacity);
  TransitionPanel panel(nullptr);
  panel.SetMode(mode);
  panel.SetSize(QSize(320, 240));
  panel.SetDuration(400);
  panel.StartTransition();
  QCOMPARE(panel.TimeLine()->endFrame(), 100);
  // Stopped, so only the direct frameChanged call sets the opacity.
  panel.TimeLine()->stop();
  panel.frameChanged(frame);
  // Compared within 0.01 because windowOpacity need not return exactly the value set.
  QVERIFY(qAbs(panel.windowOpacity() - opacity) < 0.01);
  // Fades never narrow the band; it stays the whole panel.
  QCOMPARE(panel.Band(), QRect(0, 0, 320, 240));
  QVERIFY(panel.isVisible());
}

void BarsAndTransitionTest::deletingARunningTransitionStopsIt() {
  QWidget parent;
  auto* panel = new TransitionPanel(&parent);
  panel->SetMode(TransitionPanel::CloseThenOpen);
  panel->SetSize(QSize(100, 100));
  panel->SetDuration(100);
  int finishedCount = 0;
  connect(panel, &TransitionPanel::finished, [&] { ++finishedCount; });
  panel->StartTransition();
  // The QPointer turns null when the time line is deleted, which is what the next check relies on.
  QPointer<QTimeLine> line(panel->TimeLine());
  QCOMPARE(line->state(), QTimeLine::Running);
  delete panel;
  QVERIFY(!line);
  // 250 ms is well past the 100 ms duration, so a time line that survived would have emitted
  // finished by now.
  QTest::qWait(250);
  QCOMPARE(finishedCount, 0);
}

QTEST_MAIN(BarsAndTransitionTest)
#include "test_bars_and_transition.moc"
