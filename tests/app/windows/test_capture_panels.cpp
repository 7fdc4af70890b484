// The capture panels: camera switch, capture button bar with its mode
// slide and countdown fade, snapshot and recording overlays.
#include "FunctionBtnCat.h"
#include "OrvCameraMainPage.h"
#include "RecordDetailCat.h"
#include "SelectDeviceCat.h"
#include "SnapDetailCat.h"

#include "pavisk/IFrameDetail.h"
#include "pavisk/IRecSnapForm.h"
#include "pavisk/IRecordDetail.h"
#include "pavisk/ISelectDeviceClass.h"
#include "event_wait.h"

#include <QtTest>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets>

namespace {

// Presses the checked button and releases the pointer over `releaseOver`.
void slide(QPushButton* pressed, QWidget* releaseOver) {
  // Global centre of the release target. The cursor is moved there as well, so the release lands
  // over that widget whether the handler reads the event's position or the cursor's. Only a
  // release is sent, with no press before it.
  const QPoint global = releaseOver->mapToGlobal(releaseOver->rect().center());
  QCursor::setPos(global);
  // The event goes to the pressed button, so its local position is mapped into that button's
  // coordinates even when the point lies over another widget. Qt::NoButton as the held buttons
  // means nothing stays pressed after the release.
  QMouseEvent release(QEvent::MouseButtonRelease, pressed->mapFromGlobal(global), global,
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers the event synchronously, so the caller can check the bar's state right
  // after slide returns.
  QApplication::sendEvent(pressed, &release);
}

}  // namespace

// Each private slot is one test that QTEST_MAIN runs in turn. A slot ending in _data feeds rows to
// the slot of the same name, which reads them with QFETCH.
class CapturePanelsTest : public QObject {
  Q_OBJECT

 private slots:
  void cameraSwitchStartsOnTheGivenCamera_data();
  void cameraSwitchStartsOnTheGivenCamera();
  void cameraSwitchTogglesReachThePage();
  void cameraSwitchPlacement();
  void cameraSwitchCentresOnADesktopWideHost();
  void slideSwitchesMode_data();
  void slideSwitchesMode();
  void pageModeChangeWithoutLoop();
  void countdownRestartsFade();
  void barPlacementAndHeight_data();
  void barPlacementAndHeight();
  void recordStateAndFocus();
  void snapshotOverlay();
  void recordingOverlayBlanksAfterHide();
};

// Rows pair the index given to the switch with the camera it should start on. Out-of-range values
// are clamped: -1 starts on 0 and 3 starts on 1.
void CapturePanelsTest::cameraSwitchStartsOnTheGivenCamera_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<int>("current");
  QTest::newRow("outward") << 0 << 0;
  QTest::newRow("negative") << -1 << 0;
  QTest::newRow("inward") << 1 << 1;
  QTest::newRow("beyond") << 3 << 1;
}

// Whatever the starting index, forward stays 0 and backward stays 1. Building the panel must call
// nothing on the page, so the page's log stays empty.
void CapturePanelsTest::cameraSwitchStartsOnTheGivenCamera() {
  QFETCH(int, index);
  QFETCH(int, current);
  COrvCameraMainPage page;
  CSelectDeviceCat panel(nullptr, &page, &page, index);
  QCOMPARE(panel.GetCurrentDevice(), current);
  QCOMPARE(panel.GetForwardDevice(), 0);
  QCOMPARE(panel.GetBackwardDevice(), 1);
  QVERIFY(page.log.isEmpty());
}

// Checking the backward toggle alone should reach the page as two calls in this order: forward
// with 0, then backward with 1. The current camera becomes 1.
void CapturePanelsTest::cameraSwitchTogglesReachThePage() {
  COrvCameraMainPage page;
  CSelectDeviceCat panel(nullptr, &page, &page, 0);
  panel.Form()->get_btnBackward()->setChecked(true);
  QCOMPARE(page.log, (QStringList{"btnForwardClicked(0)", "btnBackwardClicked(1)"}));
  QCOMPARE(panel.GetCurrentDevice(), 1);
}

