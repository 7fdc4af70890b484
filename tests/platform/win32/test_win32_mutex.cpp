// Named mutexes: existence across handles and processes, file-safe names,
// release on process death, ownership across threads and processes.
#include "EnvironmentScope.h"
#include "event_wait.h"

#include <windows.h>

#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// When this variable is set, main runs the process as a holder child instead of the tests.
const char kHolderEnv[] = "ZELO_TEST_MUTEX_HOLDER";
// The name shared by the holder child and the tests that look for it.
const char kName[] = "Global\\c__x_cam.exe";

// Child: opens (and with "own" owns) the mutex, says so, then waits.
int runHolder(const QString& mode) {
  const QString name = QString::fromLatin1(kName);
  // Ownership is requested only for mode "own"; any other mode keeps the mutex open without owning
  // it.
  HANDLE m = CreateMutexW(nullptr, mode == QLatin1String("own") ? TRUE : FALSE, win32::wptr(name));
  // Prints "held 0" when the mutex was made fresh; "failed" or a nonzero code follows a failure or
  // a name that already existed.
  printf("%s %u\n", m ? "held" : "failed", GetLastError());
  fflush(stdout);
  // Keeps the handle open until the parent kills the process; the sleep outlasts any test.
  QThread::sleep(60);
  return 0;
}

struct Holder {
  QProcess process;
  // Starts this same executable as a holder with the given mode and returns its first line,
  // trimmed, or an empty array if nothing is printed within the wait.
  QByteArray start(const QString& mode) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHolderEnv), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {mode});
    if (!process.waitForReadyRead(testsupport::kEventWaitMs)) return QByteArray();
    return process.readLine().trimmed();
  }
  // Kills the child and waits for it, so it never outlives the test, even when a test already
  // killed it.
  ~Holder() {
    process.kill();
    process.waitForFinished();
  }
};

using testsupport::EnvironmentScope;

// A folder as another user (or a careless one) would leave it.
bool plantFolder(const QString& path, bool otherOwner, int mode) {
  const QByteArray native = QFile::encodeName(path);
  // Made with 0700 first; chmod afterwards sets the final mode exactly, whatever the umask did.
  if (::mkdir(native.constData(), 0700) != 0) return false;
  // Changing the owner needs root, which runtimeFolderIsOurOwn checks before passing otherOwner.
  if (otherOwner && ::chown(native.constData(), 65534, 65534) != 0) return false;
  return ::chmod(native.constData(), mode_t(mode)) == 0;
}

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
  void runtimeFolderIsOurOwn_data();
  void runtimeFolderIsOurOwn();
};

void TestWin32Mutex::secondCreateSeesExisting() {
  HANDLE a = CreateMutexW(nullptr, FALSE, u"Global\\c__apps_cam.exe");
  QVERIFY(a);
  QCOMPARE(GetLastError(), DWORD(ERROR_SUCCESS));
  // A second create returns a handle to the same mutex and sets ERROR_ALREADY_EXISTS.
  HANDLE b = CreateMutexW(nullptr, FALSE, u"Global\\c__apps_cam.exe");
  QVERIFY(b);
  QCOMPARE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  HANDLE opened = OpenMutexW(0, FALSE, u"Global\\c__apps_cam.exe");
  QVERIFY(opened);
  QVERIFY(CloseHandle(a));
  QVERIFY(CloseHandle(b));
  QVERIFY(CloseHandle(opened));
  // Once all three handles are closed the name is gone, so opening fails with ERROR_FILE_NOT_FOUND
  // and the next create is new again.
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
  // 600 backslashes test the limit on file name length.
  QTest::newRow("very long") << QString(600, QLatin1Char('\\'));
}

void TestWin32Mutex::namesAreFileSafe() {
  QFETCH(QString, name);
  const QString path = win32::mutexFilePath(name);
  const QFileInfo info(path);
  // Every name maps into the same folder as a plain one, so slashes and dots cannot lead out of
  // it.
  QCOMPARE(info.absolutePath(),
           QFileInfo(win32::mutexFilePath(QStringLiteral("x"))).absolutePath());
  // At most 200 characters and no leading dot, so the file is neither overlong nor hidden.
  QVERIFY(info.fileName().size() <= 200);
  QVERIFY(!info.fileName().startsWith(QLatin1Char('.')));
  HANDLE m = CreateMutexW(nullptr, FALSE, win32::wptr(name));
  QVERIFY(m);
  QVERIFY(QFile::exists(path));
  // Another name that differs only in the separator is another mutex.
  QString other = name;
  other.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Names without a backslash, such as the slash-and-dots row, skip this; the 600-backslash row is
  // compared with 600 slashes.
  if (other != name) {
    HANDLE n = CreateMutexW(nullptr, FALSE, win32::wptr(other));
    QCOMPARE(GetLastError(), DWORD(ERROR_SUCCESS));
    CloseHandle(n);
  }
  CloseHandle(m);
}

