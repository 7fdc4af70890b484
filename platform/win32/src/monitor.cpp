/*
 * Emulates the Win32 monitor, display-settings and system-metrics queries on top of Qt's screen
 * list, or on a layout installed through setMonitorsOverride. monitors() yields the layouts, and a
 * monitor handle is just its list index plus one, so a handle keeps its meaning only while the
 * list keeps its order. Display topology and orientation are kept here under one lock; changing
 * either posts a WM_DISPLAYCHANGE broadcast. Each query reads a fresh copy of the list, so none
 * holds the lock while it works.
 */
#include "win32/monitor.h"

#include "win32/errors.h"
#include "win32/messages.h"
#include "win32/power.h"
#include "win32/window.h"
#include "win32/wstring.h"
#include "window_p.h"

#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <QWidget>

#include <cstring>

namespace {

// One lock guards the values below; it is not held while the list is built from Qt or while the
// broadcast is posted.
QMutex g_lock;
bool g_overridden = false;                              // guarded by g_lock
QVector<win32::MonitorLayout> g_override;               // guarded by g_lock
uint32_t g_topology = DISPLAYCONFIG_TOPOLOGY_INTERNAL;  // guarded by g_lock
DWORD g_orientation = DMDO_DEFAULT;                     // guarded by g_lock

// Qt's right() is left + width - 1, so the exclusive Win32 right and bottom edges are built from
// width and height: a 1920x1080 rect at (0,0) gives right 1920 and bottom 1080.
RECT toRect(const QRect& r) {
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Inverse of toRect: width is right - left, so RECT{0,0,1920,1080} maps back to a 1920x1080 QRect.
QRect fromRect(const RECT& r) {
  return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

// Offset by one so that monitor 0 gets a non-null handle: index 0 becomes handle 1.
HMONITOR handleFor(int index) {
  return reinterpret_cast<HMONITOR>(static_cast<quintptr>(index + 1));
}

// Reverses handleFor and rejects anything outside the current list, null included (it gives -1);
// handle 3 is index 2, valid only when count is at least 3.
int indexOf(HMONITOR monitor, int count) {
  const auto index = static_cast<int>(reinterpret_cast<quintptr>(monitor)) - 1;
  return index >= 0 && index < count ? index : -1;
}

// The first layout flagged primary, else the first layout, else -1 for an empty list.
int primaryIndex(const QVector<win32::MonitorLayout>& list) {
  for (int i = 0; i < list.size(); ++i)
    if (list.at(i).primary) return i;
  return list.isEmpty() ? -1 : 0;
}

// Squared distance from p to the nearest point of r, 0 when p lies inside; with r = (0,0,100x100),
// r.right() is 99, so p = (150,50) gives dx 51, dy 0 and 2601. Kept squared in 64 bits so values
// compare without a root and without overflow.
qint64 squaredDistance(const QRect& r, const QPoint& p) {
  const qint64 dx =
      p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
  const qint64 dy =
      p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
  return dx * dx + dy * dy;
}

// The monitor that holds most of the rectangle, else by flags.
HMONITOR monitorForRect(const QRect& rect, DWORD flags) {
  // Returned handles index into this snapshot's order, which later calls such as GetMonitorInfoW
  // must see unchanged.
  const QVector<win32::MonitorLayout> list = win32::monitors();
  int best = -1;
  qint64 bestArea = 0;
  for (int i = 0; i < list.size(); ++i) {
    const QRect overlap = list.at(i).geometry & rect;
    const qint64 area = qint64(overlap.width()) * overlap.height();
    // Strictly greater, so on a tie the earlier monitor wins, and a rect touching no monitor
    // leaves best at -1.
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  // An empty rect has no area to overlap, so the monitor containing its top-left corner is used; a
  // default QRect() from a failed GetWindowRect tests the point (0,0).
  if (best < 0 && rect.isEmpty()) {
    for (int i = 0; i < list.size() && best < 0; ++i)
      if (list.at(i).geometry.contains(rect.topLeft())) best = i;
  }
  if (best >= 0) return handleFor(best);
  // No monitor matched: DEFAULTTOPRIMARY gives the primary, DEFAULTTONEAREST the monitor closest
  // to the rect's centre, and any other flag gives null.
  if (flags == MONITOR_DEFAULTTOPRIMARY) {
    const int primary = primaryIndex(list);
    return primary >= 0 ? handleFor(primary) : nullptr;
  }
  if (flags == MONITOR_DEFAULTTONEAREST) {
    qint64 nearest = -1;
    for (int i = 0; i < list.size(); ++i) {
      const qint64 d = squaredDistance(list.at(i).geometry, rect.center());
      if (nearest < 0 || d < nearest) {
        nearest = d;
        best = i;
      }
    }
    return best >= 0 ? handleFor(best) : nullptr;
  }
  return nullptr;
}

// Posted rather than sent, so it returns without waiting for receivers; callers invoke it only
// after dropping g_lock.
void announceDisplayChange() { PostMessageW(HWND_BROADCAST, WM_DISPLAYCHANGE, 32, 0); }

}  // namespace

namespace win32 {

// Returns the override when one is set; otherwise builds the list from Qt's screens, or returns an
// empty list when the application object is not a QGuiApplication.
QVector<MonitorLayout> monitors() {
  {
    QMutexLocker locker(&g_lock);
    if (g_overridden) return g_override;
  }
  QVector<MonitorLayout> list;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return list;
  QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  // Putting the primary at index 0 lets EnumDisplayDevicesW and EnumDisplaySettingsW treat index 0
  // as the primary; if primaryScreen() is not in the list, removeOne fails and nothing moves.
  if (screens.removeOne(primary)) screens.prepend(primary);  // the primary first
  for (QScreen* screen : qAsConst(screens)) {
    MonitorLayout layout;
    layout.geometry = screen->geometry();
    layout.workArea = screen->availableGeometry();
    layout.primary = screen == primary;
    list.append(layout);
  }
  return list;
}

void setMonitorsOverride(const QVector<MonitorLayout>& list) {
  QMutexLocker locker(&g_lock);
  // An empty list turns the override off, so later queries go back to Qt's screens.
  g_overridden = !list.isEmpty();
  g_override = list;
}

void setDisplayTopology(uint32_t topology) {
  {
    QMutexLocker locker(&g_lock);
    // An unchanged value returns early, so only real changes broadcast.
    if (g_topology == topology) return;
    g_topology = topology;
  }
  announceDisplayChange();
}

uint32_t displayTopology() {
  QMutexLocker locker(&g_lock);
  return g_topology;
}

void setDisplayOrientation(DWORD orientation) {
  {
    QMutexLocker locker(&g_lock);
    // Values above DMDO_270 and repeats of the current orientation are ignored without a
    // broadcast.
    if (g_orientation == orientation || orientation > DMDO_270) return;
    g_orientation = orientation;
  }
  announceDisplayChange();
}

}  // namespace win32

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
  RECT rect{0, 0, 0, 0};
  // A failed GetWindowRect falls back to an empty rect, which then resolves through the point
  // (0,0) or the flags.
  if (!GetWindowRect(window, &rect)) return monitorForRect(QRect(), flags);
  return monitorForRect(fromRect(rect), flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  // A point becomes a 1x1 rect, so it overlaps exactly the monitor that contains it.
  return monitorForRect(QRect(point.x, point.y, 1, 1), flags);
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
  return rect ? monitorForRect(fromRect(*rect), flags) : nullptr;
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  // Only the exact sizes of MONITORINFO and MONITORINFOEXW are accepted; the larger one also
  // receives a device name.
  if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const QVector<win32::MonitorLayout> list = win32::monitors();
  const int index = indexOf(monitor, list.size());
  if (index < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const win32::MonitorLayout& layout = list.at(index);
  info->rcMonitor = toRect(layout.geometry);
  info->rcWork = toRect(layout.workArea);
  info->dwFlags = layout.primary ? MONITORINFOF_PRIMARY : 0;
  // Numbered like EnumDisplayDevicesW, so index 0 is named \\.\DISPLAY1.
  if (info->cbSize == sizeof(MONITORINFOEXW))
    win32::wcopy(static_cast<MONITORINFOEXW*>(info)->szDevice, 32,
                 QStringLiteral("\\\\.\\DISPLAY%1").arg(index + 1));
  return TRUE;
}

// The fourth argument is ignored, and any action not listed fails with ERROR_INVALID_PARAMETER.
// The screensaver flag is only stored in the power module.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT) {
  switch (action) {
    case SPI_GETWORKAREA: {
      if (!pvParam) return FALSE;
      const QVector<win32::MonitorLayout> list = win32::monitors();
      const int primary = primaryIndex(list);
      if (primary < 0) return FALSE;
      *static_cast<RECT*>(pvParam) = toRect(list.at(primary).workArea);
      return TRUE;
    }
    case SPI_GETSCREENSAVEACTIVE:
      if (!pvParam) return FALSE;
      *static_cast<BOOL*>(pvParam) = win32::screenSaverActive() ? TRUE : FALSE;
      return TRUE;
    case SPI_SETSCREENSAVEACTIVE:
      win32::setScreenSaverActive(uiParam != 0);
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

int GetSystemMetrics(int index) {
  const QVector<win32::MonitorLayout> list = win32::monitors();
  const int primary = primaryIndex(list);
  // The union of all monitor geometries: 1920x1080 at (0,0) plus 1280x1024 at (1920,0) gives x 0,
  // y 0 and 3200x1080. With no monitors it stays a null rect, so every virtual metric is 0.
  QRect virtualScreen;
  for (const win32::MonitorLayout& layout : list) virtualScreen |= layout.geometry;
  switch (index) {
    case SM_CXSCREEN:
      return primary >= 0 ? list.at(primary).geometry.width() : 0;
    case SM_CYSCREEN:
      return primary >= 0 ? list.at(primary).geometry.height() : 0;
    case SM_XVIRTUALSCREEN:
      return virtualScreen.x();
    case SM_YVIRTUALSCREEN:
      return virtualScreen.y();
    case SM_CXVIRTUALSCREEN:
      return virtualScreen.width();
    case SM_CYVIRTUALSCREEN:
      return virtualScreen.height();
    case SM_CMONITORS:
      return list.size();
    default:
      return 0;
  }
}

LONG GetDisplayConfigBufferSizes(uint32_t flags, uint32_t* pathCount, uint32_t* modeCount) {
  // At least one of the three query flags must be set; other bits are not checked.
  if (!pathCount || !modeCount ||
      !(flags & (QDC_ALL_PATHS | QDC_ONLY_ACTIVE_PATHS | QDC_DATABASE_CURRENT)))
    return ERROR_INVALID_PARAMETER;
  // Setting the topology to 0 makes this call, and with it QueryDisplayConfig, fail with
  // ERROR_NOT_SUPPORTED.
  if (win32::displayTopology() == 0) return ERROR_NOT_SUPPORTED;
  // At least one path is reported even with no monitors: 3 monitors give 3 paths and 6 modes, and
  // none gives 1 and 2.
  const auto count = static_cast<uint32_t>(qMax(1, win32::monitors().size()));
  *pathCount = count;
  *modeCount = count * 2;  // a source and a target mode per path
  return ERROR_SUCCESS;
}

LONG QueryDisplayConfig(uint32_t flags, uint32_t* pathCount, DISPLAYCONFIG_PATH_INFO* paths,
                        uint32_t* modeCount, DISPLAYCONFIG_MODE_INFO* modes,
                        DISPLAYCONFIG_TOPOLOGY_ID* topologyId) {
  if (!pathCount || !modeCount || !paths || !modes) return ERROR_INVALID_PARAMETER;
  const bool database = (flags & QDC_DATABASE_CURRENT) != 0;
  // A topology id must be passed exactly when QDC_DATABASE_CURRENT is set.
  if (database != (topologyId != nullptr)) return ERROR_INVALID_PARAMETER;
  uint32_t neededPaths = 0, neededModes = 0;
  const LONG status = GetDisplayConfigBufferSizes(flags, &neededPaths, &neededModes);
  if (status != ERROR_SUCCESS) return status;
  // On entry the counts are the caller's capacities; on success they are overwritten with the
  // numbers used.
  if (*pathCount < neededPaths || *modeCount < neededModes) return ERROR_INSUFFICIENT_BUFFER;
  // Paths and modes are all zeroed, so only the counts and the topology id carry information.
  std::memset(paths, 0, sizeof(DISPLAYCONFIG_PATH_INFO) * neededPaths);
  std::memset(modes, 0, sizeof(DISPLAYCONFIG_MODE_INFO) * neededModes);
  *pathCount = neededPaths;
  *modeCount = neededModes;
  if (topologyId) *topologyId = static_cast<DISPLAYCONFIG_TOPOLOGY_ID>(win32::displayTopology());
  return ERROR_SUCCESS;
}

BOOL EnumDisplayDevicesW(LPCWSTR, DWORD index, DISPLAY_DEVICEW* info, DWORD) {
  if (!info || info->cb < sizeof(DISPLAY_DEVICEW)) return FALSE;
  const QVector<win32::MonitorLayout> list = win32::monitors();
  // Index 0 can always be enumerated, even with an empty list, in line with the single path
  // GetDisplayConfigBufferSizes reports.
  if (static_cast<int>(index) >= qMax(1, list.size())) return FALSE;
  // Everything after the leading cb field is cleared, so the caller's size stays in place.
  std::memset(reinterpret_cast<BYTE*>(info) + sizeof(DWORD), 0,
              sizeof(DISPLAY_DEVICEW) - sizeof(DWORD));
  win32::wcopy(info->DeviceName, 32, QStringLiteral("\\\\.\\DISPLAY%1").arg(index + 1));
  win32::wcopy(info->DeviceString, 128, QStringLiteral("Display"));
  info->StateFlags =
      DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (index == 0 ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
  return TRUE;
}

BOOL EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNum, DEVMODEW* mode) {
  // Only the current settings can be read; numbered modes are not enumerated.
  if (!mode || modeNum != ENUM_CURRENT_SETTINGS) return FALSE;
  const QVector<win32::MonitorLayout> list = win32::monitors();
  int index = 0;
  const QString name = win32::toQString(deviceName);
  if (!name.isEmpty()) {
    bool ok = false;
    // The digits after the last "DISPLAY" pick the monitor, counting from 1: \\.\DISPLAY2 gives
    // index 1. A null or empty name means index 0.
    index = name.mid(name.lastIndexOf(QStringLiteral("DISPLAY")) + 7).toInt(&ok) - 1;
    if (!ok || index < 0 || index >= qMax(1, list.size())) return FALSE;
  }
  std::memset(mode, 0, sizeof(DEVMODEW));
  mode->dmSize = sizeof(DEVMODEW);
  mode->dmFields = DM_DISPLAYORIENTATION | DM_PELSWIDTH | DM_PELSHEIGHT;
  {
    QMutexLocker locker(&g_lock);
    // Only the first monitor reports the orientation set through setDisplayOrientation; the others
    // always show DMDO_DEFAULT.
    mode->dmDisplayOrientation = index == 0 ? g_orientation : DMDO_DEFAULT;
  }
  // Index 0 with an empty list passes the range check above, so size and position stay zero.
  if (index < list.size()) {
    mode->dmPelsWidth = static_cast<DWORD>(list.at(index).geometry.width());
    mode->dmPelsHeight = static_cast<DWORD>(list.at(index).geometry.height());
    mode->dmPosition = POINTL{list.at(index).geometry.x(), list.at(index).geometry.y()};
  }
  return TRUE;
}
