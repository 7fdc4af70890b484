// Windows: HWND for Qt widgets and the lookups the system uses.
//
// An HWND names the native window of a QWidget (its winId), the desktop
// (GetDesktopWindow) or a top-level window of another process of the same
// user (found with FindWindowW; calls on it travel over a local socket).
// Call these on the GUI thread. Style words are kept per window; the
// WS_VISIBLE, WS_DISABLED, WS_MINIMIZE and WS_MAXIMIZE bits always reflect
// the widget. Focus and enabling are applied to the widget.
#pragma once

#include "win32/types.h"

#include <QString>

class QWidget;

#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

#define WS_OVERLAPPED 0x00000000
#define WS_POPUP static_cast<LONG>(0x80000000u)
#define WS_CHILD 0x40000000
#define WS_MINIMIZE 0x20000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CLIPSIBLINGS 0x04000000
#define WS_CLIPCHILDREN 0x02000000
#define WS_MAXIMIZE 0x01000000
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_DLGFRAME 0x00400000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
#define WS_MINIMIZEBOX 0x00020000
#define WS_MAXIMIZEBOX 0x00010000
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

#define WS_EX_TOPMOST 0x00000008
#define WS_EX_TOOLWINDOW 0x00000080
#define WS_EX_LAYERED 0x00080000
#define WS_EX_NOACTIVATE 0x08000000

#ifndef SW_HIDE
#define SW_HIDE 0
#endif
#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#ifndef SW_SHOW
#define SW_SHOW 5
#endif
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#ifndef SW_RESTORE
#define SW_RESTORE 9
#endif

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<LONG_PTR>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2)))

#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12

BOOL IsWindow(HWND window);
// The nearest ancestor that has a native window; for a top-level window the
// native window it was put into with SetParent (or its Qt parent's window),
// else null.
HWND GetParent(HWND window);
// Re-parents the widget into another local window: with WS_CHILD in its
// style it becomes a child widget, otherwise an owned top-level window.
// Visibility is kept. Returns the previous parent; null with
// ERROR_INVALID_WINDOW_HANDLE for an unknown window.
HWND SetParent(HWND child, HWND newParent);
BOOL GetWindowRect(HWND window, LPRECT rect);  // screen coordinates
BOOL GetClientRect(HWND window, LPRECT rect);  // (0, 0, width, height)
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
LONG GetWindowLongW(HWND window, int index);
// Returns the previous value.
LONG SetWindowLongW(HWND window, int index, LONG value);
LONG SetWindowLongA(HWND window, int index, LONG value);
HWND GetFocus();
// Returns the window that had the focus.
HWND SetFocus(HWND window);
// Returns nonzero when the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);
HWND SetActiveWindow(HWND window);
BOOL BringWindowToTop(HWND window);
BOOL AllowSetForegroundWindow(DWORD processId);
void SwitchToThisWindow(HWND window, BOOL altTab);
BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL doAttach);
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
// A visible or hidden top-level window by class and title (null matches
// any; both compare ignoring case): this process's windows first, then
// those of the user's other processes.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
int GetWindowTextW(HWND window, LPWSTR text, int maxCount);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
// "QWidget" for ordinary Qt windows ("QTool", "QPopup" for those kinds).
int GetClassNameW(HWND window, LPWSTR className, int maxCount);
HWND GetDesktopWindow();
// Negative while the key is down (Shift, Ctrl, Alt from the keyboard state
// or the test override).
SHORT GetKeyState(int virtualKey);

namespace win32 {

// The widget's HWND (gives it a native window when it has none).
HWND hwndOf(QWidget* widget);
// The widget of an HWND of this process, or null (GUI thread).
QWidget* widgetOf(HWND window);
// Test hook: reports the key as down or up in GetKeyState (-1 clears).
void setKeyStateOverride(int virtualKey, int down);

}  // namespace win32
