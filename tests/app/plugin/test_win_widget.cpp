// Window embedding: the widget becomes a child of its native parent, the
// gesture configuration is applied when the system offers it, the focus
// crosses the border, and a modal child keeps the parent disabled.
#include "QWinWidget.h"
#include "event_wait.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Every configuration passed to the fake SetGestureConfig, in call order.
QList<winx::GESTURECONFIG> g_configs;
// When set, the fake fails the second call it records.
bool g_refuseSecond = false;

// Accepts only one configuration per call, of the expected size. A refused call is still recorded,
// so a refusal on the second call leaves two entries.
BOOL fakeSetGestureConfig(HWND, DWORD, UINT count, winx::GESTURECONFIG* config, UINT size) {
  if (count != 1 || size != sizeof(winx::GESTURECONFIG)) return FALSE;
  g_configs.append(*config);
  return !(g_refuseSecond && g_configs.size() == 2);
}
// Succeeds without doing anything; it only has to exist.
BOOL fakeGetGestureInfo(LPARAM, void*) { return TRUE; }
BOOL fakeCloseGestureInfoHandle(LPARAM) { return TRUE; }

// Publishes the fakes under their user32 names. With all false, CloseGestureInfoHandle stays
// missing.
void publishGestureFunctions(bool all) {
  win32::setFakeExport("user32.dll", "GetGestureInfo",
                       reinterpret_cast<void*>(&fakeGetGestureInfo));
  win32::setFakeExport("user32.dll", "SetGestureConfig",
                       reinterpret_cast<void*>(&fakeSetGestureConfig));
  if (all)
    win32::setFakeExport("user32.dll", "CloseGestureInfoHandle",
                         reinterpret_cast<void*>(&fakeCloseGestureInfoHandle));
}

}  // namespace

class WinWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();
  void becomesChildOfItsParent();
  void withoutParentStaysTopLevel();
  void gestureConfiguration();
  void gesturesMissingOrRefused_data();
  void gesturesMissingOrRefused();
  void modalChildDisablesParent();
  void tabPastLastChildReturnsToParent();
  void shiftTabFromParentFocusesLastChild();
};

// Removes the fakes, so a later test sees no gesture functions unless it publishes them. It also
// resets the Shift override and the recorded state.
void WinWidgetTest::cleanup() {
  win32::removeFakeExport("user32.dll", "GetGestureInfo");
  win32::removeFakeExport("user32.dll", "SetGestureConfig");
  win32::removeFakeExport("user32.dll", "CloseGestureInfoHandle");
  win32::setKeyStateOverride(VK_SHIFT, -1);
  g_configs.clear();
  g_refuseSecond = false;
}

