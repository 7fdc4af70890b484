// Named mutexes: existence across handles and processes, file-safe names,
// release on process death, ownership across threads and processes.
#include <windows.h>

#include <QtTest>

#include <csignal>

namespace {

const char kHolderEnv[] = "ZELO_TEST_MUTEX_HOLDER";
const char kName[] = "Global\\c__x_cam.exe";

// Child: opens (and with "own" owns) the mutex, says so, then waits.
int runHolder(const QString& mode) {
  const QString name = QString::fromLatin1(kName);
  HANDLE m = CreateMutexW(nullptr, mode == QLatin1String("own") ? TRUE : FALSE, win32::wptr(name));
  printf("%s %u\n", m ? "held" : "failed", GetLastError());
  fflush(stdout);
  QThread::sleep(60);
  return 0;
}

struct Holder {
  QProcess process;
  QByteArray start(const QString& mode) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHolderEnv), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {mode});
    if (!process.waitForReadyRead(20000)) return QByteArray();
    return process.readLine().trimmed();
  }
  ~Holder() {
    process.kill();
    process.waitForFinished();
  }
};

}  // namespace

class TestWin32Mutex : public QObject {
  Q_OBJECT
 private slots:
  void secondCreateSeesExisting();
  void namesAreFileSafe_data();
  void namesAreFileSafe();
  void otherProcessHoldsName();
  void releasedWhenHolderDies();
  void ownershipAcrossThreads();
  void ownershipAcrossProcesses();
  void unnamedMutexesAreSeparate();
  void errors();
};

void TestWin32Mutex::secondCreateSeesExisting() {
  HANDLE a = CreateMutexW(nullptr, FALSE, u"Global\\c__apps_cam.exe");
  QVERIFY(a);
  QCOMPARE(GetLastError(), DWORD(ERROR_SUCCESS));
  HANDLE b = CreateMutexW(nullptr, FALSE, u"Global\\c__apps_cam.exe");
  QVERIFY(b);
  QCOMPARE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  HANDLE opened = OpenMutexW(0, FALSE, u"Global\\c__apps_cam.exe");
  QVERIFY(opened);
  QVERIFY(CloseHandle(a));
  QVERIFY(CloseHandle(b));
  QVERIFY(CloseHandle(opened));
  QVERIFY(!OpenMutexW(0, FALSE, u"Global\\c__apps_cam.exe"));
  QCOMPARE(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  HANDLE again = CreateMutexW(nullptr, FALSE, u"Global\\c__apps_cam.exe");
  QCOMPARE(GetLastError(), DWORD(ERROR_SUCCESS));
  CloseHandle(again);
}

void TestWin32Mutex::namesAreFileSafe_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("backslash") << "Global\\c__x_cam.exe";
  QTest::newRow("slash and dots") << "../../etc/passwd";
  QTest::newRow("unicode") << QString::fromUtf8("Kamera\xC3\xBC/local");
  QTest::newRow("very long") << QString(600, QLatin1Char('\\'));
}

void TestWin32Mutex::namesAreFileSafe() {
  QFETCH(QString, name);
  const QString path = win32::mutexFilePath(name);
  const QFileInfo info(path);
  QCOMPARE(info.absolutePath(), QFileInfo(win32::mutexFilePath(QStringLiteral("x"))).absolutePath());
  QVERIFY(info.fileName().size() <= 200);
  QVERIFY(!info.fileName().startsWith(QLatin1Char('.')));
  HANDLE m = CreateMutexW(nullptr, FALSE, win32::wptr(name));
  QVERIFY(m);
  QVERIFY(QFile::exists(path));
  // Another name that differs only in the separator is another mutex.
  QString other = name;
  other.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (other != name) {
    HANDLE n = CreateMutexW(nullptr, FALSE, win32::wptr(other));
    QCOMPARE(GetLastError(), DWORD(ERROR_SUCCESS));
    CloseHandle(n);
  }
  CloseHandle(m);
}

void TestWin32Mutex::otherProcessHoldsName() {
  Holder holder;
  QCOMPARE(holder.start(QStringLiteral("hold")), QByteArray("held 0"));
  HANDLE m = CreateMutexW(nullptr, FALSE, u"Global\\c__x_cam.exe");
  QVERIFY(m);
  QCOMPARE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  CloseHandle(m);
}

void TestWin32Mutex::releasedWhenHolderDies() {
  {
    Holder holder;
    QCOMPARE(holder.start(QStringLiteral("hold")), QByteArray("held 0"));
    ::kill(static_cast<pid_t>(holder.process.processId()), SIGKILL);
    holder.process.waitForFinished();
  }
  HANDLE m = CreateMutexW(nullptr, FALSE, u"Global\\c__x_cam.exe");
  QCOMPARE(GetLastError(), DWORD(ERROR_SUCCESS));
  CloseHandle(m);
}

void TestWin32Mutex::ownershipAcrossThreads() {
  HANDLE m = CreateMutexW(nullptr, TRUE, u"owned-by-main");
  QVERIFY(m);
  QCOMPARE(WaitForSingleObject(m, 0), DWORD(WAIT_OBJECT_0));  // recursive
  DWORD other = 0;
  QThread* t = QThread::create([&] { other = WaitForSingleObject(m, 50); });
  t->start();
  t->wait();
  delete t;
  QCOMPARE(other, DWORD(WAIT_TIMEOUT));
  QVERIFY(ReleaseMutex(m));
  QVERIFY(ReleaseMutex(m));
  QCOMPARE(ReleaseMutex(m), FALSE);
  QCOMPARE(GetLastError(), DWORD(ERROR_NOT_OWNER));
  BOOL releasedThere = FALSE;
  t = QThread::create([&] {
    other = WaitForSingleObject(m, 1000);
    releasedThere = ReleaseMutex(m);
  });
  t->start();
  t->wait();
  delete t;
  QCOMPARE(other, DWORD(WAIT_OBJECT_0));
  QVERIFY(releasedThere);
  CloseHandle(m);
}

void TestWin32Mutex::ownershipAcrossProcesses() {
  Holder holder;
  QCOMPARE(holder.start(QStringLiteral("own")), QByteArray("held 0"));
  HANDLE m = CreateMutexW(nullptr, TRUE, u"Global\\c__x_cam.exe");
  QCOMPARE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  QCOMPARE(ReleaseMutex(m), FALSE);  // not owned: it existed
  QCOMPARE(WaitForSingleObject(m, 100), DWORD(WAIT_TIMEOUT));
  ::kill(static_cast<pid_t>(holder.process.processId()), SIGKILL);
  holder.process.waitForFinished();
  QCOMPARE(WaitForSingleObject(m, 5000), DWORD(WAIT_OBJECT_0));
  QVERIFY(ReleaseMutex(m));
  CloseHandle(m);
}

void TestWin32Mutex::unnamedMutexesAreSeparate() {
  HANDLE a = CreateMutexW(nullptr, FALSE, nullptr);
  QCOMPARE(GetLastError(), DWORD(ERROR_SUCCESS));
  HANDLE b = CreateMutexW(nullptr, FALSE, u"");
  QCOMPARE(GetLastError(), DWORD(ERROR_SUCCESS));
  QVERIFY(a != b);
  CloseHandle(a);
  CloseHandle(b);
}

void TestWin32Mutex::errors() {
  QCOMPARE(ReleaseMutex(nullptr), FALSE);
  QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  QVERIFY(!OpenMutexW(0, FALSE, nullptr));
  QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsSet(kHolderEnv)) return runHolder(app.arguments().value(1));
  TestWin32Mutex test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_win32_mutex.moc"
