// Monitors, work area, display topology and orientation, and power requests.
#include <windows.h>

#include <QtTest>
#include <QtWidgets>

#include "event_wait.h"

namespace {

class DisplayListener : public win32::MessageWidget<QWidget> {
 public:
  int displayChanges = 0;

 protected:
  bool winEvent(MSG* message, long*) override {
    if (message->message == WM_DISPLAYCHANGE) ++displayChanges;
    // Returning false leaves the message to the default handling; the listener only counts.
    return false;
  }
};

// Two side-by-side monitors: a 1366x768 one at the origin and a 1920x1080 one starting at its
// right edge, spanning x 1366 to 3286. Each work area is 40 pixels shorter than its monitor. The
// third member is true only for the first entry, the one the tests expect at left 0 when asking
// for the primary.
const QVector<win32::MonitorLayout> kTwoMonitors = {
    {QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 728), true},
    {QRect(1366, 0, 1920, 1080), QRect(1366, 0, 1920, 1040), false},
};

// Topology as the camera page reads it.
int queryTopology() {
  // The buffer sizes are fetched first so the vectors handed to QueryDisplayConfig are large
  // enough; 0 doubles as the failure result, since no topology id is zero.
  UINT32 paths = 0, modes = 0;
  if (GetDisplayConfigBufferSizes(QDC_DATABASE_CURRENT, &paths, &modes) != ERROR_SUCCESS) return 0;
  QVector<DISPLAYCONFIG_PATH_INFO> pathInfo(static_cast<int>(paths));
  QVector<DISPLAYCONFIG_MODE_INFO> modeInfo(static_cast<int>(modes));
  // Only QDC_DATABASE_CURRENT fills the topology id; the internal topology reads back as 1 and
  // clone as 2, as the tests expect.
  DISPLAYCONFIG_TOPOLOGY_ID topology = DISPLAYCONFIG_TOPOLOGY_ID(0);
  if (QueryDisplayConfig(QDC_DATABASE_CURRENT, &paths, pathInfo.data(), &modes, modeInfo.data(),
                         &topology) != ERROR_SUCCESS)
    return 0;
  return static_cast<int>(topology);
}

int queryOrientation() {
  DISPLAY_DEVICEW device{};
  device.cb = sizeof(device);
  // Only the first display device (index 0) is read; -1 marks that the device or its current
  // settings could not be read.
  if (!EnumDisplayDevicesW(nullptr, 0, &device, 0)) return -1;
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) return -1;
  // dmDisplayOrientation holds DMDO_DEFAULT, DMDO_90, DMDO_180 or DMDO_270, that is 0 to 3, so
  // multiplying by 90 gives degrees: DMDO_90 yields 90.
  return static_cast<int>(mode.dmDisplayOrientation) * 90;
}

// Resolves an export by name and casts it to the function pointer type F; the result is null when
// the export is not found, which the caller checks.
template <class F>
F lookup(HMODULE module, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(module, name));
}

}  // namespace

class TestWin32Display : public QObject {
  Q_OBJECT
 private slots:
  void init() { QCoreApplication::sendPostedEvents(); }  // changes announced by earlier tests
  void cleanup();
  void monitorsFromQScreen();
  void windowOnSecondMonitor();
  void defaultFlags_data();
  void defaultFlags();
  void monitorInfoErrors();
  void topologyDefaultsToInternal();
  void topologyChangeIsAnnounced();
  void orientation();
  void powerRequestThroughKernel32();
  void powerRequestErrors();
  void closingRequestClearsIt();
  void executionStateAndScreenSaver();
};

// Undoes what single tests change so each starts from the same state: no monitor override, the
// internal topology that topologyDefaultsToInternal expects as 1, and the default orientation that
// orientation expects as 0.
void TestWin32Display::cleanup() {
  win32::setMonitorsOverride({});
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_INTERNAL);
  win32::setDisplayOrientation(DMDO_DEFAULT);
}

void TestWin32Display::monitorsFromQScreen() {
  QWidget w;
  w.show();
  // No override is set here, so the monitor reported must match the screen Qt itself sees.
  HMONITOR monitor = MonitorFromWindow(win32::hwndOf(&w), MONITOR_DEFAULTTOPRIMARY);
  QVERIFY(monitor);
  MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
  QVERIFY(GetMonitorInfoW(monitor, &info));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QCOMPARE(info.rcMonitor.right - info.rcMonitor.left, screen.width());
  QCOMPARE(info.dwFlags, DWORD(MONITORINFOF_PRIMARY));
  QCOMPARE(GetSystemMetrics(SM_CMONITORS), QGuiApplication::screens().size());
}

