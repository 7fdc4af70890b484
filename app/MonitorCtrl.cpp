/*
 * Monitor geometry, keeping the display awake, screen grabs and small text and file helpers.
 * CMonitorCtrl looks up its user32 entries once, on first use, and keeps them in its fields; a
 * missing module or entry gives null or FALSE instead of a call. KeepDisplayOn and AllowDisplayOff
 * are meant to be used as a pair. Each prefers a display power request held in g_displayRequest.
 * When that step fails, they switch the screen saver and the thread execution state instead.
 */
#include "MonitorCtrl.h"

#include "StringIds.h"
#include "StringTable.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QVector>

typedef HANDLE (*PFN_PowerCreateRequest)(PREASON_CONTEXT);
typedef BOOL (*PFN_PowerSetRequest)(HANDLE, POWER_REQUEST_TYPE);
typedef BOOL (*PFN_PowerClearRequest)(HANDLE, POWER_REQUEST_TYPE);

namespace {

// Display power state of the process (GUI thread).
HANDLE g_displayRequest = nullptr;
// Set by the fallback in KeepDisplayOn only when it switched the screen saver off, so that
// AllowDisplayOff switches it back on only in that case.
int g_screenSaverWasActive = 0;
// The request's context points at this buffer, not at a temporary, so the reason text has a fixed
// home for as long as the request exists.
WCHAR g_powerReason[MAX_PATH] = {0};

const WCHAR kUser32[] = u"user32.dll";
const WCHAR kKernel32[] = u"kernel32.dll";

template <typename Fn>
Fn lookup(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

}  // namespace

// Owns the module it loads, so the destructor frees it.
CMonitorCtrl::CMonitorCtrl() : m_module(LoadLibraryW(kUser32)), m_ownsModule(1) {}

// A module passed in is borrowed; only the fallback load for null makes this object the owner.
CMonitorCtrl::CMonitorCtrl(HMODULE user32) : m_module(user32), m_ownsModule(0) {
  if (!m_module) {
    m_module = LoadLibraryW(kUser32);
    m_ownsModule = 1;
  }
}

CMonitorCtrl::~CMonitorCtrl() {
  if (m_ownsModule && m_module) FreeLibrary(m_module);
}

HMONITOR CMonitorCtrl::MonitorOfWindow(HWND window, DWORD flags) {
  // Resolved once and cached; with no module the pointer stays null and the call yields null.
  if (!m_monitorFromWindow && m_module)
    m_monitorFromWindow = lookup<PFN_MonitorFromWindow>(m_module, "MonitorFromWindow");
  return m_monitorFromWindow ? m_monitorFromWindow(window, flags) : nullptr;
}

BOOL CMonitorCtrl::QueryMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  if (!m_getMonitorInfo && m_module)
    m_getMonitorInfo = lookup<PFN_GetMonitorInfoW>(m_module, "GetMonitorInfoW");
  return m_getMonitorInfo ? m_getMonitorInfo(monitor, info) : FALSE;
}

// With a null monitor, kind 0 asks for the system work area and kind 1 builds the primary screen's
// rectangle from its metrics.
BOOL CMonitorCtrl::GetMonitorRect(HMONITOR monitor, RECT* rect, int kind) {
  if (!rect) return FALSE;
  if (monitor) {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!QueryMonitorInfo(monitor, &info)) return FALSE;
    if (kind == 1)
      *rect = info.rcMonitor;
    else if (kind == 0)
      *rect = info.rcWork;
    else
      return FALSE;
    return TRUE;
  }
  if (kind == 0) return SystemParametersInfoW(SPI_GETWORKAREA, 0, rect, 0);
  if (kind == 1) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  return FALSE;
}

BOOL CMonitorCtrl::GetWindowMonitorRect(HWND window, DWORD flags, RECT* rect, int kind) {
  return GetMonitorRect(MonitorOfWindow(window, flags), rect, kind);
}

// Centres on the whole monitor (kind 1), clamped so a window larger than the monitor starts at its
// top-left. Example: a 1920-wide monitor at x 0 and a width of 800 give dx 560. A width of 2000
// gives -40, which is clamped to 0.
BOOL CMonitorCtrl::CentreInMonitor(HMONITOR monitor, const SIZE* size, POINT* topLeft) {
  RECT area;
  if (!topLeft || !size || !GetMonitorRect(monitor, &area, 1)) return FALSE;
  const LONG dx = (area.right - area.left - size->cx) / 2;
  const LONG dy = (area.bottom - area.top - size->cy) / 2;
  topLeft->x = area.left + (dx < 0 ? 0 : dx);
  topLeft->y = area.top + (dy < 0 ? 0 : dy);
  return TRUE;
}

// Power requests. Every result is checked: a request that could not be
// created or set is closed again and reported as failure, so the caller's
// fallback runs; a cleared request is closed.
bool CreateDisplayPowerRequest() {
  // Gives false when a request is already held.
  if (g_displayRequest) return false;
  HMODULE kernel = LoadLibraryW(kKernel32);
  if (!kernel) return false;
  win32::wcopy(g_powerReason, MAX_PATH, GetStringById(kProgramTitleText));
  auto create = lookup<PFN_PowerCreateRequest>(kernel, "PowerCreateRequest");
  auto set = lookup<PFN_PowerSetRequest>(kernel, "PowerSetRequest");
  if (!create || !set) {
    FreeLibrary(kernel);
    return false;
  }
  REASON_CONTEXT context = {};
  context.Version = POWER_REQUEST_CONTEXT_VERSION;
  context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
  context.Reason.SimpleReasonString = g_powerReason;
  HANDLE request = create(&context);
  // Both null and INVALID_HANDLE_VALUE count as failure here.
  if (!request || request == INVALID_HANDLE_VALUE) {
    FreeLibrary(kernel);
    return false;
  }
  if (!set(request, PowerRequestDisplayRequired)) {
    CloseHandle(request);
    FreeLibrary(kernel);
    return false;
  }
  g_displayRequest = request;
  FreeLibrary(kernel);
  return true;
}

