// Monitors, the work area, system metrics and the display configuration.
//
// Monitors come from QScreen (geometry and available geometry), or from the
// list a test sets with win32::setMonitorsOverride. The display topology
// defaults to internal-only and the orientation to landscape; tests and the
// platform glue set them, and a change is broadcast as WM_DISPLAYCHANGE to
// the top-level windows.
#pragma once

#include "win32/types.h"

#include <QRect>
#include <QString>
#include <QVector>

typedef uint32_t UINT32;  // repeated typedefs of the same type are fine

#define MONITOR_DEFAULTTONULL 0x0u
#define MONITOR_DEFAULTTOPRIMARY 0x1u
#define MONITOR_DEFAULTTONEAREST 0x2u
#define MONITORINFOF_PRIMARY 0x1u

struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
static_assert(sizeof(MONITORINFO) == 40, "MONITORINFO is 40 bytes");
typedef MONITORINFO* LPMONITORINFO;

struct MONITORINFOEXW : MONITORINFO {
  WCHAR szDevice[32];
};
static_assert(sizeof(MONITORINFOEXW) == 104, "MONITORINFOEXW is 104 bytes");

// Null only with MONITOR_DEFAULTTONULL when the window lies on no monitor
// (or when there are no monitors at all).
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
// cbSize must be sizeof(MONITORINFO) or sizeof(MONITORINFOEXW).
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);

#define SPI_GETSCREENSAVEACTIVE 0x0010u
#define SPI_SETSCREENSAVEACTIVE 0x0011u
#define SPI_GETWORKAREA 0x0030u
#define SPIF_UPDATEINIFILE 0x0001u
#define SPIF_SENDCHANGE 0x0002u

// SPI_GETWORKAREA (the primary monitor's work area into a RECT) and the
// screen-saver flag (SPI_GET/SETSCREENSAVEACTIVE, recorded; see power.h).
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
int GetSystemMetrics(int index);

// Display configuration.
#define QDC_ALL_PATHS 0x1u
#define QDC_ONLY_ACTIVE_PATHS 0x2u
#define QDC_DATABASE_CURRENT 0x4u
#ifndef ERROR_NOT_SUPPORTED
#define ERROR_NOT_SUPPORTED 50u
#endif

enum DISPLAYCONFIG_TOPOLOGY_ID : uint32_t {
  DISPLAYCONFIG_TOPOLOGY_INTERNAL = 0x1,
  DISPLAYCONFIG_TOPOLOGY_CLONE = 0x2,
  DISPLAYCONFIG_TOPOLOGY_EXTEND = 0x4,
  DISPLAYCONFIG_TOPOLOGY_EXTERNAL = 0x8,
};

// Path and mode records: only their sizes are used here.
struct DISPLAYCONFIG_PATH_INFO {
  BYTE data[72];
};
struct DISPLAYCONFIG_MODE_INFO {
  BYTE data[64];
};
static_assert(sizeof(DISPLAYCONFIG_PATH_INFO) == 72, "DISPLAYCONFIG_PATH_INFO is 72 bytes");
static_assert(sizeof(DISPLAYCONFIG_MODE_INFO) == 64, "DISPLAYCONFIG_MODE_INFO is 64 bytes");

// ERROR_NOT_SUPPORTED while the test override says the query fails.
LONG GetDisplayConfigBufferSizes(UINT32 flags, UINT32* pathCount, UINT32* modeCount);
// topologyId is filled only for QDC_DATABASE_CURRENT (and must be null
// otherwise); the path and mode buffers are zero-filled.
LONG QueryDisplayConfig(UINT32 flags, UINT32* pathCount, DISPLAYCONFIG_PATH_INFO* paths,
                        UINT32* modeCount, DISPLAYCONFIG_MODE_INFO* modes,
                        DISPLAYCONFIG_TOPOLOGY_ID* topologyId);

struct DISPLAY_DEVICEW {
  DWORD cb;
  WCHAR DeviceName[32];
  WCHAR DeviceString[128];
  DWORD StateFlags;
  WCHAR DeviceID[128];
  WCHAR DeviceKey[128];
};
static_assert(sizeof(DISPLAY_DEVICEW) == 840, "DISPLAY_DEVICEW is 840 bytes");
#define DISPLAY_DEVICE_ATTACHED_TO_DESKTOP 0x1u
#define DISPLAY_DEVICE_PRIMARY_DEVICE 0x4u

struct POINTL {
  LONG x;
  LONG y;
};

// The display part of the device mode record (byte layout as on Windows).
struct DEVMODEW {
  WCHAR dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  POINTL dmPosition;
  DWORD dmDisplayOrientation;
  DWORD dmDisplayFixedOutput;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  WCHAR dmFormName[32];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEW) == 220, "DEVMODEW is 220 bytes");
static_assert(offsetof(DEVMODEW, dmDisplayOrientation) == 84, "dmDisplayOrientation at 84");

#define ENUM_CURRENT_SETTINGS (static_cast<DWORD>(-1))
#define DMDO_DEFAULT 0u
#define DMDO_90 1u
#define DMDO_180 2u
#define DMDO_270 3u
#define DM_DISPLAYORIENTATION 0x00000080u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u

// Device 0 is the primary display ("\\.\DISPLAY1"); FALSE past the last.
BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, DISPLAY_DEVICEW* info, DWORD flags);
// Current settings of a display device (null: the primary one).
BOOL EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNum, DEVMODEW* mode);

namespace win32 {

struct MonitorLayout {
  QRect geometry;
  QRect workArea;
  bool primary = false;
};

// The monitors in use: the override when set, else the Qt screens (the
// primary first). Empty without a Qt GUI application.
QVector<MonitorLayout> monitors();
// Test hook: a fixed list of monitors (empty restores the Qt screens).
void setMonitorsOverride(const QVector<MonitorLayout>& monitors);

// Topology reported by QueryDisplayConfig; 0 makes the query fail. A change
// posts WM_DISPLAYCHANGE to every top-level window.
void setDisplayTopology(uint32_t topology);
uint32_t displayTopology();
// Orientation of the primary display, DMDO_DEFAULT..DMDO_270; a change
// posts WM_DISPLAYCHANGE.
void setDisplayOrientation(DWORD orientation);

}  // namespace win32
