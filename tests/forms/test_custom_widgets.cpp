// The three custom widgets: the title frame moves and maximises its window,
// the grip resizes it within its limits and its monitor, the touch button
// turns a held contact into rightButtonClicked().
#include "GestureInfo.h"

#include "pavisk/QDragTitle.h"
#include "pavisk/ResizePushButton.h"
#include "pavisk/TouchPushButton.h"

#include <windows.h>

#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

void sendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons,
               Qt::MouseEventSource source = Qt::MouseEventNotSynthesized) {
  // The local position is mapped from the global one, so a widget reading either sees one
  // consistent point. sendEvent delivers it at once, so results can be checked on the next line.
  const QPointF local = target->mapFromGlobal(global);
  QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier, source);
  QApplication::sendEvent(target, &event);
}

void drag(QWidget* target, const QPoint& from, const QPoint& to) {
  // Press, one move with the left button held, then release at the end point: one complete left
  // drag.
  sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  sendMouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  sendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A top-level window with an inner widget that holds the custom widget.
struct Window {
  // The top window is owned here, and inner, its child, is deleted with it.
  std::unique_ptr<QWidget> top{new QWidget};
  QWidget* inner = new QWidget(top.get());

  Window() {
    // 300x200 matches the size the resize rows grow from, for example a travel of (50, 40) gives
    // 350x240.
    top->setGeometry(100, 100, 300, 200);
    auto* layout = new QVBoxLayout(top.get());
    layout->addWidget(inner);
  }
};

// Exposes the native message entry of the button.
class TestTouchButton : public TouchPushButton {
 public:
  using TouchPushButton::TouchPushButton;
  // A contact starts with zero wParam and lParam.
  void contactBegins() { handleNativeMessage(kMsgContactBegins, 0, 0); }
  // The handle goes in lParam, the slot GetGestureInfo receives.
  void gesture(std::intptr_t handle) { handleNativeMessage(kMsgGesture, 0, handle); }
};

// Read and written by the fake GetGestureInfo, and set by each test before it sends a gesture.
DWORD g_gestureId = 0;
UINT g_gestureSizeSeen = 0;

BOOL fakeGetGestureInfo(LPARAM, pavisk::GestureInfo* info) {
  // Records the size the button put in cbSize, then reports the steered gesture id and always
  // succeeds.
  g_gestureSizeSeen = info->cbSize;
  info->dwID = g_gestureId;
  return TRUE;
}

// The hold timer fires in the event loop once its time has passed; a wait
// that ends late (a busy machine) may end before the loop saw it due, so
// events are processed once more after it.
void waitForHold() {
  QTest::qWait(TouchPushButton::kHoldMilliseconds + 150);
  QCoreApplication::processEvents();
}

// Pressing and releasing at the centre keeps the pointer on the button, so a release that isn't a
// hold counts as a click.
void press(QWidget* w) { QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

void release(QWidget* w) {
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

}  // namespace

class CustomWidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after each test so a replaced GetGestureInfo doesn't carry over into the next test.
  void cleanup() { win32::resetFakeExports(); }

  void windowIsTopMostAncestorAtConstruction();
  void dragMovesWindowByPointerTravel_data();
  void dragMovesWindowByPointerTravel();
  void dragStartsAgainAfterRestore();
  void doubleClickTogglesMaximised_data();
  void doubleClickTogglesMaximised();
  void resizeClamps_data();
  void resizeClamps();
  void resizeOfMaximisedWindowDoesNothing();
  void windowDeletedAfterTheWidgetMovedAway();

  void shortContactClicks();
  void longContactEmitsRightButtonClicked();
  void disabledButtonNeverHolds();
  void gestureEnd_data();
  void gestureEnd();
  void staleHoldFlagAfterShortContact();
  void heldTouchPressDrivesLongPress();
  void nativeMessagesArriveThroughTheBus();
};

void CustomWidgetsTest::windowIsTopMostAncestorAtConstruction() {
  Window w;
  // A window in the middle of the chain is not what the widgets move.
  auto* popup = new QWidget(w.inner, Qt::Window);
  auto* title = new QDragTitle(popup);
  auto* grip = new ResizePushButton(popup);
  QCOMPARE(title->dragWindow(), w.top.get());
  QCOMPARE(grip->resizeWindow(), w.top.get());

  QWidget other;
  // Moving the title to another parent doesn't change the window it drags, which stays the one
  // found at construction.
  title->setParent(&other);
  QCOMPARE(title->dragWindow(), w.top.get());
  title->setParent(popup);

  // With nullptr as first argument the title drags itself. Given popup, it drags w.inner.
  QDragTitle orphan(nullptr, w.inner);
  QCOMPARE(orphan.dragWindow(), static_cast<QWidget*>(&orphan));
  QDragTitle given(popup, w.inner);
  QCOMPARE(given.dragWindow(), w.inner);
  ResizePushButton lone;
  QCOMPARE(lone.resizeWindow(), static_cast<QWidget*>(&lone));
}

void CustomWidgetsTest::dragMovesWindowByPointerTravel_data() {
  QTest::addColumn<int>("state");
  QTest::addColumn<bool>("moves");
  QTest::newRow("normal") << int(Qt::WindowNoState) << true;
  QTest::newRow("maximised") << int(Qt::WindowMaximized) << false;
  QTest::newRow("minimised") << int(Qt::WindowMinimized) << false;
  QTest::newRow("full screen") << int(Qt::WindowFullScreen) << false;
}

void CustomWidgetsTest::dragMovesWindowByPointerTravel() {
  QFETCH(int, state);
  QFETCH(bool, moves);
  Window w;
  auto* title = new QDragTitle(w.inner);
  w.top->setWindowState(Qt::WindowStates(state));
  const QPoint before = w.top->pos();
  // The pointer travels (170-120, 140-110) = (50, 30), and only a window in the normal state moves
  // by that much.
  drag(title, QPoint(120, 110), QPoint(170, 140));
  QCOMPARE(w.top->pos(), moves ? before + QPoint(50, 30) : before);

  // A right-button drag never moves it.
  sendMouse(title, QEvent::MouseButtonPress, QPoint(120, 110), Qt::RightButton, Qt::RightButton);
  // Travel with only the right button held.
  sendMouse(title, QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::RightButton);
  QCOMPARE(w.top->pos(), moves ? before + QPoint(50, 30) : before);
}

void CustomWidgetsTest::dragStartsAgainAfterRestore() {
  Window w;
  auto* title = new QDragTitle(w.inner);
  // The press comes while the window is maximised, and the restore before the move doesn't start a
  // drag.
  w.top->setWindowState(Qt::WindowMaximized);
  sendMouse(title, QEvent::MouseButtonPress, QPoint(120, 110), Qt::LeftButton, Qt::LeftButton);
  w.top->setWindowState(Qt::WindowNoState);
  const QPoint before = w.top->pos();
  sendMouse(title, QEvent::MouseMove, QPoint(170, 140), Qt::NoButton, Qt::LeftButton);
  QCOMPARE(w.top->pos(), before);  // the press on the maximised window started nothing
  sendMouse(title, QEvent::MouseButtonRelease, QPoint(170, 140), Qt::LeftButton, Qt::NoButton);
  // A fresh press after the release drags again, here by (10, 15).
  drag(title, QPoint(120, 110), QPoint(130, 125));
  QCOMPARE(w.top->pos(), before + QPoint(10, 15));
}

void CustomWidgetsTest::doubleClickTogglesMaximised_data() {
  QTest::addColumn<int>("state");
  QTest::addColumn<int>("button");
  QTest::addColumn<bool>("maximisedAfter");
  QTest::newRow("normal, left") << int(Qt::WindowNoState) << int(Qt::LeftButton) << true;
  QTest::newRow("maximised, left") << int(Qt::WindowMaximized) << int(Qt::LeftButton) << false;
  QTest::newRow("full screen, left") << int(Qt::WindowFullScreen) << int(Qt::LeftButton) << false;
  QTest::newRow("normal, right") << int(Qt::WindowNoState) << int(Qt::RightButton) << false;
}

void CustomWidgetsTest::doubleClickTogglesMaximised() {
  QFETCH(int, state);
  QFETCH(int, button);
  QFETCH(bool, maximisedAfter);
  Window w;
  auto* title = new QDragTitle(w.inner);
  w.top->setWindowState(Qt::WindowStates(state));
  w.top->show();
  // The window is shown and exposed first, so the double click acts on a real window state.
  QVERIFY(QTest::qWaitForWindowExposed(w.top.get()));
  const auto mouseButton = Qt::MouseButton(button);
  sendMouse(title, QEvent::MouseButtonDblClick, title->mapToGlobal(QPoint(2, 2)), mouseButton,
            mouseButton);
  QCOMPARE(bool(w.top->windowState() & Qt::WindowMaximized), maximisedAfter);
  // A left double click on a full-screen window also ends full screen, without maximising it.
  if (state == Qt::WindowFullScreen) QVERIFY(!(w.top->windowState() & Qt::WindowFullScreen));
}

void CustomWidgetsTest::resizeClamps_data() {
  // The primary monitor's geometry builds the rows that clamp to it or lie outside it.
  const QRect monitor = QGuiApplication::primaryScreen()->geometry();
  QTest::addColumn<QPoint>("windowPos");
  QTest::addColumn<QSize>("maximum");
  QTest::addColumn<QPoint>("travel");
  QTest::addColumn<QSize>("expected");
  const QPoint onScreen = monitor.topLeft() + QPoint(10, 10);
  // The window starts at 300x200 with minimum 200x150. A travel of (50, 40) gives 350x240, a large
  // negative one stops at the minimum, the maximum caps at 320x230, and a huge travel stops at the
  // monitor size.
  QTest::newRow("grows by the travel")
      << onScreen << QSize(5000, 5000) << QPoint(50, 40) << QSize(350, 240);
  QTest::newRow("minimum") << onScreen << QSize(5000, 5000) << QPoint(-1000, -1000)
                           << QSize(200, 150);
  QTest::newRow("maximum") << onScreen << QSize(320, 230) << QPoint(500, 500) << QSize(320, 230);
  QTest::newRow("monitor") << onScreen << QSize(9000, 9000) << QPoint(20000, 20000)
                           << monitor.size();
  // Placed beyond the monitor, the window is held only by its maximum, 7000x6000.
  QTest::newRow("off every monitor: maximum only")
      << QPoint(monitor.right() + 5000, monitor.bottom() + 5000) << QSize(7000, 6000)
      << QPoint(20000, 20000) << QSize(7000, 6000);
}

void CustomWidgetsTest::resizeClamps() {
  QFETCH(QPoint, windowPos);
  QFETCH(QSize, maximum);
  QFETCH(QPoint, travel);
  QFETCH(QSize, expected);
  Window w;
  w.top->setMinimumSize(200, 150);
  w.top->setMaximumSize(maximum);
  w.top->setGeometry(QRect(windowPos, QSize(300, 200)));
  auto* grip = new ResizePushButton(w.inner);
  // The grip reacts to the travel alone, so any start point works, and the window's position must
  // not change.
  const QPoint start(500, 500);
  drag(grip, start, start + travel);
  QCOMPARE(w.top->size(), expected);
  QCOMPARE(w.top->pos(), windowPos);
}

void CustomWidgetsTest::resizeOfMaximisedWindowDoesNothing() {
  Window w;
  auto* grip = new ResizePushButton(w.inner);
  // A maximised window keeps its size under the grip.
  w.top->setWindowState(Qt::WindowMaximized);
  const QSize before = w.top->size();
  drag(grip, QPoint(500, 500), QPoint(560, 560));
  QCOMPARE(w.top->size(), before);
}

// Title and grip moved into another window, their first window deleted:
// they let go of it, and a press, drag or double click does nothing.
void CustomWidgetsTest::windowDeletedAfterTheWidgetMovedAway() {
  auto first = std::make_unique<Window>();
  Window second;
  auto* title = new QDragTitle(first->inner);
  auto* grip = new ResizePushButton(first->inner);
  title->setParent(second.inner);
  grip->setParent(second.inner);
  // Deleting the first window destroys its children, but the title and grip were already moved
  // into the second window, so they survive. Both then report no window.
  first.reset();
  QVERIFY(!title->dragWindow());
  QVERIFY(!grip->resizeWindow());
  const QRect before = second.top->geometry();
  drag(title, QPoint(120, 110), QPoint(170, 140));
  drag(grip, QPoint(500, 500), QPoint(560, 560));
  sendMouse(title, QEvent::MouseButtonDblClick, QPoint(120, 110), Qt::LeftButton, Qt::LeftButton);
  // None of the three inputs moves, resizes or maximises the second window.
  QCOMPARE(second.top->geometry(), before);
  QCOMPARE(second.top->windowState(), Qt::WindowNoState);
}

void CustomWidgetsTest::shortContactClicks() {
  TestTouchButton button;
  QSignalSpy clicked(&button, &QAbstractButton::clicked);
  QSignalSpy right(&button, &TouchPushButton::rightButtonClicked);
  // The contact alone makes the button look pressed, before any mouse event.
  button.contactBegins();
  QVERIFY(button.isDown());
  press(&button);
  // The release comes before the hold time, so it is a plain click and no right click.
  release(&button);
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(right.count(), 0);
}

void CustomWidgetsTest::longContactEmitsRightButtonClicked() {
  TestTouchButton button;
  QSignalSpy clicked(&button, &QAbstractButton::clicked);
  QSignalSpy right(&button, &TouchPushButton::rightButtonClicked);
  button.contactBegins();
  press(&button);
  // The hold time passes while the contact lasts, so the release emits rightButtonClicked instead
  // of clicked and the button comes back up.
  waitForHold();
  release(&button);
  QCOMPARE(right.count(), 1);
  QCOMPARE(clicked.count(), 0);
  QVERIFY(!button.isDown());
  // The hold is used up: the next plain click is a click.
  press(&button);
  release(&button);
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(right.count(), 1);
}

void CustomWidgetsTest::disabledButtonNeverHolds() {
  TestTouchButton button;
  QSignalSpy right(&button, &TouchPushButton::rightButtonClicked);
  // A disabled button neither looks pressed nor arms a hold, so nothing fires after re-enabling
  // and clicking.
  button.setEnabled(false);
  button.contactBegins();
  QVERIFY(!button.isDown());
  waitForHold();
  button.setEnabled(true);
  press(&button);
  release(&button);
  QCOMPARE(right.count(), 0);
}

void CustomWidgetsTest::gestureEnd_data() {
  QTest::addColumn<bool>("exported");
  QTest::addColumn<int>("gestureId");
  QTest::addColumn<bool>("released");
  // Gesture id 2 ends the contact and id 3 does not. Without GetGestureInfo the button cannot read
  // the id, so the contact goes on.
  QTest::newRow("gesture end") << true << 2 << true;
  QTest::newRow("other gesture") << true << 3 << false;
  QTest::newRow("no GetGestureInfo") << false << 2 << false;
}

void CustomWidgetsTest::gestureEnd() {
  QFETCH(bool, exported);
  QFETCH(int, gestureId);
  QFETCH(bool, released);
  if (exported)
    win32::setFakeExport(QStringLiteral("user32.dll"), "GetGestureInfo",
                         reinterpret_cast<void*>(&fakeGetGestureInfo));
  g_gestureId = DWORD(gestureId);
  g_gestureSizeSeen = 0;
  TestTouchButton button;
  QSignalSpy right(&button, &TouchPushButton::rightButtonClicked);
  button.contactBegins();
  button.gesture(0x1234);
  // An ended contact is no longer down, and the hold later fires only for a contact that went on.
  QCOMPARE(button.isDown(), !released);
  // The button fills in cbSize with kGestureInfoSize before asking for the gesture.
  if (exported) QCOMPARE(g_gestureSizeSeen, pavisk::kGestureInfoSize);
  waitForHold();
  release(&button);
  QCOMPARE(right.count(), released ? 0 : 1);
}

// A short contact used to leave the hold armed, so a later ordinary click
// turned into a long press.
void CustomWidgetsTest::staleHoldFlagAfterShortContact() {
  TestTouchButton button;
  QSignalSpy clicked(&button, &QAbstractButton::clicked);
  QSignalSpy right(&button, &TouchPushButton::rightButtonClicked);
  button.contactBegins();
  press(&button);
  // The short contact ends before the wait, and no right click may come from it afterwards.
  release(&button);
  waitForHold();
  press(&button);
  release(&button);
  QCOMPARE(clicked.count(), 2);
  QCOMPARE(right.count(), 0);
}

void CustomWidgetsTest::heldTouchPressDrivesLongPress() {
  TestTouchButton button;
  button.resize(40, 30);
  QSignalSpy clicked(&button, &QAbstractButton::clicked);
  QSignalSpy right(&button, &TouchPushButton::rightButtonClicked);
  const QPoint centre = button.mapToGlobal(button.rect().center());
  // A press marked as made by Qt from touch starts the hold by itself, without any native contact
  // message.
  sendMouse(&button, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton,
            Qt::MouseEventSynthesizedByQt);
  waitForHold();
  sendMouse(&button, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton,
            Qt::MouseEventSynthesizedByQt);
  QCOMPARE(right.count(), 1);
  QCOMPARE(clicked.count(), 0);
}

void CustomWidgetsTest::nativeMessagesArriveThroughTheBus() {
  TouchPushButton button;
  // Messages go to the button's native window, so they travel the real message path to the button.
  const HWND window = win32::hwndOf(&button);
  SendMessageW(window, TouchPushButton::kMsgContactBegins, 0, 0);
  QVERIFY(button.isDown());
  g_gestureId = pavisk::kGestureEnd;
  win32::setFakeExport(QStringLiteral("user32.dll"), "GetGestureInfo",
                       reinterpret_cast<void*>(&fakeGetGestureInfo));
  // lParam 1 stands for the gesture handle. The fake reports kGestureEnd, so the contact ends and
  // the button comes up.
  SendMessageW(window, TouchPushButton::kMsgGesture, 0, 1);
  QVERIFY(!button.isDown());
}

// QTEST_MAIN creates a full application object, which these widget tests need.
QTEST_MAIN(CustomWidgetsTest)
#include "test_custom_widgets.moc"
