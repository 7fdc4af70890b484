// Window handles of widgets: lookups, parenting, styles, show states,
// geometry, focus, enabling and local FindWindowW.
#include <windows.h>

#include <QtTest>
#include <QtWidgets>

#include "event_wait.h"

// Test object for the Win32 window layer over Qt widgets. No slot uses another slot's widgets, so
// the slots can run in any order.
class TestWin32Window : public QObject {
  Q_OBJECT
 private slots:
  void handleRoundTrip();
  void parentIsNearestNativeAncestor();
  void embedAsChildLikeThePluginObject();
  void styleWordsKeptWithLiveBits();
  void showCommands_data();
  void showCommands();
  void geometry();
  void enableAndFocus();
  void findLocalWindow();
  void desktopWindow();
  void keyStateOverride();
  void invalidHandles();
};

// Handles must map both ways between widget and HWND. Deleting the widget must make its handle
// invalid, and IsWindow on a null handle is expected to be false.
void TestWin32Window::handleRoundTrip() {
  auto* w = new QWidget;
  const HWND hwnd = win32::hwndOf(w);
  QVERIFY(hwnd);
  QCOMPARE(win32::widgetOf(hwnd), w);
  QVERIFY(IsWindow(hwnd));
  delete w;
  QVERIFY(!IsWindow(hwnd));
  QVERIFY(!IsWindow(nullptr));
}

void TestWin32Window::parentIsNearestNativeAncestor() {
  QWidget top;
  auto* middle = new QWidget(&top);
  auto* leaf = new QWidget(middle);
  auto* alien = new QWidget(leaf);
  const HWND leafHwnd = win32::hwndOf(leaf);  // Qt makes the ancestors native too
  QCOMPARE(GetParent(leafHwnd), win32::hwndOf(middle));
  QCOMPARE(GetParent(win32::hwndOf(middle)), win32::hwndOf(&top));
  QCOMPARE(GetParent(win32::hwndOf(&top)), HWND(nullptr));
  // The grandchild was never asked for a handle, so it stays alien and has no window id of its
  // own.
  QVERIFY(!alien->internalWinId());
}

void TestWin32Window::embedAsChildLikeThePluginObject() {
  QWidget host;
  host.resize(640, 480);
  host.show();
  // A frameless subwindow is shown at top level first. It is then turned into a child by rewriting
  // its style word before SetParent, as a page embedded in a host would be.
  QWidget page(nullptr, Qt::SubWindow | Qt::FramelessWindowHint);
  page.show();
  const HWND pageHwnd = win32::hwndOf(&page);
  LONG style = GetWindowLongW(pageHwnd, GWL_STYLE);
  style &= ~(WS_CAPTION | WS_POPUP);
  style |= WS_CHILD;
  SetWindowLongW(pageHwnd, GWL_STYLE, style);
  // SetParent returns the previous parent, which is null for a top-level page. Qt's widget parent
  // is expected to follow the native one.
  QCOMPARE(SetParent(pageHwnd, win32::hwndOf(&host)), HWND(nullptr));
  QCOMPARE(page.parentWidget(), &host);
  QVERIFY(!page.isWindow());
  QVERIFY(page.isVisible());  // visibility survives re-parenting
  QCOMPARE(GetParent(pageHwnd), win32::hwndOf(&host));
  QCOMPARE(win32::hwndOf(&page), pageHwnd);
  RECT r;
  GetWindowRect(win32::hwndOf(&host), &r);
  // Only the width and height of the host's window rectangle are used, so the page's top-left
  // corner stays at 0,0 inside the host.
  page.setGeometry(0, 0, r.right - r.left, r.bottom - r.top);
  QCOMPARE(page.size(), host.frameGeometry().size());  // the window rectangle has the frame
  // A second host takes it over.
  QWidget second;
  second.show();
  // The second SetParent must report the first host as the previous parent, so every move is
  // tracked and not only the first.
  QCOMPARE(SetParent(pageHwnd, win32::hwndOf(&second)), win32::hwndOf(&host));
  QCOMPARE(page.parentWidget(), &second);
  // Locals are destroyed in reverse order, so second goes first and would delete page, a stack
  // object, as its child. Detaching page avoids that double destruction.
  page.setParent(nullptr);
}