// After SetAnchor the switch sits 10 px in from the anchor's left edge and is centred vertically.
// For example, with the 400 px anchor and a panel 100 px tall, it sits at (10, 150).
void CapturePanelsTest::cameraSwitchPlacement() {
  QWidget anchor;
  anchor.setGeometry(100, 100, 600, 400);
  anchor.show();
  CSelectDeviceCat panel(&anchor, nullptr, &anchor, 0);
  panel.SetAnchor(&anchor, &anchor, false);
  QCOMPARE(panel.pos(), QPoint(10, (anchor.height() - panel.height()) / 2));
  panel.move(33, 44);
  // A spontaneous show event, as the window system sends, is built and delivered through notify.
  // It must leave a position the user set with move.
  QShowEvent spontaneous;
  QSpontaneKeyEvent::setSpontaneous(&spontaneous);
  qApp->notify(&panel, &spontaneous);
  QCOMPARE(panel.pos(), QPoint(33, 44));
  // A hide followed by a programmatic show re-centres the switch on its anchor again.
  panel.hide();
  panel.show();
  QCOMPARE(panel.pos(), QPoint(10, (anchor.height() - panel.height()) / 2));
}

// When a window above the anchor's parent is exactly desktop-wide, GetHostScreenHeight reports the
// desktop height. AdjustPosition then centres on the screen rather than on the anchor.
void CapturePanelsTest::cameraSwitchCentresOnADesktopWideHost() {
  const QRect desktop = QApplication::desktop()->geometry();
  QWidget host;
  host.setGeometry(0, 0, desktop.width(), 500);
  auto* page = new QWidget(&host);
  page->setGeometry(0, 100, desktop.width(), 300);
  auto* anchor = new QWidget(page);
  anchor->setGeometry(0, 0, 400, 300);
  win32::hwndOf(page);
  host.show();
  CSelectDeviceCat panel(anchor, nullptr, nullptr, 0);
  QCOMPARE(panel.GetHostScreenHeight(), desktop.height());
  panel.AdjustPosition();
  // The expected y is the screen-centre line mapped into the anchor's coordinates. For example, a
  // 1080 px desktop and a 100 px panel give global y 490.
  const int y = anchor->mapFromGlobal(QPoint(0, (desktop.height() - panel.height()) / 2)).y();
  QCOMPARE(panel.pos(), QPoint(10, y));
  // One pixel narrower than the desktop, and the host no longer counts, so the height drops to 0.
  host.resize(desktop.width() - 1, 500);
  QCOMPARE(panel.GetHostScreenHeight(), 0);
  host.resize(desktop.width(), 500);
  // Only windows above the anchor's direct parent count.
  auto* direct = new QWidget(&host);
  // The anchor here is itself a direct child of the desktop-wide host, so nothing above its parent
  // qualifies and the result is 0.
  CSelectDeviceCat directPanel(direct, nullptr, nullptr, 0);
  QCOMPARE(directPanel.GetHostScreenHeight(), 0);
}

// A mode change happens only when an enabled button is released over the other mode's button.
// Releasing over itself, or sliding a disabled button, changes nothing.
void CapturePanelsTest::slideSwitchesMode_data() {
  QTest::addColumn<bool>("overOther");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("switched");
  QTest::newRow("released over the other") << true << true << true;
  QTest::newRow("released over itself") << false << true << false;
  QTest::newRow("disabled button") << true << false << false;
}

void CapturePanelsTest::slideSwitchesMode() {
  QFETCH(bool, overOther);
  QFETCH(bool, enabled);
  QFETCH(bool, switched);
  COrvCameraMainPage page;
  CFunctionBtnCat bar(nullptr, &page, nullptr);
  // The bar starts in photo mode. It is shown and exposed first, so global mapping is real and the
  // child buttons' isVisible checks mean something.
  bar.Form()->get_btnPhoto()->setChecked(true);
  bar.show();
  QVERIFY(QTest::qWaitForWindowExposed(&bar));
  // The spy is made after setup, so it counts only what the slide emits.
  QSignalSpy modes(&bar, &CFunctionBtnCat::PreviewModeChanged);
  QPushButton* photo = bar.Form()->get_btnPhoto();
  photo->setEnabled(enabled);
  slide(photo, overOther ? bar.Form()->get_btnVideo() : photo);
  QCOMPARE(bar.Form()->get_btnVideo()->isChecked(), switched);
  QCOMPARE(modes.count(), switched ? 1 : 0);
  if (switched) {
    // false is the value that goes with the video button being checked. The video layout shows the
    // record button and hides the take-a-photo button.
    QCOMPARE(modes.at(0).at(0).toBool(), false);
    QVERIFY(bar.Form()->get_btnRecord()->isVisible());
    QVERIFY(!bar.Form()->get_btnTakeAPhoto()->isVisible());
  }
}

