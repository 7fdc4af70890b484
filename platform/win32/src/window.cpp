// Window handles of Qt widgets and the lookups on them.
#include "win32/window.h"

#include "win32/errors.h"
#include "win32/messages.h"
#include "win32/process.h"
#include "win32/wstring.h"
#include "window_p.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Dynamic properties on the widget hold Win32 state that Qt lacks: the style words stored by
// SetWindowLongW, and the handle of a parent that is not one of our widgets.
const char kStyleProperty[] = "_zelo_win32_style";
const char kExStyleProperty[] = "_zelo_win32_exstyle";
const char kForeignParentProperty[] = "_zelo_win32_parent";

// Fixed handle for the desktop. widgetForHandle never maps it to a widget, and IsWindow,
// GetWindowRect and GetClientRect answer for it from the screens.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x10010));

// Key states forced by setKeyStateOverride, which GetKeyState consults before the real keyboard.
QHash<int, bool> g_keyOverrides;  // GUI thread only
// Cleared whenever focus moves to one of our widgets or to null; GetFocus ignores it once IsWindow
// fails.
HWND g_recordedFocus = nullptr;   // GUI thread only: focus given to a non-widget window

using win32::detail::handleOf;
using win32::detail::widgetForHandle;

// Lookup for the calls whose Win32 contract sets ERROR_INVALID_WINDOW_HANDLE on a bad handle;
// returns null then.
QWidget* widgetOrFail(HWND window) {
  QWidget* w = widgetForHandle(window);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// Win32 rectangles end one past the last pixel, so right is left plus width, not QRect::right().
RECT toRect(const QRect& r) {
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Union of every screen's geometry; an empty rectangle when no GUI application exists, since
// screens are only known then.
QRect desktopGeometry() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QRect();
  QRect all;
  for (QScreen* screen : QGuiApplication::screens()) all |= screen->geometry();
  return all;
}

// The nearest ancestor with a native window, without creating one.
QWidget* nativeAncestor(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (p->internalWinId() || p->isWindow()) return p;
  return nullptr;
}

// Style assumed until SetWindowLongW stores one: an overlapped frame for a top-level window, a
// child style otherwise.
LONG defaultStyle(QWidget* w) {
  return w->isWindow() ? static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)
                       : static_cast<LONG>(WS_CHILD | WS_CLIPSIBLINGS);
}

// The style word with its live bits taken from the widget.
LONG liveStyle(QWidget* w) {
  const QVariant stored = w->property(kStyleProperty);
  auto style = static_cast<DWORD>(stored.isValid() ? stored.toInt() : defaultStyle(w));
  // These four bits are always recomputed from the widget, so a stored WS_VISIBLE on a hidden
  // widget reads back without it.
  const DWORD live = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
  style &= ~live;
  if (w->isVisible()) style |= WS_VISIBLE;
  if (!w->isEnabled()) style |= WS_DISABLED;
  if (w->isMinimized()) style |= WS_MINIMIZE;
  if (w->isMaximized()) style |= WS_MAXIMIZE;
  return static_cast<LONG>(style);
}

// True only for another process's handle whose peer answered and reports that the window still
// exists; state is filled along the way.
bool remoteStateOf(HWND window, win32::detail::RemoteWindowState* state) {
  return win32::detail::isRemoteHandle(window) && win32::detail::remoteState(window, state) &&
         state->exists;
}

}  // namespace