void WinWidgetTest::becomesChildOfItsParent() {
  QWidget host;
  QWinWidget widget(win32::hwndOf(&host));
  // The widget takes the host as its Qt parent as well as its native parent.
  QCOMPARE(widget.parentWidget(), &host);
  QCOMPARE(widget.parentWindow(), win32::hwndOf(&host));
  // Its native window must carry the child style and both clipping styles.
  QCOMPARE(GetWindowLongW(win32::hwndOf(&widget), GWL_STYLE) &
               (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
           WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
}

void WinWidgetTest::withoutParentStaysTopLevel() {
  publishGestureFunctions(true);
  QWinWidget widget(nullptr);
  QVERIFY(widget.isWindow());
  // Even without a parent, the widget applies all four gesture settings when it is built.
  QCOMPARE(g_configs.size(), 4);
}

void WinWidgetTest::gestureConfiguration() {
  publishGestureFunctions(true);
  QWidget host;
  QWinWidget widget(win32::hwndOf(&host));
  QCOMPARE(g_configs.size(), 4);
  // Each gesture is wanted in this order, and only pan has a block value; the others block
  // nothing.
  const DWORD ids[] = {GID_PAN, GID_ZOOM, GID_ROTATE, GID_TWOFINGERTAP};
  for (int i = 0; i < 4; ++i) {
    QCOMPARE(g_configs[i].dwID, ids[i]);
    QCOMPARE(g_configs[i].dwWant, DWORD(1));
    QCOMPARE(g_configs[i].dwBlock, i == 0 ? DWORD(0x1E) : DWORD(0));
  }
}

void WinWidgetTest::gesturesMissingOrRefused_data() {
  QTest::addColumn<bool>("published");
  QTest::addColumn<bool>("allFunctions");
  QTest::addColumn<bool>("refuse");
  QTest::addColumn<int>("configs");
  QTest::addColumn<bool>("result");
  QTest::newRow("no gesture functions") << false << false << false << 0 << false;
  // With one of the three functions missing, SetGestureConfig is never called. A refused second
  // setting stops the sequence after two calls.
  QTest::newRow("one function missing") << true << false << false << 0 << false;
  QTest::newRow("second setting refused") << true << true << true << 2 << false;
  QTest::newRow("all applied") << true << true << false << 4 << true;
}

void WinWidgetTest::gesturesMissingOrRefused() {
  QFETCH(bool, published);
  QFETCH(bool, allFunctions);
  QFETCH(bool, refuse);
  QFETCH(int, configs);
  QFETCH(bool, result);
  // Built before the fakes are published, so construction applies nothing. The clear below also
  // drops anything recorded.
  QWinWidget widget(nullptr);
  g_configs.clear();
  if (published) publishGestureFunctions(allFunctions);
  g_refuseSecond = refuse;
  // Only this explicit call is counted.
  QCOMPARE(widget.ConfigureGestures(win32::hwndOf(&widget)), result);
  QCOMPARE(g_configs.size(), configs);
  // A null window handle reports failure. It is checked after the count, so any call it makes does
  // not change the count.
  QVERIFY(!widget.ConfigureGestures(nullptr));
}

void WinWidgetTest::modalChildDisablesParent() {
  QWidget host;
  host.resize(400, 300);
  host.show();
  auto* widget = new QWinWidget(win32::hwndOf(&host));
  widget->show();
  // A modal dialog owned by the embedded widget must disable the native host window.
  auto* dialog = new QDialog(widget, Qt::Dialog);
  dialog->setModal(true);
  dialog->show();
  QVERIFY(!IsWindowEnabled(win32::hwndOf(&host)));
  QVERIFY(!widget->isVisible());
  dialog->hide();
  // Hiding the dialog enables the host again.
  QVERIFY(IsWindowEnabled(win32::hwndOf(&host)));
  // The dialog is a child of the widget and is deleted with it.
  delete widget;
}

void WinWidgetTest::tabPastLastChildReturnsToParent() {
  QWidget host;
  host.resize(400, 300);
  // A focus target in the host outside the widget, so that Tab has somewhere to go.
  auto* outside = new QLineEdit(&host);
  host.show();
  QApplication::setActiveWindow(&host);
  auto* widget = new QWinWidget(win32::hwndOf(&host));
  auto* layout = new QVBoxLayout(widget);
  auto* first = new QLineEdit(widget);
  auto* last = new QLineEdit(widget);
  layout->addWidget(first);
  layout->addWidget(last);
  widget->show();
  last->setFocus();
  QTRY_VERIFY_WITH_TIMEOUT(last->hasFocus(), testsupport::kEventWaitMs);
  QTest::keyClick(last, Qt::Key_Tab);
  // Tab on the last child must move focus out of the embedded widget.
  QTRY_VERIFY_WITH_TIMEOUT(!widget->isAncestorOf(QApplication::focusWidget()),
                           testsupport::kEventWaitMs);
  Q_UNUSED(outside);
  delete widget;
}

void WinWidgetTest::shiftTabFromParentFocusesLastChild() {
  QWidget host;
  host.resize(400, 300);
  host.show();
  QApplication::setActiveWindow(&host);
  auto* widget = new QWinWidget(win32::hwndOf(&host));
  auto* layout = new QVBoxLayout(widget);
  auto* first = new QLineEdit(widget);
  auto* last = new QLineEdit(widget);
  layout->addWidget(first);
  layout->addWidget(last);
  // The widget itself takes no focus and passes it on to a child.
  widget->setFocusPolicy(Qt::NoFocus);
  widget->show();
  // The Shift override makes the result independent of the real keyboard.
  win32::setKeyStateOverride(VK_SHIFT, 1);
  // Sent directly, as the native parent would send it. With Shift down, the last child gets focus.
  SendMessageW(win32::hwndOf(widget), WM_SETFOCUS, 0, 0);
  QTRY_VERIFY_WITH_TIMEOUT(last->hasFocus(), testsupport::kEventWaitMs);
  win32::setKeyStateOverride(VK_SHIFT, 0);
  // With Shift up, the same message focuses the first child.
  SendMessageW(win32::hwndOf(widget), WM_SETFOCUS, 0, 0);
  QTRY_VERIFY_WITH_TIMEOUT(first->hasFocus(), testsupport::kEventWaitMs);
  delete widget;
}

QTEST_MAIN(WinWidgetTest)
#include "test_win_widget.moc"
