// Monitor rectangles, display power and the display helpers.
#include "FatVolume.h"

#include "MonitorCtrl.h"

#include <windows.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// Qt Test runs each private slot as one test and calls cleanup after every one, so monitor
// overrides, fake exports and power requests set by a test never reach the next.
class TestMonitorCtrl : public QObject {
  Q_OBJECT

 private slots:
  // Runs even when a test fails midway, so a KeepDisplayOn left without its AllowDisplayOff, a
  // removed export or a monitor override is undone here.
  void cleanup();

  void monitorRectKinds_data();
  void monitorRectKinds();
  void windowOnSecondMonitorGetsThatMonitor();
  void missingEntriesFallBackToPrimaryScreen();
  void centreInMonitorClampsAtZero();
  void displayStaysOnThroughPowerRequest();
  void powerRequestResultsCheckedAndClosed_data();
  void powerRequestResultsCheckedAndClosed();
  void splitAtBlank_data();
  void splitAtBlank();
  void wrapTextByWidth();
  void fileSizeInUnits_data();
  void fileSizeInUnits();
  void fatVolumeIsNotNtfs();
};

namespace {

// Two side by side monitors: the first at the origin (its work area 40 pixels shorter at the
// bottom, flagged true), the second starting at x 1366 with its work area starting 40 pixels
// lower.
const QVector<win32::MonitorLayout> kTwoMonitors = {
    {QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 728), true},
    {QRect(1366, 0, 1920, 1080), QRect(1366, 40, 1920, 1040), false},
};

// QRect's right() and bottom() are inclusive while RECT's are exclusive, hence the +1: QRect(1366,
// 0, 1920, 1080) has right() 3285 and becomes RECT right 3286.
RECT rectOf(const QRect& r) { return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

// RECT has no equality operator, so the four edges are compared one by one.
bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void TestMonitorCtrl::cleanup() {
  win32::setMonitorsOverride({});
  win32::resetFakeExports();  // the system modules' own exports come back
  AllowDisplayOff();
}

// Kind 0 asks for the work area, 1 for the whole monitor; any other kind makes the call fail.
void TestMonitorCtrl::monitorRectKinds_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QRect>("expected");
  QTest::newRow("work area") << 0 << true << kTwoMonitors[1].workArea;
  QTest::newRow("whole monitor") << 1 << true << kTwoMonitors[1].geometry;
  QTest::newRow("unknown kind") << 2 << false << QRect();
}

void TestMonitorCtrl::monitorRectKinds() {
  QFETCH(int, kind);
  QFETCH(bool, ok);
  QFETCH(QRect, expected);
  // A window from x 1500 to 1799 lies wholly inside the second monitor (x 1366 to 3285), so the
  // nearest monitor is the second.
  win32::setMonitorsOverride(kTwoMonitors);
  QWidget window;
  window.setGeometry(1500, 100, 300, 200);
  CMonitorCtrl control;
  // The 7s are a sentinel: a failing call must leave the rectangle as it was.
  RECT rect = {7, 7, 7, 7};
  QCOMPARE(control.GetWindowMonitorRect(win32::hwndOf(&window), MONITOR_DEFAULTTONEAREST, &rect,
                                        kind) != 0,
           ok);
  QVERIFY(sameRect(rect, ok ? rectOf(expected) : RECT{7, 7, 7, 7}));
}

// Windows at x 100 and x 2000 fall on different monitors, and kind 1 must give each its own
// monitor's full geometry.
void TestMonitorCtrl::windowOnSecondMonitorGetsThatMonitor() {
  win32::setMonitorsOverride(kTwoMonitors);
  QWidget first, second;
  first.setGeometry(100, 100, 300, 200);
  second.setGeometry(2000, 300, 300, 200);
  CMonitorCtrl control;
  RECT a, b;
  QVERIFY(control.GetWindowMonitorRect(win32::hwndOf(&first), MONITOR_DEFAULTTONEAREST, &a, 1));
  QVERIFY(control.GetWindowMonitorRect(win32::hwndOf(&second), MONITOR_DEFAULTTONEAREST, &b, 1));
  QVERIFY(sameRect(a, rectOf(kTwoMonitors[0].geometry)));
  QVERIFY(sameRect(b, rectOf(kTwoMonitors[1].geometry)));
}