namespace win32 {

namespace {

// A widget keeps the handle it was first given even when Qt re-creates its
// native window (re-parenting a top-level window into a child does), so
// handles held elsewhere stay valid as on Windows. GUI thread only.
const char kHandleProperty[] = "_zelo_win32_hwnd";
// OR'd with a counter to make a handle when a widget's window-system id is already held by another
// live widget in g_handles.
constexpr quintptr kSyntheticTag = 0x7B00000000000000ull;
// Maps handle to widget; an entry's QPointer turns null when its widget is destroyed, and the
// entry is dropped on the next lookup.
QHash<quintptr, QPointer<QWidget>> g_handles;
quintptr g_nextSynthetic = 1;

}  // namespace

// The first call fixes the handle. winId() makes a native window if there is none, and its id
// becomes the handle unless another living widget holds that id. The value goes both into
// g_handles and onto the widget, so later calls return it from the property without consulting
// g_handles.
HWND hwndOf(QWidget* widget) {
  if (!widget) return nullptr;
  const QVariant stored = widget->property(kHandleProperty);
  if (stored.isValid()) return reinterpret_cast<HWND>(stored.value<quintptr>());
  quintptr value = static_cast<quintptr>(widget->winId());
  auto it = g_handles.constFind(value);
  if (it != g_handles.constEnd() && it.value() && it.value() != widget)
    value = kSyntheticTag | g_nextSynthetic++;  // the window system reused an id still in use
  g_handles.insert(value, widget);
  widget->setProperty(kHandleProperty, QVariant::fromValue(value));
  return reinterpret_cast<HWND>(value);
}

QWidget* widgetOf(HWND window) { return detail::widgetForHandle(window); }

// A negative down removes the override so GetKeyState asks Qt again; zero forces up, any other
// value forces down.
void setKeyStateOverride(int virtualKey, int down) {
  if (down < 0)
    g_keyOverrides.remove(virtualKey);
  else
    g_keyOverrides.insert(virtualKey, down != 0);
}

namespace detail {

// Returns null for the desktop, for remote handles, off the GUI thread, or without a QApplication,
// so callers fall through to their remote or error paths.
QWidget* widgetForHandle(HWND window) {
  if (!window || window == kDesktop || isRemoteHandle(window) || !isGuiThread()) return nullptr;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  const auto value = reinterpret_cast<quintptr>(window);
  auto it = g_handles.find(value);
  if (it != g_handles.end()) {
    if (it.value()) return it.value();
    g_handles.erase(it);  // the widget is gone
    return nullptr;
  }
  // A widget's current native id names it too (code that used winId()).
  return QWidget::find(static_cast<WId>(value));
}

HWND handleOf(QWidget* widget) { return hwndOf(widget); }

// Uses internalWinId, so no native window is created. Top-level widgets that never got one are
// left out of FindWindowW and broadcasts.
QList<QWidget*> topLevelWindows() {
  QList<QWidget*> windows;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->internalWinId()) windows.append(w);
  return windows;
}

// Pseudo class names chosen by exact window type; GetClassNameW and FindWindowW compare against
// these.
QString windowClassName(QWidget* widget) {
  const Qt::WindowType type = widget->windowType();
  if (type == Qt::Tool) return QStringLiteral("QTool");
  if (type == Qt::Popup) return QStringLiteral("QPopup");
  return QStringLiteral("QWidget");
}

// A broadcast sends a readdressed copy to each top-level window still alive, then returns 0.
LRESULT deliverLocal(const MSG& message) {
  if (message.hwnd == HWND_BROADCAST) {
    // A window's handler may delete other windows (a power message stops a
    // recording and closes the device, whose windows go with it): guarded
    // pointers, so a window that died meanwhile is skipped.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : topLevelWindows()) windows.append(w);
    for (const QPointer<QWidget>& w : windows) {
      if (!w) continue;
      MSG copy = message;
      copy.hwnd = handleOf(w);
      deliverLocal(copy);
    }
    return 0;
  }
  QWidget* w = widgetForHandle(message.hwnd);
  if (!w) return 0;
  MessageEvent event(message);
  QCoreApplication::sendEvent(w, &event);
  // A handler that marks the event handled supplies the result. Otherwise WM_CLOSE gets the
  // default action of closing the widget, and every other message returns 0.
  if (event.handled()) return event.result();
  if (message.message == WM_CLOSE) w->close();
  return 0;
}

}  // namespace detail
}  // namespace win32

// The desktop always exists. A remote handle exists only while its peer answers and says so. Any
// other handle must name a living widget.
BOOL IsWindow(HWND window) {
  if (window == kDesktop) return TRUE;
  win32::detail::RemoteWindowState state;
  if (win32::detail::isRemoteHandle(window)) return remoteStateOf(window, &state) ? TRUE : FALSE;
  return widgetForHandle(window) ? TRUE : FALSE;
}