void TestWin32Mutex::otherProcessHoldsName() {
  Holder holder;
  // "held 0" means the child made the mutex, so this process must see it as existing.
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
  // The creating thread already owns it; waiting again succeeds and raises the recursion count to
  // two.
  QCOMPARE(WaitForSingleObject(m, 0), DWORD(WAIT_OBJECT_0));  // recursive
  DWORD other = 0;
  QThread* t = QThread::create([&] { other = WaitForSingleObject(m, 50); });
  t->start();
  t->wait();
  delete t;
  // Another thread cannot acquire it while it is owned and gives up after 50 ms.
  QCOMPARE(other, DWORD(WAIT_TIMEOUT));
  QVERIFY(ReleaseMutex(m));
  QVERIFY(ReleaseMutex(m));
  // Two releases matched the two acquisitions; a third fails with ERROR_NOT_OWNER.
  QCOMPARE(ReleaseMutex(m), FALSE);
  QCOMPARE(GetLastError(), DWORD(ERROR_NOT_OWNER));
  BOOL releasedThere = FALSE;
  t = QThread::create([&] {
    // Now free, the other thread acquires it and can release it itself.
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
  // Asking for initial ownership of a mutex that already exists does not grant it, hence the
  // failed release and the timed-out wait.
  QCOMPARE(ReleaseMutex(m), FALSE);  // not owned: it existed
  QCOMPARE(WaitForSingleObject(m, 100), DWORD(WAIT_TIMEOUT));
  ::kill(static_cast<pid_t>(holder.process.processId()), SIGKILL);
  holder.process.waitForFinished();
  // After the owner is killed the wait succeeds, and this process then owns and releases it.
  QCOMPARE(WaitForSingleObject(m, 5000), DWORD(WAIT_OBJECT_0));
  QVERIFY(ReleaseMutex(m));
  CloseHandle(m);
}

void TestWin32Mutex::unnamedMutexesAreSeparate() {
  HANDLE a = CreateMutexW(nullptr, FALSE, nullptr);
  QCOMPARE(GetLastError(), DWORD(ERROR_SUCCESS));
  // A null name and an empty name both make an unnamed mutex: each create is new and the handles
  // differ.
  HANDLE b = CreateMutexW(nullptr, FALSE, u"");
  QCOMPARE(GetLastError(), DWORD(ERROR_SUCCESS));
  QVERIFY(a != b);
  CloseHandle(a);
  CloseHandle(b);
}

void TestWin32Mutex::errors() {
  QCOMPARE(ReleaseMutex(nullptr), FALSE);
  QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  // A null name cannot be opened.
  QVERIFY(!OpenMutexW(0, FALSE, nullptr));
  QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Another user could make the runtime folder, its mutex sub-folder or the
// private temporary folder first (or a careless one open them up) and plant
// guard files there. Each is refused and the next place taken; the guard
// still works there.
void TestWin32Mutex::runtimeFolderIsOurOwn_data() {
  QTest::addColumn<QString>("planted");
  QTest::addColumn<bool>("otherOwner");
  QTest::addColumn<int>("mode");
  // 0755 leaves the folder writable only by its owner, the other user; 0777 and the sticky 01777
  // are open to all.
  QTest::newRow("mutex sub-folder of another user") << "sub-folder" << true << 0755;
  QTest::newRow("mutex sub-folder open to all") << "sub-folder" << false << 0777;
  QTest::newRow("runtime folder of another user") << "runtime" << true << 0700;
  QTest::newRow("runtime folder open to all") << "runtime" << false << 01777;
  QTest::newRow("temporary folder of another user, no runtime folder")
      << "temporary" << true << 0755;
}

void TestWin32Mutex::runtimeFolderIsOurOwn() {
  QFETCH(QString, planted);
  QFETCH(bool, otherOwner);
  QFETCH(int, mode);
  if (otherOwner && getuid() != 0) QSKIP("only root can make a folder of another user");
  QTemporaryDir scratch;
  EnvironmentScope environment;
  const QString runtime = scratch.filePath(QStringLiteral("runtime"));
  QString foreign;
  // sub-folder: the runtime folder is ours with 0700 and only its zelo-mutex sub-folder is
  // planted; runtime: the runtime folder itself is planted; otherwise there is no runtime folder
  // and the per-uid folder under TMPDIR is planted.
  if (planted == QLatin1String("sub-folder")) {
    QVERIFY(plantFolder(runtime, false, 0700));
    environment.set("XDG_RUNTIME_DIR", runtime);
    foreign = runtime + QStringLiteral("/zelo-mutex");
  } else if (planted == QLatin1String("runtime")) {
    environment.set("XDG_RUNTIME_DIR", runtime);
    foreign = runtime;
  } else {
    environment.unset("XDG_RUNTIME_DIR");
    environment.set("TMPDIR", scratch.path());
    foreign = scratch.filePath(QStringLiteral("zelo-%1").arg(getuid()));
  }
  QVERIFY(plantFolder(foreign, otherOwner, mode));

  const QString folder = QFileInfo(win32::mutexFilePath(QStringLiteral("x"))).absolutePath();
  // The folder chosen for mutex files must be neither the planted one nor inside it.
  QVERIFY2(!folder.isEmpty() && folder != foreign && !folder.startsWith(foreign + QLatin1Char('/')),
           qPrintable(folder));
  struct stat st {};
  // lstat judges a symbolic link by itself rather than its target; the folder must belong to this
  // user and have no group or other permission bits.
  QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
  QCOMPARE(st.st_uid, getuid());
  QCOMPARE(st.st_mode & 077, mode_t(0));
  // The mutex still works as usual from the chosen folder.
  HANDLE first = CreateMutexW(nullptr, FALSE, u"Global\\c__planted.exe");
  QVERIFY(first);
  QCOMPARE(GetLastError(), DWORD(ERROR_SUCCESS));
  HANDLE second = CreateMutexW(nullptr, FALSE, u"Global\\c__planted.exe");
  QVERIFY(second);
  QCOMPARE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  CloseHandle(second);
  CloseHandle(first);
  // Nothing at all, hidden files included, was written into the planted folder.
  QCOMPARE(QDir(foreign).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot |
                                   QDir::Hidden),
           QStringList());
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // In the child the first argument is the mode; value(1) gives an empty string when absent, which
  // runHolder treats as not owning.
  if (qEnvironmentVariableIsSet(kHolderEnv)) return runHolder(app.arguments().value(1));
  TestWin32Mutex test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_win32_mutex.moc"