void TestMonitorCtrl::missingEntriesFallBackToPrimaryScreen() {
  win32::setMonitorsOverride(kTwoMonitors);
  // With MonitorFromWindow gone from user32, MonitorOfWindow yields null, yet the rect call still
  // succeeds from the primary screen's metrics, even for a window on the second monitor.
  win32::removeFakeExport(QStringLiteral("user32"), "MonitorFromWindow");
  QWidget second;
  second.setGeometry(2000, 300, 300, 200);
  CMonitorCtrl control;
  QVERIFY(!control.MonitorOfWindow(win32::hwndOf(&second), MONITOR_DEFAULTTONEAREST));
  RECT rect;
  QVERIFY(control.GetWindowMonitorRect(win32::hwndOf(&second), MONITOR_DEFAULTTONEAREST, &rect, 1));
  QCOMPARE(rect.left, 0);
  QCOMPARE(rect.right, GetSystemMetrics(SM_CXSCREEN));
}

// From (2000, 10) the nearest monitor is the second. Centring 920x80 in 1920x1080 gives offsets
// (1920-920)/2 = 500 and (1080-80)/2 = 500, so the whole monitor, not the work area, is used;
// 4000x4000 would go negative and is clamped to the monitor's corner.
void TestMonitorCtrl::centreInMonitorClampsAtZero() {
  win32::setMonitorsOverride(kTwoMonitors);
  CMonitorCtrl control;
  const POINT at = {2000, 10};
  HMONITOR monitor = MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST);
  SIZE size = {920, 80};
  POINT topLeft;
  QVERIFY(control.CentreInMonitor(monitor, &size, &topLeft));
  QCOMPARE(topLeft.x, 1366 + 500);
  QCOMPARE(topLeft.y, 500);
  size = SIZE{4000, 4000};
  QVERIFY(control.CentreInMonitor(monitor, &size, &topLeft));
  QCOMPARE(topLeft.x, 1366);
  QCOMPARE(topLeft.y, 0);
  QVERIFY(!control.CentreInMonitor(monitor, &size, nullptr));
}

// One KeepDisplayOn sets one display request; AllowDisplayOff must both clear it and close the
// request handle.
void TestMonitorCtrl::displayStaysOnThroughPowerRequest() {
  KeepDisplayOn();
  QVERIFY(HasDisplayPowerRequest());
  QCOMPARE(win32::powerRecord().displayRequests, 1);
  AllowDisplayOff();
  QVERIFY(!HasDisplayPowerRequest());
  QCOMPARE(win32::powerRecord().displayRequests, 0);
  QCOMPARE(win32::powerRecord().openRequests, 0);
}

// A request that cannot be set counts as failure: it is closed and the
// screen-saver fallback keeps the display on instead.
void TestMonitorCtrl::powerRequestResultsCheckedAndClosed_data() {
  QTest::addColumn<QByteArray>("missing");
  QTest::newRow("set fails") << QByteArray("PowerSetRequest");
  QTest::newRow("create missing") << QByteArray("PowerCreateRequest");
}

// Either way the request path fails: the screen saver must be switched off and ES_DISPLAY_REQUIRED
// set instead, then AllowDisplayOff turns the screen saver back on and leaves ES_CONTINUOUS alone.
void TestMonitorCtrl::powerRequestResultsCheckedAndClosed() {
  QFETCH(QByteArray, missing);
  if (missing == "PowerSetRequest") {
    // An entry that answers failure.
    win32::setFakeExport(
        QStringLiteral("kernel32"), missing,
        reinterpret_cast<void*>(+[](HANDLE, POWER_REQUEST_TYPE) -> BOOL { return FALSE; }));
  } else {
    // With PowerCreateRequest absent no request can be made at all.
    win32::removeFakeExport(QStringLiteral("kernel32"), missing);
  }
  // Starting active lets the test see the fallback switch the screen saver off and back on.
  win32::setScreenSaverActive(true);
  KeepDisplayOn();
  QVERIFY(!HasDisplayPowerRequest());
  QCOMPARE(win32::powerRecord().openRequests, 0);
  QVERIFY(!win32::screenSaverActive());
  QVERIFY(win32::powerRecord().executionState & ES_DISPLAY_REQUIRED);
  AllowDisplayOff();
  QVERIFY(win32::screenSaverActive());
  QCOMPARE(win32::powerRecord().executionState, ES_CONTINUOUS);
}

// The k-th blank becomes a line break; a k below 1 or past the last blank leaves the text
// unchanged, and two adjacent blanks count as two, so "a  b" with k 1 gives "a\n b".
void TestMonitorCtrl::splitAtBlank_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("k");
  QTest::addColumn<QString>("expected");
  QTest::newRow("first blank") << "Go to library" << 1 << "Go\nto library";
  QTest::newRow("second blank") << "Go to library" << 2 << "Go to\nlibrary";
  QTest::newRow("k past blanks") << "Go to library" << 3 << "Go to library";
  QTest::newRow("k below 1") << "Go to library" << 0 << "Go to library";
  QTest::newRow("empty sections kept") << "a  b" << 1 << "a\n b";
}

