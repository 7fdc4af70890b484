// Private: shared between the window, message bus and cross-process parts.
#pragma once

#include "win32/messages.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace win32 {
namespace detail {

bool isGuiThread();
// Thread id (GetCurrentThreadId) of the GUI thread; the main thread until
// the message bus has seen the GUI thread.
DWORD guiThreadId();

// GUI thread only: the widget whose native window a handle names.
QWidget* widgetForHandle(HWND window);
HWND handleOf(QWidget* widget);
// Top-level widgets that have a native window.
QList<QWidget*> topLevelWindows();
QString windowClassName(QWidget* widget);

// GUI thread only: hands the message to the window (widget or broadcast)
// and returns its result.
LRESULT deliverLocal(const MSG& message);

// Windows of other processes (proxies made by FindWindowW).
bool isRemoteHandle(HWND window);
bool remotePost(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// False with GetLastError set (ERROR_TIMEOUT, ERROR_INVALID_WINDOW_HANDLE)
// when the peer does not answer in time or is gone.
bool remoteSend(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout,
                LRESULT* result);
// Simple remote requests; false when the peer does not answer.
struct RemoteWindowState {
  bool exists = false;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool enabled = false;
  RECT frame{0, 0, 0, 0};
  RECT client{0, 0, 0, 0};
  QString title;
  QString className;
  DWORD threadId = 0;
  DWORD processId = 0;
};
bool remoteState(HWND window, RemoteWindowState* state);
bool remoteCommand(HWND window, const QString& command, int argument);
QList<HWND> findRemoteWindows(const QString& className, const QString& title);
// Starts answering other processes' requests (GUI thread).
void startWindowServer();

// "zelo-<sub>" (mode 0700) in the first of $XDG_RUNTIME_DIR, the private
// per-user temporary folder and a private folder under the cache folder
// where both are the user's own and closed to others; empty when none is.
QString runtimeFolder(const QString& sub);
// path made (mode 0700) when missing; path when it is a real folder of the
// calling user that no other user may enter, else empty.
QString ownPrivateFolder(const QString& path);

}  // namespace detail
}  // namespace win32
