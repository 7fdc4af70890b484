// Monitor rectangles, keeping the display on while the camera page shows,
// and small display helpers of the camera program (GUI thread only).
#pragma once

#include <windows.h>

#include "SystemVersion.h"  // IsVistaOrLater, IsWindows7OrLater

#include <QFontMetrics>
#include <QString>

typedef HMONITOR (*PFN_MonitorFromWindow)(HWND, DWORD);
typedef BOOL (*PFN_GetMonitorInfoW)(HMONITOR, LPMONITORINFO);

// Rectangle of the monitor that holds a window, through entries of
// "user32.dll" looked up on first use.
class CMonitorCtrl {
 public:
  CMonitorCtrl();
  // Uses the given module (not freed); loads "user32.dll" itself for null.
  explicit CMonitorCtrl(HMODULE user32);
  virtual ~CMonitorCtrl();

  HMONITOR MonitorOfWindow(HWND window, DWORD flags);
  BOOL QueryMonitorInfo(HMONITOR monitor, MONITORINFO* info);
  // kind 0: work area, 1: whole monitor; any other kind gives 0.
  BOOL GetMonitorRect(HMONITOR monitor, RECT* rect, int kind);
  BOOL GetWindowMonitorRect(HWND window, DWORD flags, RECT* rect, int kind);
  BOOL CentreInMonitor(HMONITOR monitor, const SIZE* size, POINT* topLeft);

 private:
  CMonitorCtrl(const CMonitorCtrl&) = delete;
  CMonitorCtrl& operator=(const CMonitorCtrl&) = delete;

  HMODULE m_module = nullptr;
  int m_ownsModule = 0;
  PFN_GetMonitorInfoW m_getMonitorInfo = nullptr;
  PFN_MonitorFromWindow m_monitorFromWindow = nullptr;
};

// Display power: a power request while the page is shown, else the
// screen-saver and execution-state fallback.
void KeepDisplayOn();
void AllowDisplayOff();
bool CreateDisplayPowerRequest();
bool ClearDisplayPowerRequest();
// Whether a display power request is held (tests).
bool HasDisplayPowerRequest();

// A copy of the screen contents of rect; null for an empty rectangle. The
// caller owns the bitmap (free it with DeleteObject).
HBITMAP GrabScreenRect(const RECT* rect);
// The pixmap behind a bitmap of GrabScreenRect (null pixmap for another handle).
class QPixmap;
QPixmap PixmapFromScreenBitmap(HBITMAP bitmap);

QString SplitAtBlank(const QString& text, int k);
QString WrapTextByWidth(const QString& text, QFontMetrics metrics, int maxWidth);
bool IsNtfsVolume(const WCHAR* path);
// unit 0 bytes, 1 KB, anything else MB; 0 when the file cannot be read.
double GetFileSizeIn(const WCHAR* path, int unit);
