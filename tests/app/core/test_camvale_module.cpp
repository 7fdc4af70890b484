// The COM module: registration switches, run-mode decisions, the server
// lock count and its shutdown monitor.
#include "CamvaleModule.h"
#include "StringIds.h"
#include "StringTable.h"

#include <objbase.h>
#include <windows.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

namespace {

const QString kAppIdKey = QStringLiteral("AppID\\{13D64061-93C7-4a52-AC13-80E9F84B1877}");

bool appIdRegistered(HKEY root, const QString& prefix = QString()) {
  return com::registryString(root, prefix + kAppIdKey, QString()) == QLatin1String("OrvCamera");
}

}  // namespace

class TestCamvaleModule : public QObject {
  Q_OBJECT

 private slots:
  void switches_data();
  void switches();
  void serverModeStart_data();
  void serverModeStart();
  void modeStringJoinsArguments();
  void serverEndsAfterLastUnlockAndIdleTime();
  void activityRestartsTheIdleTime();
  void programRegistersAndUnregistersFromTheCommandLine();
  void serverStartShowsNoWindow();
};

void TestCamvaleModule::switches_data() {
  QTest::addColumn<QString>("commandLine");
  QTest::addColumn<bool>("runs");
  QTest::addColumn<bool>("registeredAfter");
  QTest::newRow("no switch") << "ZeloCamera /CaptureVideo" << true << false;
  QTest::newRow("-RegServer") << "ZeloCamera -RegServer" << false << true;
  QTest::newRow("/regserver") << "ZeloCamera /regserver" << false << true;
  QTest::newRow("-RegServerX") << "ZeloCamera -RegServerX" << true << false;
  QTest::newRow("unknown then switch") << "ZeloCamera /x -REGSERVER" << false << true;
  QTest::newRow("-UnregServer") << "ZeloCamera -UnregServer" << false << false;
}

void TestCamvaleModule::switches() {
  QFETCH(QString, commandLine);
  QFETCH(bool, runs);
  QFETCH(bool, registeredAfter);
  CCamvaleModule module;
  HRESULT hr = E_FAIL;
  QCOMPARE(module.ParseCommandLine(reinterpret_cast<const WCHAR*>(commandLine.utf16()), &hr), runs);
  QCOMPARE(hr, S_OK);
  if (!runs) QCOMPARE(appIdRegistered(HKEY_CLASSES_ROOT), registeredAfter);
  const QString unregister = QStringLiteral("x -UnregServer");
  module.ParseCommandLine(reinterpret_cast<const WCHAR*>(unregister.utf16()), &hr);
  QVERIFY(!appIdRegistered(HKEY_CLASSES_ROOT));
}

void TestCamvaleModule::serverModeStart_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("server");
  QTest::newRow("-Embedding") << QStringList{"ZeloCamera", "-Embedding"} << true;
  QTest::newRow("-EMBEDDING") << QStringList{"ZeloCamera", "-EMBEDDING"} << true;
  QTest::newRow("/Embedding") << QStringList{"ZeloCamera", "/Embedding"} << false;
  QTest::newRow("later position") << QStringList{"ZeloCamera", "/x", "-Embedding"} << false;
  QTest::newRow("no argument") << QStringList{"ZeloCamera"} << false;
}

void TestCamvaleModule::serverModeStart() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, server);
  QVector<QByteArray> bytes;
  QVector<char*> argv;
  for (const QString& a : arguments) bytes << a.toLocal8Bit();
  for (QByteArray& b : bytes) argv << b.data();
  QCOMPARE(IsServerModeStart(argv.size(), argv.data()), server);
}

void TestCamvaleModule::modeStringJoinsArguments() {
  char program[] = "ZeloCamera", video[] = "/CaptureVideo", x[] = "/x";
  char* argv[] = {program, video, x};
  QCOMPARE(JoinModeString(3, argv), QStringLiteral("/CaptureVideo|/x"));
  QCOMPARE(JoinModeString(1, argv), QString());
  char* embedding[] = {program, const_cast<char*>("/Embedding")};
  QCOMPARE(JoinModeString(2, embedding), QStringLiteral("/Embedding"));
}

