#include "WindowMonitor.h"

#include <windows.h>

#include <QtWidgets/QWidget>

namespace pavisk {

bool monitorRectOfWindow(const QWidget* window, QRect* monitor) {
  if (!window) return false;
  // A window that has no native window yet is not given one here: creating
  // it would move the window by its frame. Its frame rectangle answers.
  HMONITOR found = nullptr;
  if (window->internalWinId()) {
    found = MonitorFromWindow(win32::hwndOf(const_cast<QWidget*>(window)), MONITOR_DEFAULTTONULL);
  } else {
    const QRect frame = window->frameGeometry();
    const RECT rect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
    found = MonitorFromRect(&rect, MONITOR_DEFAULTTONULL);
  }
  if (!found) return false;
  MONITORINFO info{};
  info.cbSize = sizeof(MONITORINFO);
  if (!GetMonitorInfoW(found, &info)) return false;
  const RECT& r = info.rcMonitor;
  *monitor = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return true;
}

}  // namespace pavisk