// A child's parent is its nearest native ancestor, which may skip plain parent widgets. A
// top-level window reports a recorded foreign parent first, then the window of its Qt parent, else
// null.
HWND GetParent(HWND window) {
  QWidget* w = widgetOrFail(window);
  if (!w) return nullptr;
  if (!w->isWindow()) return handleOf(nativeAncestor(w));
  const QVariant foreign = w->property(kForeignParentProperty);
  if (foreign.isValid()) return reinterpret_cast<HWND>(foreign.value<quintptr>());
  return w->parentWidget() ? handleOf(w->parentWidget()->window()) : nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
  QWidget* w = widgetOrFail(child);
  if (!w) return nullptr;
  // newParent may be null (making the widget top-level), one of our widgets, or a live foreign
  // window; anything else fails before the widget is touched.
  QWidget* parent = widgetForHandle(newParent);
  if (newParent && !parent && !IsWindow(newParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Read before reparenting, because the old parent is the return value.
  HWND previous = GetParent(child);
  const bool wasVisible = w->isVisible();
  // WS_CHILD in the style word decides whether the widget is embedded in the new parent or stays a
  // separate window owned by it.
  const bool asChild = (static_cast<DWORD>(liveStyle(w)) & WS_CHILD) != 0;
  if (parent) {
    w->setProperty(kForeignParentProperty, QVariant());
    if (asChild)
      w->setParent(parent, Qt::Widget);
    else
      w->setParent(parent, w->windowFlags() | Qt::Window);
  } else {
    // A native window that is no widget of ours (another process or the
    // desktop): recorded, the widget stays a top-level window.
    if (w->parentWidget()) w->setParent(nullptr, w->windowFlags() | Qt::Window);
    w->setProperty(
        kForeignParentProperty,
        newParent ? QVariant::fromValue(reinterpret_cast<quintptr>(newParent)) : QVariant());
  }
  // QWidget::setParent hides the widget, so a widget that was visible is shown again.
  if (wasVisible) w->show();
  return previous;
}

// A top-level window reports its frame; a child reports its own area in screen coordinates.
BOOL GetWindowRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  if (window == kDesktop) {
    *rect = toRect(desktopGeometry());
    return TRUE;
  }
  win32::detail::RemoteWindowState state;
  if (remoteStateOf(window, &state)) {
    *rect = state.frame;
    return TRUE;
  }
  QWidget* w = widgetOrFail(window);
  if (!w) return FALSE;
  *rect =
      toRect(w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
  return TRUE;
}

// Client rectangles are in the window's own coordinates, so left and top are always 0.
BOOL GetClientRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  if (window == kDesktop) {
    const QRect d = desktopGeometry();
    *rect = RECT{0, 0, d.width(), d.height()};
    return TRUE;
  }
  win32::detail::RemoteWindowState state;
  if (remoteStateOf(window, &state)) {
    *rect = state.client;
    return TRUE;
  }
  QWidget* w = widgetOrFail(window);
  if (!w) return FALSE;
  *rect = RECT{0, 0, w->width(), w->height()};
  return TRUE;
}

// Each of these state queries answers from the peer for a remote window, and returns FALSE without
// an error for a handle that names nothing.
BOOL IsIconic(HWND window) {
  win32::detail::RemoteWindowState state;
  if (remoteStateOf(window, &state)) return state.minimized ? TRUE : FALSE;
  QWidget* w = widgetForHandle(window);
  return w && w->isMinimized() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
  win32::detail::RemoteWindowState state;
  if (remoteStateOf(window, &state)) return state.maximized ? TRUE : FALSE;
  QWidget* w = widgetForHandle(window);
  return w && w->isMaximized() ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  win32::detail::RemoteWindowState state;
  if (remoteStateOf(window, &state)) return state.visible ? TRUE : FALSE;
  QWidget* w = widgetForHandle(window);
  return w && w->isVisible() ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  win32::detail::RemoteWindowState state;
  if (remoteStateOf(window, &state)) return state.enabled ? TRUE : FALSE;
  QWidget* w = widgetForHandle(window);
  return w && w->isEnabled() ? TRUE : FALSE;
}

// All minimize variants map to showMinimized. SW_SHOWNORMAL and SW_RESTORE restore a top-level
// window to normal size and just show a child. Any other command, such as SW_SHOW, just shows.
BOOL ShowWindow(HWND window, int command) {
  if (win32::detail::isRemoteHandle(window))
    return win32::detail::remoteCommand(window, QStringLiteral("show"), command) ? TRUE : FALSE;
  QWidget* w = widgetOrFail(window);
  if (!w) return FALSE;
  const bool wasVisible = w->isVisible();
  switch (command) {
    case SW_HIDE:
      w->hide();
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      w->showMinimized();
      break;
    case SW_SHOWMAXIMIZED:
      w->showMaximized();
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      if (w->isWindow())
        w->showNormal();
      else
        w->show();
      break;
    default:
      w->show();
      break;
  }
  // As in Win32, the result is the visibility before the call, not success.
  return wasVisible ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  QWidget* w = widgetOrFail(window);
  if (!w) return FALSE;
  if (w->isWindow()) {
    // The rectangle is the frame's; the widget's geometry is its client area.
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    // The frame margins are removed. A frame at (100,80) sized 820x630 around a client at
    // (110,110) sized 800x600, moved to (0,0,820,630), sets geometry (10,30,800,600).
    w->setGeometry(x + (client.x() - frame.x()), y + (client.y() - frame.y()),
                   width - (frame.width() - client.width()),
                   height - (frame.height() - client.height()));
  } else {
    // A child's rectangle is in its parent's coordinates and has no frame, so it is used
    // unchanged.
    w->setGeometry(x, y, width, height);
  }
  if (repaint && w->isVisible()) w->repaint();
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  QWidget* w = widgetOrFail(window);
  if (!w) return FALSE;
  // Takes the frame rectangle, which MoveWindow expects for a top-level window, so kept
  // coordinates pass through unchanged.
  const QRect frame = w->isWindow() ? w->frameGeometry() : w->geometry();
  // Geometry changes only when moving or sizing is asked for; with both SWP_NOMOVE and SWP_NOSIZE
  // it is left alone.
  if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
    const int nx = (flags & SWP_NOMOVE) ? frame.x() : x;
    const int ny = (flags & SWP_NOMOVE) ? frame.y() : y;
    const int nw = (flags & SWP_NOSIZE) ? frame.width() : cx;
    const int nh = (flags & SWP_NOSIZE) ? frame.height() : cy;
    MoveWindow(window, nx, ny, nw, nh, !(flags & SWP_NOREDRAW));
  }
  if (!(flags & SWP_NOZORDER)) {
    // Only HWND_BOTTOM lowers. Any other insertAfter, a specific window included, raises to the
    // top of the siblings.
    if (insertAfter == HWND_BOTTOM)
      w->lower();
    else
      w->raise();
  }
  // With both show and hide flags the widget ends hidden, since the hide runs last.
  if (flags & SWP_SHOWWINDOW) w->show();
  if (flags & SWP_HIDEWINDOW) w->hide();
  // Activation applies only to a visible top-level window.
  if (!(flags & SWP_NOACTIVATE) && w->isWindow() && w->isVisible()) w->activateWindow();
  return TRUE;
}