void TestCamvaleModule::serverEndsAfterLastUnlockAndIdleTime() {
  CCamvaleModule module;
  module.SetTimings(300, 0);
  QVERIFY(module.StartMonitor());
  QCOMPARE(module.Lock(), 1);
  QElapsedTimer clock;
  QObject timers;  // its timers end with the function, before what they use
  QTimer::singleShot(0, &timers, [&] {
    clock.start();
    module.Unlock();
  });
  // A guard only: a sanitizer build on a busy machine gets its time.
  QTimer::singleShot(60000, &timers, [] { QCoreApplication::exit(99); });
  QCOMPARE(QCoreApplication::exec(), 0);
  QVERIFY(clock.elapsed() >= 280);
  QCOMPARE(module.GetLockCount(), 0);
}

// A lock and unlock during the idle time starts it again: the server ends
// an idle time after the last activity, not after the first unlock. The
// activity comes half a second into an eight-second idle time, so a busy
// machine has seconds of room to deliver it in time.
void TestCamvaleModule::activityRestartsTheIdleTime() {
  const int idleMs = 8000;
  const int activityAfterMs = 500;
  CCamvaleModule module;
  module.SetTimings(idleMs, 0);
  QVERIFY(module.StartMonitor());
  module.Lock();
  QElapsedTimer sinceUnlock;
  QElapsedTimer sinceActivity;
  QObject timers;  // its timers end with the function, before what they use
  QTimer::singleShot(0, &timers, [&] {
    sinceUnlock.start();
    module.Unlock();
  });
  QTimer::singleShot(activityAfterMs, &timers, [&] {
    QVERIFY2(sinceUnlock.elapsed() < idleMs, "the activity came after the idle time");
    sinceActivity.start();
    module.Lock();
    module.Unlock();
  });
  QTimer::singleShot(60000, &timers, [] { QCoreApplication::exit(99); });  // guard
  QCOMPARE(QCoreApplication::exec(), 0);
  QVERIFY2(sinceActivity.isValid(), "the server ended before the activity");
  // Waits never end early, so this bound holds however busy the machine.
  QVERIFY2(sinceActivity.elapsed() >= idleMs - 20,
           qPrintable(QString::number(sinceActivity.elapsed())));
}

void TestCamvaleModule::programRegistersAndUnregistersFromTheCommandLine() {
  const QString program =
      QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")) + QStringLiteral("/ZeloCamera");
  QVERIFY(QFile::exists(program));
  QCOMPARE(QProcess::execute(program, {QStringLiteral("/RegServerPerUser")}), 0);
  com::setRegistryFilePath(QString());  // read the file anew
  QVERIFY(appIdRegistered(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\")));
  QCOMPARE(QProcess::execute(program, {QStringLiteral("-UnregServerPerUser")}), 0);
  com::setRegistryFilePath(QString());
  QVERIFY(!appIdRegistered(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\")));
}

// A start with "-Embedding" serves COM calls without a window of its own;
// "/Embedding" is an ordinary start with that mode string.
void TestCamvaleModule::serverStartShowsNoWindow() {
  const QString program =
      QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")) + QStringLiteral("/ZeloCamera");
  QVERIFY(LoadStringTable(u"Camera.xml", nullptr));
  WCHAR title[100] = {0};
  win32::wcopy(title, 100, GetStringById(kProgramTitleText));
  QProcess server;
  server.start(program, {QStringLiteral("-Embedding")});
  QVERIFY(server.waitForStarted());
  QTest::qWait(1500);
  QCOMPARE(server.state(), QProcess::Running);
  QVERIFY(!FindWindowW(u"QWidget", title));
  server.kill();
  server.waitForFinished(5000);

  QProcess standAlone;
  standAlone.start(program, {QStringLiteral("/Embedding")});
  QVERIFY(standAlone.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(FindWindowW(u"QWidget", title) != nullptr, 60000);
  standAlone.kill();
  standAlone.waitForFinished(5000);
  FreeStringTable();
}

QTEST_MAIN(TestCamvaleModule)
#include "test_camvale_module.moc"