void TestWin32Display::windowOnSecondMonitor() {
  // With the override, x 2000 lies inside the second monitor's span of 1366 to 3286, so that
  // monitor is expected, with dwFlags lacking the primary bit.
  win32::setMonitorsOverride(kTwoMonitors);
  QWidget w;
  w.setGeometry(2000, 100, 400, 300);
  w.show();
  HMONITOR monitor = MonitorFromWindow(win32::hwndOf(&w), MONITOR_DEFAULTTONEAREST);
  MONITORINFOEXW info{};
  info.cbSize = sizeof(MONITORINFOEXW);
  QVERIFY(GetMonitorInfoW(monitor, &info));
  QCOMPARE(info.rcMonitor.left, 1366);
  QCOMPARE(info.rcWork.bottom, 1040);
  QCOMPARE(info.dwFlags, DWORD(0));
  QCOMPARE(win32::toQString(info.szDevice), QStringLiteral("\\\\.\\DISPLAY2"));
  RECT work;
  QVERIFY(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  QCOMPARE(work.bottom, 728);  // the primary's
  // SM_CXSCREEN is the primary's width alone, while SM_CXVIRTUALSCREEN spans both monitors: 1366 +
  // 1920 = 3286.
  QCOMPARE(GetSystemMetrics(SM_CXSCREEN), 1366);
  QCOMPARE(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1366 + 1920);
}

void TestWin32Display::defaultFlags_data() {
  QTest::addColumn<uint>("flags");
  QTest::addColumn<int>("expectedLeft");  // -1: no monitor
  QTest::newRow("null") << uint(MONITOR_DEFAULTTONULL) << -1;
  QTest::newRow("primary") << uint(MONITOR_DEFAULTTOPRIMARY) << 0;
  QTest::newRow("nearest") << uint(MONITOR_DEFAULTTONEAREST) << 1366;
}

void TestWin32Display::defaultFlags() {
  QFETCH(uint, flags);
  QFETCH(int, expectedLeft);
  win32::setMonitorsOverride(kTwoMonitors);
  // x 5000 lies past the right edge of both monitors (3286), so the result depends only on the
  // flag: no monitor, the primary at left 0, or the nearer second monitor at left 1366.
  const POINT offScreen{5000, 300};
  HMONITOR monitor = MonitorFromPoint(offScreen, flags);
  // A negative expectation marks the null row, where no handle comes back and there is nothing to
  // query.
  if (expectedLeft < 0) {
    QVERIFY(!monitor);
    return;
  }
  MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
  QVERIFY(GetMonitorInfoW(monitor, &info));
  QCOMPARE(info.rcMonitor.left, expectedLeft);
}

void TestWin32Display::monitorInfoErrors() {
  win32::setMonitorsOverride(kTwoMonitors);
  // A cbSize of 12 matches neither MONITORINFO nor MONITORINFOEXW, so the call must fail even for
  // a valid monitor handle.
  MONITORINFO info{12, {}, {}, 0};
  QCOMPARE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info), FALSE);
  info.cbSize = sizeof(info);
  // A handle value never returned by a monitor lookup, and a null handle, are both rejected.
  QCOMPARE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(quintptr(9)), &info), FALSE);
  QCOMPARE(GetMonitorInfoW(nullptr, &info), FALSE);
}

void TestWin32Display::topologyDefaultsToInternal() {
  // Relies on cleanup having restored the internal topology, whose id is 1.
  QCOMPARE(queryTopology(), 1);
  win32::setDisplayTopology(0);
  QCOMPARE(queryTopology(), 0);  // the query fails
  UINT32 paths = 1, modes = 2;
  DISPLAYCONFIG_PATH_INFO p[1];
  DISPLAYCONFIG_MODE_INFO m[2];
  DISPLAYCONFIG_TOPOLOGY_ID id;
  // The topology is restored first so the failure below cannot come from topology 0; what is
  // rejected is a topology pointer passed with QDC_ONLY_ACTIVE_PATHS, a flag with which the API
  // takes none.
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_INTERNAL);
  QCOMPARE(QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &paths, p, &modes, m, &id),
           LONG(ERROR_INVALID_PARAMETER));
}

void TestWin32Display::topologyChangeIsAnnounced() {
  DisplayListener listener;
  // The listener needs a window of its own to receive the announcement.
  listener.show();
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_CLONE);
  QTRY_COMPARE_WITH_TIMEOUT(listener.displayChanges, 1, testsupport::kEventWaitMs);
  QCOMPARE(queryTopology(), 2);
  // Setting the topology already in force must announce nothing; the short wait gives a stray
  // WM_DISPLAYCHANGE time to arrive before the count is checked.
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_CLONE);  // no change, no message
  QTest::qWait(20);
  QCOMPARE(listener.displayChanges, 1);
}

void TestWin32Display::orientation() {
  QCOMPARE(queryOrientation(), 0);
  DisplayListener listener;
  // Called only for its side effect: the listener is never shown, yet must still receive
  // WM_DISPLAYCHANGE once it has a handle.
  win32::hwndOf(&listener);
  win32::setDisplayOrientation(DMDO_90);
  // The new orientation is readable at once, before the event loop runs; only the announcement
  // comes later, hence the polling compare after it.
  QCOMPARE(queryOrientation(), 90);
  QTRY_COMPARE_WITH_TIMEOUT(listener.displayChanges, 1, testsupport::kEventWaitMs);
  DISPLAY_DEVICEW device{};
  device.cb = sizeof(device);
  // Index 5 is past the listed display devices, so enumeration reports nothing there.
  QCOMPARE(EnumDisplayDevicesW(nullptr, 5, &device, 0), FALSE);
}