LONG GetWindowLongW(HWND window, int index) {
  QWidget* w = widgetOrFail(window);
  if (!w) return 0;
  if (index == GWL_STYLE) return liveStyle(w);
  // The extended style is only what SetWindowLongW stored, or 0 when nothing was stored.
  if (index == GWL_EXSTYLE) return w->property(kExStyleProperty).toInt();
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
  QWidget* w = widgetOrFail(window);
  if (!w) return 0;
  // The old value comes through GetWindowLongW. For GWL_STYLE it carries the live bits; for an
  // unknown index that call has already set ERROR_INVALID_PARAMETER.
  const LONG previous = GetWindowLongW(window, index);
  if (index == GWL_STYLE)
    w->setProperty(kStyleProperty, static_cast<int>(value));
  else if (index == GWL_EXSTYLE)
    w->setProperty(kExStyleProperty, static_cast<int>(value));
  else
    return 0;
  return previous;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  return SetWindowLongW(window, index, value);
}

HWND GetFocus() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  QWidget* focus = QApplication::focusWidget();
  // With no Qt focus widget, a foreign window given focus through SetFocus is reported while it
  // still exists.
  if (!focus) return g_recordedFocus && IsWindow(g_recordedFocus) ? g_recordedFocus : nullptr;
  // The focused widget may have no native window; the handle is then that of its nearest ancestor
  // that has one.
  QWidget* native = focus->internalWinId() ? focus : nativeAncestor(focus);
  return native ? handleOf(native) : nullptr;
}

