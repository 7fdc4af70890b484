// The single-instance guard: its names, and a second start of the program
// that hands over to the running one and ends.
#include "EnvironmentScope.h"
#include "InstanceMutex.h"
#include "StringIds.h"
#include "StringTable.h"

#include <windows.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::EnvironmentScope;

// The folder as another user would leave it (with root's help in CI), or as
// a careless one would: open to all.
bool plantFolder(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  if (::mkdir(native.constData(), 0755) != 0) return false;
  if (getuid() == 0 && ::chown(native.constData(), 65534, 65534) != 0) return false;
  return ::chmod(native.constData(), 0755) == 0;
}

// No session runtime folder (su, cron, ssh, a container) and a private
// temporary folder that another user made first.
void refuseTheUsualPlaces(EnvironmentScope& environment, const QTemporaryDir& scratch) {
  environment.unset("XDG_RUNTIME_DIR");
  environment.set("TMPDIR", scratch.path());
  QVERIFY(plantFolder(scratch.filePath(QStringLiteral("zelo-%1").arg(getuid()))));
}

}  // namespace

class TestInstanceMutex : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { win32::setWindowsVersion(6, 1); }
  void names_data();
  void names();
  void longNameIsCut();
  void secondGuardSeesTheFirst();
  void secondStartHandsOverAndEnds();
  void noPrivateFolderAnywhereRunsUnguarded();
  void refusedPrivateFolderWithoutRuntimeFolderStillStarts();
};

void TestInstanceMutex::names_data() {
  QTest::addColumn<int>("major");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("global");
  QTest::addColumn<QString>("local");
  QTest::newRow("windows path") << 6 << "C:\\Apps\\Cam.exe"
                                << "Global\\c__apps_cam.exe"
                                << "c__apps_cam.exelocal";
  QTest::newRow("our path") << 6 << "/opt/Zelo/ZeloCamera"
                            << "Global\\_opt_zelo_zelocamera"
                            << "_opt_zelo_zelocameralocal";
  QTest::newRow("before 5.0") << 4 << "C:\\Apps\\Cam.exe"
                              << "c__apps_cam.exe"
                              << "c__apps_cam.exelocal";
}

void TestInstanceMutex::names() {
  QFETCH(int, major);
  QFETCH(QString, path);
  QFETCH(QString, global);
  QFETCH(QString, local);
  win32::setWindowsVersion(static_cast<DWORD>(major), 0);
  CInstanceMutex guard(reinterpret_cast<const WCHAR*>(path.utf16()));
  QCOMPARE(QString::fromUtf16(guard.GlobalName()), global);
  QCOMPARE(QString::fromUtf16(guard.LocalName()), local);
}

void TestInstanceMutex::longNameIsCut() {
  const QString path = QStringLiteral("/") + QString(300, QLatin1Char('a'));
  CInstanceMutex guard(reinterpret_cast<const WCHAR*>(path.utf16()));
  QCOMPARE(QString::fromUtf16(guard.GlobalName()).size(), 259);
}

void TestInstanceMutex::secondGuardSeesTheFirst() {
  CInstanceMutex first(u"/opt/test/program");
  CInstanceMutex second(u"/opt/test/program");
  CInstanceMutex other(u"/opt/test/other");
  QCOMPARE(first.IsOtherInstanceRunning(), 0);
  QCOMPARE(second.IsOtherInstanceRunning(), 1);
  QCOMPARE(other.IsOtherInstanceRunning(), 0);
}

void TestInstanceMutex::secondStartHandsOverAndEnds() {
  const QString program =
      QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")) + QStringLiteral("/ZeloCamera");
  QVERIFY(LoadStringTable(u"Camera.xml", nullptr));
  WCHAR title[100] = {0};
  win32::wcopy(title, 100, GetStringById(kProgramTitleText));
  QVERIFY(!FindWindowW(u"QWidget", title));

  QProcess first;
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  first.start(program, QStringList());
  QVERIFY(first.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(FindWindowW(u"QWidget", title) != nullptr, 60000);

  QProcess second;
  QElapsedTimer clock;
  clock.start();
  second.start(program, {QStringLiteral("/CaptureVideo"), QStringLiteral("/x")});
  QVERIFY(second.waitForFinished(60000));
  QCOMPARE(second.exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.exitCode(), 0);
  // It handed over without starting a camera page of its own.
  QCOMPARE(first.state(), QProcess::Running);

  first.terminate();
  if (!first.waitForFinished(5000)) first.kill();
  first.waitForFinished(5000);
  FreeStringTable();
}

// When no folder of our own can be had anywhere, both names are refused:
// that is no sign of another instance, and the program runs unguarded.
void TestInstanceMutex::noPrivateFolderAnywhereRunsUnguarded() {
  QTemporaryDir scratch;
  EnvironmentScope environment;
  refuseTheUsualPlaces(environment, scratch);
  if (QTest::currentTestFailed()) return;
  const QString cache = scratch.filePath(QStringLiteral("cache"));
  QVERIFY(QDir().mkpath(cache));
  environment.set("XDG_CACHE_HOME", cache);
  const QString host = QSysInfo::machineHostName();
  QVERIFY(plantFolder(cache + QStringLiteral("/zelo-runtime") +
                      (host.isEmpty() ? QString() : QLatin1Char('-') + host)));
  CInstanceMutex guard(u"/opt/test/unguarded");
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("single-instance guard")));
  QVERIFY(guard.IsOtherInstanceRunning() < 1);
}

// Another user made the private temporary folder first, and there is no
// session runtime folder: the program ended at once, silently, taking the
// refused guard for another instance. It starts (its guard in a folder of
// its own elsewhere) and a second start still hands over to it.
void TestInstanceMutex::refusedPrivateFolderWithoutRuntimeFolderStillStarts() {
  QTemporaryDir scratch;
  EnvironmentScope environment;
  refuseTheUsualPlaces(environment, scratch);
  if (QTest::currentTestFailed()) return;
  const QString program =
      QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")) + QStringLiteral("/ZeloCamera");
  QVERIFY(LoadStringTable(u"Camera.xml", nullptr));
  WCHAR title[100] = {0};
  win32::wcopy(title, 100, GetStringById(kProgramTitleText));

  QProcess first;
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  first.start(program, QStringList());
  QVERIFY(first.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(
      FindWindowW(u"QWidget", title) != nullptr || first.state() != QProcess::Running, 30000);
  QCOMPARE(first.state(), QProcess::Running);

  QProcess second;
  second.start(program, {QStringLiteral("/CaptureVideo")});
  QVERIFY(second.waitForFinished(30000));
  QCOMPARE(second.exitCode(), 0);
  QCOMPARE(first.state(), QProcess::Running);

  first.terminate();
  if (!first.waitForFinished(10000)) first.kill();
  first.waitForFinished(5000);
  FreeStringTable();
}

QTEST_MAIN(TestInstanceMutex)
#include "test_instance_mutex.moc"