bool ClearDisplayPowerRequest() {
  // Gives false when no request is held, so AllowDisplayOff then runs its screen-saver fallback.
  if (!g_displayRequest) return false;
  HMODULE kernel = LoadLibraryW(kKernel32);
  if (!kernel) return false;
  auto clear = lookup<PFN_PowerClearRequest>(kernel, "PowerClearRequest");
  if (!clear) {
    FreeLibrary(kernel);
    return false;
  }
  // On a failed clear the handle is still closed below. The false result then makes
  // AllowDisplayOff run its fallback too.
  const BOOL cleared = clear(g_displayRequest, PowerRequestDisplayRequired);
  FreeLibrary(kernel);
  // The request is of no further use either way; closing it also drops
  // whatever it still asks for.
  CloseHandle(g_displayRequest);
  g_displayRequest = nullptr;
  return cleared != FALSE;
}

bool HasDisplayPowerRequest() { return g_displayRequest != nullptr; }

void KeepDisplayOn() {
  if (CreateDisplayPowerRequest()) return;
  BOOL active = FALSE;
  SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  g_screenSaverWasActive = active ? 1 : 0;
  if (active) SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
  SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
}

void AllowDisplayOff() {
  if (ClearDisplayPowerRequest()) return;
  if (g_screenSaverWasActive) SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
  g_screenSaverWasActive = 0;
  SetThreadExecutionState(ES_CONTINUOUS);
}

// The handle returned is a heap QPixmap cast to HBITMAP. PixmapFromScreenBitmap turns it back into
// a pixmap and deletes it.
HBITMAP GrabScreenRect(const RECT* rect) {
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return nullptr;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return nullptr;
  auto* pixmap = new QPixmap(screen->grabWindow(0, rect->left, rect->top, rect->right - rect->left,
                                                rect->bottom - rect->top));
  return reinterpret_cast<HBITMAP>(pixmap);
}

QPixmap PixmapFromScreenBitmap(HBITMAP bitmap) {
  if (!bitmap) return QPixmap();
  auto* pixmap = reinterpret_cast<QPixmap*>(bitmap);
  QPixmap copy = *pixmap;
  delete pixmap;
  return copy;
}

// Puts a line break in place of the k-th blank. Example: "a b c" with k 2 gives "a b\nc". A k
// below 1, or above the number of blanks, returns the text unchanged.
QString SplitAtBlank(const QString& text, int k) {
  const int blanks = text.count(QLatin1Char(' '));
  if (k < 1 || blanks < k) return text;
  return text.section(QLatin1Char(' '), 0, k - 1) + QLatin1Char('\n') +
         text.section(QLatin1Char(' '), k, blanks);
}

// Grows a run of words from start. Once it reaches maxWidth and holds more than one word, the run
// without its last word becomes a line, and the next run starts at that word. A text with a single
// blank is split there whatever its width.
QString WrapTextByWidth(const QString& text, QFontMetrics metrics, int maxWidth) {
  const int blanks = text.count(QLatin1Char(' '));
  if (blanks == 0) return text;
  if (blanks == 1) return SplitAtBlank(text, 1);
  QString result;
  int start = 0;
  for (int i = 1; i <= blanks + 1; ++i) {
    const QString candidate = text.section(QLatin1Char(' '), start, i - 1);
    // A first word that alone reaches the limit stays on the first line.
    if (metrics.horizontalAdvance(candidate) >= maxWidth && i - 1 > start) {
      result += text.section(QLatin1Char(' '), start, i - 2) + QLatin1Char('\n');
      start = i - 1;
    }
  }
  return result + text.section(QLatin1Char(' '), start, blanks);
}

bool IsNtfsVolume(const WCHAR* path) {
  if (!path) return false;
  const QString full = QString::fromUtf16(path);
  // A path of three characters or fewer, such as "C:\" itself, is refused.
  if (full.size() <= 3) return false;
  // The root is never longer than the path, which may be of any length.
  QVector<WCHAR> root(full.size() + 1, 0);
  win32::wcopy(root.data(), static_cast<size_t>(root.size()), full);
  if (!PathStripToRootW(root.data())) return false;
  WCHAR volumeName[MAX_PATH] = {0};
  WCHAR fileSystem[MAX_PATH] = {0};
  if (!GetVolumeInformationW(root.data(), volumeName, MAX_PATH, nullptr, nullptr, nullptr,
                             fileSystem, MAX_PATH))
    return false;
  return QString::fromUtf16(fileSystem) == QLatin1String("NTFS");
}

// Example: 2097152 bytes gives 2048 for unit 1 and 2 for unit 2. A missing file or a null path
// gives 0.
double GetFileSizeIn(const WCHAR* path, int unit) {
  if (!path) return 0;
  const QFileInfo info(QString::fromUtf16(path));
  if (!info.exists()) return 0;
  const double bytes = static_cast<double>(info.size());
  if (unit == 0) return bytes;
  if (unit == 1) return bytes / 1024.0;
  return bytes / 1048576.0;
}