HWND SetFocus(HWND window) {
  // Read before any change, because the previous focus is the result.
  HWND previous = GetFocus();
  if (!window) {
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    g_recordedFocus = nullptr;
    return previous;
  }
  QWidget* w = widgetForHandle(window);
  // A live foreign window cannot take Qt focus, so Qt focus is cleared and the handle is recorded
  // for GetFocus.
  if (!w) {
    if (!IsWindow(window)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    g_recordedFocus = window;
    return previous;
  }
  g_recordedFocus = nullptr;
  // Activating the window first makes the focus take effect now rather than when the window is
  // next activated.
  if (!w->window()->isActiveWindow()) w->window()->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  return previous;
}

// As in Win32, the result is whether the window was disabled before the call, not success.
BOOL EnableWindow(HWND window, BOOL enable) {
  if (win32::detail::isRemoteHandle(window)) {
    win32::detail::RemoteWindowState state;
    // The state is read before the command. When the peer does not answer, the window is taken as
    // not disabled.
    const bool wasDisabled = remoteStateOf(window, &state) && !state.enabled;
    win32::detail::remoteCommand(window, QStringLiteral("enable"), enable);
    return wasDisabled ? TRUE : FALSE;
  }
  QWidget* w = widgetOrFail(window);
  if (!w) return FALSE;
  const bool wasDisabled = !w->isEnabled();
  w->setEnabled(enable != FALSE);
  return wasDisabled ? TRUE : FALSE;
}

HWND GetForegroundWindow() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  QWidget* active = QApplication::activeWindow();
  return active ? handleOf(active) : nullptr;
}

BOOL SetForegroundWindow(HWND window) {
  if (win32::detail::isRemoteHandle(window))
    return win32::detail::remoteCommand(window, QStringLiteral("foreground"), 0) ? TRUE : FALSE;
  QWidget* w = widgetOrFail(window);
  if (!w) return FALSE;
  w->window()->raise();
  w->window()->activateWindow();
  return TRUE;
}

HWND SetActiveWindow(HWND window) {
  // The result is the foreground window before the call; null when a local handle names nothing.
  HWND previous = GetForegroundWindow();
  if (win32::detail::isRemoteHandle(window)) {
    win32::detail::remoteCommand(window, QStringLiteral("foreground"), 0);
    return previous;
  }
  QWidget* w = widgetOrFail(window);
  if (!w) return nullptr;
  w->window()->activateWindow();
  return previous;
}

BOOL BringWindowToTop(HWND window) {
  if (win32::detail::isRemoteHandle(window))
    return win32::detail::remoteCommand(window, QStringLiteral("raise"), 0) ? TRUE : FALSE;
  QWidget* w = widgetOrFail(window);
  if (!w) return FALSE;
  w->raise();
  return TRUE;
}

// Foreground permission is accepted without effect.
BOOL AllowSetForegroundWindow(DWORD) { return TRUE; }

void SwitchToThisWindow(HWND window, BOOL) {
  // A minimized window is restored before it is brought forward.
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
}

// Input queues are not modelled; the call only reports success.
BOOL AttachThreadInput(DWORD, DWORD, BOOL) { return TRUE; }

// Remote windows report the peer's ids. Every other valid handle, the desktop included, belongs to
// this process and the GUI thread.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  win32::detail::RemoteWindowState state;
  if (remoteStateOf(window, &state)) {
    if (processId) *processId = state.processId;
    return state.threadId;
  }
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (processId) *processId = GetCurrentProcessId();
  return win32::detail::guiThreadId();
}