void TestMonitorCtrl::splitAtBlank() {
  QFETCH(QString, text);
  QFETCH(int, k);
  QFETCH(QString, expected);
  QCOMPARE(SplitAtBlank(text, k), expected);
}

void TestMonitorCtrl::wrapTextByWidth() {
  const QFontMetrics metrics(QApplication::font());
  QCOMPARE(WrapTextByWidth(QStringLiteral("one"), metrics, 1), QStringLiteral("one"));
  // One blank: always two lines, however narrow.
  QCOMPARE(WrapTextByWidth(QStringLiteral("a b"), metrics, 1000), QStringLiteral("a\nb"));
  // a and b reach the limit, b and c stay below it.
  const QString a = QStringLiteral("aaaaaaaa"), b = QStringLiteral("bb"), c = QStringLiteral("c");
  // The limit is exactly the width of "aaaaaaaa bb", and a line that reaches the limit breaks, so
  // bb moves down and joins c, whose pair is checked to stay below it.
  const int limit = metrics.horizontalAdvance(a + QLatin1Char(' ') + b);
  QVERIFY(metrics.horizontalAdvance(b + QLatin1Char(' ') + c) < limit);
  QCOMPARE(WrapTextByWidth(a + ' ' + b + ' ' + c, metrics, limit), a + QStringLiteral("\nbb c"));
  // A first word as wide as the limit keeps its own first line.
  QCOMPARE(WrapTextByWidth(QStringLiteral("aaaaaaaa b c"), metrics, metrics.horizontalAdvance(a)),
           QStringLiteral("aaaaaaaa\nb c"));
}

// 3145728 is 3 × 1024 × 1024: unit 1 divides by 1024 to give 3072, unit 2 by 1024² to give 3.
void TestMonitorCtrl::fileSizeInUnits_data() {
  QTest::addColumn<int>("unit");
  QTest::addColumn<double>("expected");
  QTest::newRow("bytes") << 0 << 3145728.0;
  QTest::newRow("KB") << 1 << 3072.0;
  QTest::newRow("MB") << 2 << 3.0;
}

void TestMonitorCtrl::fileSizeInUnits() {
  QFETCH(int, unit);
  QFETCH(double, expected);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("f.bin"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QVERIFY(file.resize(3145728));
  file.close();
  QCOMPARE(GetFileSizeIn(reinterpret_cast<const WCHAR*>(path.utf16()), unit), expected);
  const QString missing = dir.filePath(QStringLiteral("missing"));
  // A file that does not exist yields 0.0 for every unit rather than an error.
  QCOMPARE(GetFileSizeIn(reinterpret_cast<const WCHAR*>(missing.utf16()), unit), 0.0);
}

// The volume type is read from the file system the path lies on: a FAT
// volume made by mkfs.vfat is not NTFS, the folder it is mounted in is
// (every Linux file system without FAT's file size limit counts as NTFS).
void TestMonitorCtrl::fatVolumeIsNotNtfs() {
  QVERIFY(!IsNtfsVolume(u"C:\\"));
  QVERIFY(!IsNtfsVolume(u"/"));
  QTemporaryDir dir;
  const QString mountPoint = dir.filePath(QStringLiteral("fat"));
  FatVolume fat(mountPoint, 8);
  // Making the FAT volume can fail on a host without the tools or rights for it; the test is
  // skipped with the reason instead of failing.
  if (!fat.ok()) QSKIP(qPrintable(fat.whyNot()));
  const auto onVolume = [](const QString& path) {
    return IsNtfsVolume(reinterpret_cast<const WCHAR*>(path.utf16()));
  };
  QVERIFY(!onVolume(mountPoint + QStringLiteral("/x.mp4")));
  // A path under folders not yet made must still be judged by the volume it would lie on.
  QVERIFY(!onVolume(mountPoint + QStringLiteral("/not/made/yet/x.mp4")));
  QVERIFY(onVolume(dir.filePath(QStringLiteral("x.mp4"))));
  WCHAR fileSystem[MAX_PATH] = {0};
  const QString root = mountPoint + QLatin1Char('/');
  // The root with a trailing slash reports the file system's name, which must be FAT32.
  QVERIFY(GetVolumeInformationW(reinterpret_cast<const WCHAR*>(root.utf16()), nullptr, 0, nullptr,
                                nullptr, nullptr, fileSystem, MAX_PATH));
  QCOMPARE(QString::fromUtf16(fileSystem), QStringLiteral("FAT32"));
}

// QTEST_MAIN makes the application object that the widgets and QApplication::font() in these tests
// need.
QTEST_MAIN(TestMonitorCtrl)
#include "test_monitor_ctrl.moc"