void TestWin32Display::powerRequestThroughKernel32() {
  using Create = HANDLE (*)(PREASON_CONTEXT);
  using Change = BOOL (*)(HANDLE, POWER_REQUEST_TYPE);
  // The power functions are resolved by name from kernel32 rather than linked, so this checks that
  // the module exports them under these names.
  HMODULE kernel32 = LoadLibraryW(u"kernel32.dll");
  auto create = lookup<Create>(kernel32, "PowerCreateRequest");
  auto set = lookup<Change>(kernel32, "PowerSetRequest");
  auto clear = lookup<Change>(kernel32, "PowerClearRequest");
  FreeLibrary(kernel32);  // built in: the entries stay valid
  QVERIFY(create && set && clear);
  // A writable array, since SimpleReasonString is a non-const wide string pointer; the record is
  // expected to report the same text back.
  WCHAR reason[] = u"Zelo Camera";
  REASON_CONTEXT context{};
  context.Version = POWER_REQUEST_CONTEXT_VERSION;
  context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
  context.Reason.SimpleReasonString = reason;
  HANDLE request = create(&context);
  QVERIFY(request && request != INVALID_HANDLE_VALUE);
  QVERIFY(set(request, PowerRequestDisplayRequired));
  // powerRecord keeps one counter per request type: setting display-required raises
  // displayRequests to 1 and clearing it drops it to 0.
  QCOMPARE(win32::powerRecord().displayRequests, 1);
  QCOMPARE(win32::powerRecord().lastReason, QStringLiteral("Zelo Camera"));
  QVERIFY(clear(request, PowerRequestDisplayRequired));
  QCOMPARE(win32::powerRecord().displayRequests, 0);
  QVERIFY(CloseHandle(request));
  // Closing the handle must also remove the request from openRequests.
  QCOMPARE(win32::powerRecord().openRequests, 0);
}

void TestWin32Display::powerRequestErrors() {
  // A null context fails with INVALID_HANDLE_VALUE, not a null handle, and sets
  // ERROR_INVALID_PARAMETER.
  QCOMPARE(PowerCreateRequest(nullptr), INVALID_HANDLE_VALUE);
  QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  REASON_CONTEXT context{};
  // Any version other than POWER_REQUEST_CONTEXT_VERSION is refused.
  context.Version = 7;
  context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
  QCOMPARE(PowerCreateRequest(&context), INVALID_HANDLE_VALUE);
  QCOMPARE(PowerSetRequest(nullptr, PowerRequestDisplayRequired), FALSE);
  QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  context.Version = POWER_REQUEST_CONTEXT_VERSION;
  HANDLE request = PowerCreateRequest(&context);
  // Clearing a type never set on this request is reported as failure.
  QCOMPARE(PowerClearRequest(request, PowerRequestDisplayRequired), FALSE);  // never set
  CloseHandle(request);
}

void TestWin32Display::closingRequestClearsIt() {
  // Value-initialisation leaves Version at zero, the value of POWER_REQUEST_CONTEXT_VERSION in the
  // Windows headers, so only the flags need setting.
  REASON_CONTEXT context{};
  context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
  HANDLE request = PowerCreateRequest(&context);
  QVERIFY(PowerSetRequest(request, PowerRequestDisplayRequired));
  // One request handle can hold several types at once, each counted separately.
  QVERIFY(PowerSetRequest(request, PowerRequestSystemRequired));
  QCOMPARE(win32::powerRecord().systemRequests, 1);
  // Closing the handle without any PowerClearRequest drops every type it held and ends the
  // inhibition.
  QVERIFY(CloseHandle(request));
  QCOMPARE(win32::powerRecord().displayRequests, 0);
  QCOMPARE(win32::powerRecord().systemRequests, 0);
  QVERIFY(!win32::powerRecord().inhibiting);
}

void TestWin32Display::executionStateAndScreenSaver() {
  // SetThreadExecutionState returns the previous state, so the first call shows the thread
  // starting from ES_CONTINUOUS alone and the second returns the three flags set by the first.
  QCOMPARE(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED),
           EXECUTION_STATE(ES_CONTINUOUS));
  QCOMPARE(win32::powerRecord().executionState,
           EXECUTION_STATE(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED));
  QCOMPARE(SetThreadExecutionState(ES_CONTINUOUS),
           EXECUTION_STATE(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED));
  BOOL active = FALSE;
  QVERIFY(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  // The screen saver is expected to start active.
  QCOMPARE(active, TRUE);
  QVERIFY(SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
  QVERIFY(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  QCOMPARE(active, FALSE);
  // Restores the active setting for later tests; the result is not checked.
  SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
}

QTEST_MAIN(TestWin32Display)
#include "test_win32_display.moc"