// The bar follows the page's mode signal and re-emits its own only when its mode actually changes.
// The count stays at 1 for a repeated false, so the two signals do not loop.
void CapturePanelsTest::pageModeChangeWithoutLoop() {
  COrvCameraMainPage page;
  CFunctionBtnCat bar(nullptr, &page, nullptr);
  bar.Form()->get_btnPhoto()->setChecked(true);
  bar.show();
  QSignalSpy modes(&bar, &CFunctionBtnCat::PreviewModeChanged);
  // Page and bar share a thread, so this emission runs the bar's slot before the next line.
  emit page.PreviewModeChanged(false);
  QVERIFY(bar.Form()->get_btnVideo()->isChecked());
  QCOMPARE(modes.count(), 1);
  // Putting the buttons out of step by hand shows that a repeated mode, though it emits nothing,
  // still re-applies the video layout.
  bar.Form()->get_btnRecord()->hide();
  bar.Form()->get_btnTakeAPhoto()->show();
  emit page.PreviewModeChanged(false);
  QCOMPARE(modes.count(), 1);
  QVERIFY(bar.Form()->get_btnRecord()->isVisible());
  QVERIFY(!bar.Form()->get_btnTakeAPhoto()->isVisible());
  emit page.PreviewModeChanged(true);
  QVERIFY(bar.Form()->get_btnPhoto()->isChecked());
  QCOMPARE(modes.count(), 2);
}

// Each countdown text restarts the fade. A second text with the flag set replaces the timeline
// with one running backward. Empty text clears the button, and the timeline lives on until it
// finishes and TextAnimation returns null.
void CapturePanelsTest::countdownRestartsFade() {
  CFunctionBtnCat bar(nullptr, nullptr, nullptr);
  QPushButton* photo = bar.Form()->get_btnTakeAPhoto();
  bar.SetCountdownText(QStringLiteral("3"), false);
  QTimeLine* first = bar.TextAnimation();
  QVERIFY(first);
  QCOMPARE(first->direction(), QTimeLine::Forward);
  // These are the expected frame range of the first, forward fade.
  QCOMPARE(first->startFrame(), 128);
  QCOMPARE(first->endFrame(), 255);
  QCOMPARE(photo->text(), QStringLiteral("3"));
  bar.SetCountdownText(QStringLiteral("2"), true);
  QVERIFY(bar.TextAnimation());
  QCOMPARE(bar.TextAnimation()->direction(), QTimeLine::Backward);
  // The backward timeline is placed at time 1000, so it starts from that end instead of from zero.
  QCOMPARE(bar.TextAnimation()->currentTime(), 1000);
  bar.ChangeTextColor(200);
  // ChangeTextColor writes its value into the alpha of the button's style-sheet colour.
  QVERIFY(photo->styleSheet().contains(QStringLiteral("rgba(255, 255, 255, 200)")));
  bar.SetCountdownText(QString(), false);
  QCOMPARE(photo->text(), QString());
  QVERIFY(bar.TextAnimation());
  QTRY_VERIFY_WITH_TIMEOUT(!bar.TextAnimation(), testsupport::kEventWaitMs);
}

// With no panel height the bar keeps its own height. With 900 its height becomes the panel height
// minus the vertical offset.
void CapturePanelsTest::barPlacementAndHeight_data() {
  QTest::addColumn<int>("panelHeight");
  QTest::addColumn<bool>("resized");
  QTest::newRow("no panel height") << 0 << false;
  QTest::newRow("tall panel") << 900 << true;
}

void CapturePanelsTest::barPlacementAndHeight() {
  QFETCH(int, panelHeight);
  QFETCH(bool, resized);
  QWidget anchor;
  anchor.setGeometry(0, 0, 800, 600);
  anchor.show();
  CFunctionBtnCat bar(&anchor, nullptr, nullptr);
  bar.SetPanelHeight(panelHeight);
  bar.show();
  const int heightBefore = bar.height();
  bar.AdjustPosition();
  // Offset centres the take-a-photo button against the anchor. If that button were 80 px tall,
  // offset would be (600 - 80) / 2 = 260, and with panel height 900 the bar would be 640 tall.
  const int offset = (anchor.height() - bar.Form()->get_btnTakeAPhoto()->height()) / 2;
  const QPoint g = anchor.mapToGlobal(QPoint(0, 0));
  // The bar is a top-level window in global coordinates. Its right edge is flush with the anchor's
  // right edge, and its top sits offset below the anchor's top.
  QCOMPARE(bar.pos(), QPoint(g.x() + anchor.width() - bar.width(), g.y() + offset));
  QCOMPARE(bar.height(), resized ? panelHeight - offset : heightBefore);
}