void TestWin32Window::styleWordsKeptWithLiveBits() {
  QWidget w;
  const HWND hwnd = win32::hwndOf(&w);
  const LONG initial = GetWindowLongW(hwnd, GWL_STYLE);
  // The widget is not shown yet, so WS_VISIBLE is off. Being top-level, it carries a caption.
  QVERIFY(!(initial & WS_VISIBLE));
  QVERIFY(initial & WS_CAPTION);
  // SetWindowLongW returns the previous word, which must equal the style read just before.
  QCOMPARE(SetWindowLongW(hwnd, GWL_STYLE, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), initial);
  QCOMPARE(GetWindowLongW(hwnd, GWL_STYLE), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  w.show();
  w.setEnabled(false);
  // Showing and disabling add WS_VISIBLE and WS_DISABLED to the stored word. The bits written by
  // hand stay as they were.
  QCOMPARE(GetWindowLongW(hwnd, GWL_STYLE),
           WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE | WS_DISABLED);
  // The extended style word is kept apart from the style word and reads back exactly as written.
  SetWindowLongW(hwnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  QCOMPARE(GetWindowLongW(hwnd, GWL_EXSTYLE), LONG(WS_EX_TOOLWINDOW));
}

// Each row gives a ShowWindow command and the visible, minimized and maximized states expected
// after it.
void TestWin32Window::showCommands_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<bool>("visible");
  QTest::addColumn<bool>("iconic");
  QTest::addColumn<bool>("zoomed");
  QTest::newRow("hide") << SW_HIDE << false << false << false;
  QTest::newRow("show") << SW_SHOW << true << false << false;
  QTest::newRow("minimize") << SW_MINIMIZE << true << true << false;
  QTest::newRow("maximize") << SW_SHOWMAXIMIZED << true << false << true;
  QTest::newRow("restore") << SW_RESTORE << true << false << false;
}

void TestWin32Window::showCommands() {
  QFETCH(int, command);
  QFETCH(bool, visible);
  QFETCH(bool, iconic);
  QFETCH(bool, zoomed);
  QWidget w;
  const HWND hwnd = win32::hwndOf(&w);
  // Only the restore row shows the widget (minimized) before ShowWindow. ShowWindow returns
  // whether the window was visible before the call, so only that row expects a nonzero result.
  if (command == SW_RESTORE) w.showMinimized();
  const BOOL wasVisible = ShowWindow(hwnd, command);
  QCOMPARE(wasVisible != FALSE, command == SW_RESTORE);
  QCOMPARE(IsWindowVisible(hwnd) != FALSE, visible);
  QCOMPARE(IsIconic(hwnd) != FALSE, iconic);
  QCOMPARE(IsZoomed(hwnd) != FALSE, zoomed);
}

void TestWin32Window::geometry() {
  QWidget top;
  top.setGeometry(100, 50, 300, 200);
  auto* child = new QWidget(&top);
  child->setGeometry(10, 20, 30, 40);
  top.show();
  // Rectangles are read only after the top window is exposed.
  QVERIFY(QTest::qWaitForWindowExposed(&top));
  RECT r;
  QVERIFY(GetWindowRect(win32::hwndOf(child), &r));
  const QPoint origin = child->mapToGlobal(QPoint(0, 0));
  // GetWindowRect is in screen coordinates, so the child's left edge equals its origin mapped to
  // global, not the 10 set through setGeometry.
  QCOMPARE(r.left, origin.x());
  QCOMPARE(r.top, origin.y());
  QCOMPARE(r.right - r.left, 30);
  // The client rectangle starts at 0,0, so right and bottom equal the 300 x 200 size.
  QVERIFY(GetClientRect(win32::hwndOf(&top), &r));
  QCOMPARE(r.right, 300);
  QCOMPARE(r.bottom, 200);
  // MoveWindow takes coordinates relative to the parent's client area, and the result must reach
  // the Qt widget's geometry.
  QVERIFY(MoveWindow(win32::hwndOf(child), 1, 2, 50, 60, FALSE));
  QCOMPARE(child->geometry(), QRect(1, 2, 50, 60));
  // SWP_NOMOVE keeps the 1,2 position and SWP_NOZORDER ignores HWND_TOP, so only the size changes,
  // to 70 x 80.
  QVERIFY(SetWindowPos(win32::hwndOf(child), HWND_TOP, 0, 0, 70, 80, SWP_NOMOVE | SWP_NOZORDER));
  QCOMPARE(child->geometry(), QRect(1, 2, 70, 80));
}

void TestWin32Window::enableAndFocus() {
  QWidget top;
  auto* panel = new QWidget(&top);
  auto* edit = new QLineEdit(panel);
  // The handle of this line edit is taken before show, so it is native. The other edit stays alien
  // inside panel.
  auto* native = new QLineEdit(&top);
  const HWND nativeHwnd = win32::hwndOf(native);
  top.show();
  QVERIFY(QTest::qWaitForWindowActive(&top));
  // EnableWindow returns whether the window was disabled before the call: FALSE the first time,
  // TRUE after disabling.
  QCOMPARE(EnableWindow(nativeHwnd, FALSE), FALSE);
  QVERIFY(!native->isEnabled());
  QCOMPARE(EnableWindow(nativeHwnd, TRUE), TRUE);
  QVERIFY(native->isEnabled());
  edit->setFocus();
  QVERIFY(!edit->internalWinId());
  QCOMPARE(GetFocus(), win32::hwndOf(panel));  // an alien widget: its nearest native window
  // SetFocus returns the window that held focus, which is panel's window since it held focus for
  // the alien edit.
  QCOMPARE(SetFocus(nativeHwnd), win32::hwndOf(panel));
  // Focus reaches the Qt side only after events are processed, so the check retries for up to the
  // shared event wait.
  QTRY_VERIFY_WITH_TIMEOUT(native->hasFocus(), testsupport::kEventWaitMs);
  QCOMPARE(GetFocus(), nativeHwnd);
}

void TestWin32Window::findLocalWindow() {
  QWidget w;
  w.setWindowTitle(QStringLiteral("Zelo Camera"));
  w.show();
  // A title differing only in case still matches, and a null class matches any class.
  QCOMPARE(FindWindowW(u"QWidget", u"zelo camera"), win32::hwndOf(&w));
  QCOMPARE(FindWindowW(nullptr, u"Zelo Camera"), win32::hwndOf(&w));
  // A wrong class or a wrong title each give null.
  QCOMPARE(FindWindowW(u"QTool", u"Zelo Camera"), HWND(nullptr));
  QCOMPARE(FindWindowW(u"QWidget", u"Another"), HWND(nullptr));
  WCHAR text[6];
  // With a 6-character buffer, 5 characters plus the terminator are copied, and the return value
  // is 5.
  QCOMPARE(GetWindowTextW(win32::hwndOf(&w), text, 6), 5);
  QCOMPARE(win32::toQString(text), QStringLiteral("Zelo "));
  WCHAR cls[16];
  // GetClassNameW returns the length without the terminator: 7 for QWidget.
  QCOMPARE(GetClassNameW(win32::hwndOf(&w), cls, 16), 7);
  QCOMPARE(win32::toQString(cls), QStringLiteral("QWidget"));
}

void TestWin32Window::desktopWindow() {
  RECT r;
  QVERIFY(IsWindow(GetDesktopWindow()));
  QVERIFY(GetWindowRect(GetDesktopWindow(), &r));
  // The desktop window is expected to be exactly as wide as Qt's primary screen.
  QCOMPARE(r.right - r.left, QGuiApplication::primaryScreen()->geometry().width());
}

void TestWin32Window::keyStateOverride() {
  // An override of 1 must make GetKeyState report the key as down (negative value). An override of
  // 0 must make it report exactly 0.
  win32::setKeyStateOverride(VK_SHIFT, 1);
  QVERIFY(GetKeyState(VK_SHIFT) < 0);
  win32::setKeyStateOverride(VK_SHIFT, 0);
  QCOMPARE(GetKeyState(VK_SHIFT), SHORT(0));
  win32::setKeyStateOverride(VK_SHIFT, -1);
}

void TestWin32Window::invalidHandles() {
  // An arbitrary pointer value that names no window.
  const HWND bogus = reinterpret_cast<HWND>(quintptr(0x5151));
  RECT r{1, 2, 3, 4};
  // Clearing the last error first proves that the error code comes from the failed GetWindowRect.
  SetLastError(0);
  QCOMPARE(GetWindowRect(bogus, &r), FALSE);
  QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  // A failed GetWindowRect leaves the caller's RECT untouched.
  QCOMPARE(r.left, 1);
  QCOMPARE(GetParent(bogus), HWND(nullptr));
  QCOMPARE(ShowWindow(bogus, SW_SHOW), FALSE);
  QCOMPARE(SetParent(bogus, nullptr), HWND(nullptr));
  QWidget w;
  // Parenting a real window under the invalid handle fails with null as well.
  QCOMPARE(SetParent(win32::hwndOf(&w), bogus), HWND(nullptr));
  // A null RECT pointer is refused with FALSE.
  QCOMPARE(GetWindowRect(win32::hwndOf(&w), nullptr), FALSE);
}

QTEST_MAIN(TestWin32Window)
#include "test_win32_window.moc"
