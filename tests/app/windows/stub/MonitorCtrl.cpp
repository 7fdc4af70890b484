/*
 * Reports the whole monitor or the work area for a window through the Win32 monitor calls, and
 * wraps text at spaces into lines shorter than a width.
 */
#include "MonitorCtrl.h"

#include <QStringList>

// kind 1 gives rcMonitor; any other value gives rcWork. rect is left untouched when FALSE comes
// back.
BOOL CMonitorCtrl::GetWindowMonitorRect(HWND window, DWORD flags, RECT* rect, int kind) {
  HMONITOR monitor = MonitorFromWindow(window, flags);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!monitor || !rect || !GetMonitorInfoW(monitor, &info)) return FALSE;
  *rect = kind == 1 ? info.rcMonitor : info.rcWork;
  return TRUE;
}

QString WrapTextByWidth(const QString& text, QFontMetrics metrics, int maxWidth) {
  QStringList lines;
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '))) {
    const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    // A line breaks only once it already holds a word, so a single word wider than maxWidth still
    // gets a line of its own; a word that brings the width exactly to maxWidth moves to the next
    // line.
    if (!line.isEmpty() && metrics.horizontalAdvance(candidate) >= maxWidth) {
      lines << line;
      line = word;
    } else {
      line = candidate;
    }
  }
  lines << line;
  return lines.join(QLatin1Char('\n'));
}