// Record state checks the record button and disables taking photos and the photo-mode button,
// while record itself stays enabled. Record focus swaps the checked-state picture.
// DisableButtons(true) disables record too.
void CapturePanelsTest::recordStateAndFocus() {
  CFunctionBtnCat bar(nullptr, nullptr, nullptr);
  bar.SetRecordState(true);
  QVERIFY(bar.Form()->get_btnRecord()->isChecked());
  QVERIFY(!bar.Form()->get_btnTakeAPhoto()->isEnabled());
  QVERIFY(!bar.Form()->get_btnPhoto()->isEnabled());
  QVERIFY(bar.Form()->get_btnRecord()->isEnabled());
  bar.SetRecordFocus(true);
  const QString style = bar.Form()->get_btnRecord()->styleSheet();
  QVERIFY(style.contains(QStringLiteral(
      "QPushButton:checked{border-image: url(:/WebCam/UI Resources/Camera/video_focus.png);}")));
  bar.SetRecordFocus(false);
  QVERIFY(bar.Form()->get_btnRecord()->styleSheet().contains(QStringLiteral(
      "QPushButton:checked{border-image: url(:/WebCam/UI Resources/Camera/video_normal.png);}")));
  bar.DisableButtons(true);
  QVERIFY(!bar.Form()->get_btnRecord()->isEnabled());
}

void CapturePanelsTest::snapshotOverlay() {
  QWidget anchorWindow;
  anchorWindow.setGeometry(200, 200, 300, 300);
  auto* anchor = new QWidget(&anchorWindow);
  anchor->setGeometry(150, 100, 40, 40);
  anchorWindow.show();
  CSnapDetailCat overlay(anchor, nullptr);
  // The arguments are title, time, detail and the fade flag. With the flag false a fade starts at
  // frame 20.
  overlay.SetDetailText(QStringLiteral("Self-timer"), QStringLiteral("5"), QString(), false);
  QCOMPARE(overlay.Form()->get_labelTitle()->text(), QStringLiteral("Self-timer"));
  QCOMPARE(overlay.Form()->get_labelTime()->text(), QStringLiteral("5"));
  QVERIFY(overlay.TextAnimation());
  QCOMPARE(overlay.TextAnimation()->startFrame(), 20);
  // An empty title leaves the earlier title in place rather than blanking it.
  overlay.SetDetailText(QString(), QString(), QStringLiteral("detail"), false);
  QCOMPARE(overlay.Form()->get_labelTitle()->text(), QStringLiteral("Self-timer"));
  overlay.ChangeTextColor(77);
  // ChangeTextColor sets the alpha of the time label's WindowText palette colour.
  QCOMPARE(overlay.Form()->get_labelTime()->palette().color(QPalette::WindowText).alpha(), 77);
  overlay.show();
  const QPoint g = anchor->mapToGlobal(QPoint(0, 0));
  // The overlay sits left of the anchor, centred on the anchor's top edge. For example, an anchor
  // near global (350, 300) with a 100×60 overlay gives (250, 270).
  QCOMPARE(overlay.pos(), QPoint(g.x() - overlay.width(), g.y() - overlay.height() / 2));
  overlay.ShowTimeLabel(false);
  QVERIFY(!overlay.Form()->get_labelTime()->isVisible());
}

// The recording overlay sits left of the anchor, centred on the anchor's bottom edge. Hiding
// blanks only the first of the second-row labels to a single space; every other label keeps its
// text.
void CapturePanelsTest::recordingOverlayBlanksAfterHide() {
  QWidget anchor;
  anchor.setGeometry(300, 300, 50, 40);
  anchor.show();
  CRecordDetailCat overlay(&anchor, nullptr);
  // The strings go to the title, labelDetail1, labelDetail2_1 and labelDetail2_2 in that order, as
  // the checks after hide confirm.
  overlay.SetDetailText("Recording", "00:01:02", "left", "right");
  overlay.show();
  const QPoint g = anchor.mapToGlobal(QPoint(0, 0));
  QCOMPARE(overlay.pos(),
           QPoint(g.x() - overlay.width(), g.y() + anchor.height() - overlay.height() / 2));
  overlay.hide();
  QCOMPARE(overlay.Form()->get_labelDetail2_1()->text(), QStringLiteral(" "));
  QCOMPARE(overlay.Form()->get_labelTitle()->text(), QStringLiteral("Recording"));
  QCOMPARE(overlay.Form()->get_labelDetail1()->text(), QStringLiteral("00:01:02"));
  QCOMPARE(overlay.Form()->get_labelDetail2_2()->text(), QStringLiteral("right"));
}

// QTEST_MAIN builds the QApplication and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(CapturePanelsTest)
#include "test_capture_panels.moc"