// The erase flag is ignored. A null window repaints every top-level native window.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
  if (win32::detail::isRemoteHandle(window))
    return win32::detail::remoteCommand(window, QStringLiteral("update"), 0) ? TRUE : FALSE;
  if (!window) {
    for (QWidget* w : win32::detail::topLevelWindows()) w->update();
    return TRUE;
  }
  QWidget* w = widgetOrFail(window);
  if (!w) return FALSE;
  // rect has Win32's exclusive right and bottom, hence the -1 for QRect's inclusive corner.
  if (rect)
    w->update(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
  else
    w->update();
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  if (win32::detail::isRemoteHandle(window))
    return win32::detail::remoteCommand(window, QStringLiteral("repaint"), 0) ? TRUE : FALSE;
  QWidget* w = widgetOrFail(window);
  if (!w) return FALSE;
  if (w->isVisible()) w->repaint();
  return TRUE;
}

// A null class or title matches anything, and both compare case-insensitively. Local windows are
// searched before other processes' windows, and the first match wins.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  const QString wantedClass = win32::toQString(className);
  const QString wantedTitle = win32::toQString(windowName);
  for (QWidget* w : win32::detail::topLevelWindows()) {
    if (!wantedClass.isNull() &&
        win32::detail::windowClassName(w).compare(wantedClass, Qt::CaseInsensitive) != 0)
      continue;
    if (!wantedTitle.isNull() && w->windowTitle().compare(wantedTitle, Qt::CaseInsensitive) != 0)
      continue;
    return handleOf(w);
  }
  const QList<HWND> remote = win32::detail::findRemoteWindows(wantedClass, wantedTitle);
  return remote.isEmpty() ? nullptr : remote.first();
}

// Truncating to maxCount-1 first leaves room for the terminator, so wcopy succeeds. The result is
// the count copied: maxCount 4 with title "Player" copies "Pla" and returns 3.
int GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
  if (!text || maxCount <= 0) return 0;
  QString title;
  win32::detail::RemoteWindowState state;
  if (remoteStateOf(window, &state)) {
    title = state.title;
  } else {
    QWidget* w = widgetOrFail(window);
    if (!w) {
      // An invalid handle leaves an empty string in the buffer.
      text[0] = 0;
      return 0;
    }
    title = w->windowTitle();
  }
  title.truncate(maxCount - 1);
  win32::wcopy(text, static_cast<size_t>(maxCount), title);
  return title.size();
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  QWidget* w = widgetOrFail(window);
  if (!w) return FALSE;
  w->setWindowTitle(win32::toQString(text));
  return TRUE;
}

// Same truncation as GetWindowTextW; local windows take their names from windowClassName.
int GetClassNameW(HWND window, LPWSTR className, int maxCount) {
  if (!className || maxCount <= 0) return 0;
  QString name;
  win32::detail::RemoteWindowState state;
  if (remoteStateOf(window, &state)) {
    name = state.className;
  } else if (QWidget* w = widgetOrFail(window)) {
    name = win32::detail::windowClassName(w);
  } else {
    return 0;
  }
  name.truncate(maxCount - 1);
  win32::wcopy(className, static_cast<size_t>(maxCount), name);
  return name.size();
}

HWND GetDesktopWindow() { return kDesktop; }

// An override from setKeyStateOverride wins. Otherwise only Shift, Control and Alt are read from
// Qt, and any other key reports up.
SHORT GetKeyState(int virtualKey) {
  auto it = g_keyOverrides.constFind(virtualKey);
  bool down = false;
  if (it != g_keyOverrides.constEnd()) {
    down = it.value();
  } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    if (virtualKey == VK_SHIFT)
      down = mods & Qt::ShiftModifier;
    else if (virtualKey == VK_CONTROL)
      down = mods & Qt::ControlModifier;
    else if (virtualKey == VK_MENU)
      down = mods & Qt::AltModifier;
  }
  // Down is a negative SHORT, so its high bit is set, which is what GetKeyState callers test; the
  // toggle bit is never set.
  return down ? static_cast<SHORT>(-128) : 0;
}
