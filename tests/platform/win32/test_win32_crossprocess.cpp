// Windows of another process: FindWindowW, restore and raise, and
// SendMessageTimeoutW(WM_COPYDATA) with a real time-out. The peer is this
// test program started again in peer mode.
#include <windows.h>

#include <QtTest>
#include <QtWidgets>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "event_wait.h"

namespace {

const char kPeerEnv[] = "ZELO_TEST_WINDOW_PEER";
const char kTitle[] = "Zelo Peer Window";

// The peer's window: answers WM_COPYDATA with the byte count and prints
// the text it got.
class PeerWindow : public win32::MessageWidget<QWidget> {
 protected:
  bool winEvent(MSG* message, long* result) override {
    if (message->message != WM_COPYDATA) return false;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message->lParam);
    const QString text = QString::fromUtf16(static_cast<const char16_t*>(data->lpData),
                                            static_cast<int>(data->cbData / 2) - 1);
    printf("copydata %d %s\n", static_cast<int>(message->wParam), qPrintable(text));
    fflush(stdout);
    *result = static_cast<long>(data->cbData);
    return true;
  }
};

int runPeer(int argc, char** argv) {
  QApplication app(argc, argv);
  PeerWindow window;
  window.setWindowTitle(QString::fromLatin1(kTitle));
  window.showMinimized();
  printf("ready\n");
  fflush(stdout);
  return app.exec();
}

// A second start in the way the program's entry does it: no Qt application
// yet, find the running window, restore and raise it, hand over the text.
int runForwarder() {
  const HWND window = FindWindowW(u"QWidget", u"Zelo Peer Window");
  if (!window) return 1;
  if (IsIconic(window)) {
    ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
  }
  AttachThreadInput(0, GetCurrentThreadId(), TRUE);
  HMODULE user32 = LoadLibraryW(u"user32.dll");
  using Switch = void (*)(HWND, BOOL);
  auto switchTo = reinterpret_cast<Switch>(GetProcAddress(user32, "SwitchToThisWindow"));
  if (!switchTo) return 2;
  switchTo(window, TRUE);
  FreeLibrary(user32);
  SetFocus(window);
  const QString text = QStringLiteral("/CaptureVideo|/x");
  COPYDATASTRUCT data{0, static_cast<DWORD>((text.size() + 1) * 2),
                      const_cast<ushort*>(text.utf16())};
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, WM_COPYDATA, 3, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                           testsupport::kEventWaitMs, &result))
    return 3;
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  return IsIconic(window) ? 4 : 0;
}

struct Peer {
  QProcess process;
  bool start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPeerEnv), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), QStringList());
    return process.waitForReadyRead(testsupport::kEventWaitMs) &&
           process.readLine().trimmed() == "ready";
  }
  ~Peer() {
    ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
    process.kill();
    process.waitForFinished();
  }
};

LRESULT sendText(HWND window, const QString& text, UINT timeout, DWORD_PTR* result) {
  COPYDATASTRUCT data{0, static_cast<DWORD>((text.size() + 1) * 2),
                      const_cast<ushort*>(text.utf16())};
  return SendMessageTimeoutW(window, WM_COPYDATA, 4, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                             timeout, result);
}

}  // namespace

class TestWin32CrossProcess : public QObject {
  Q_OBJECT
 private slots:
  void findRestoreAndSend();
  void stoppedPeerTimesOut();
  void deadPeerIsForgotten();
  void secondStartWithoutApplication();
  void secondStartWaitsForABusyFirstInstance();
  void foreignWindowsFolderIsRefused();
};

void TestWin32CrossProcess::findRestoreAndSend() {
  Peer peer;
  QVERIFY(peer.start());
  const HWND window = FindWindowW(u"QWidget", u"zelo peer window");
  QVERIFY(window);
  QVERIFY(IsWindow(window));
  WCHAR title[100] = {};
  QCOMPARE(GetWindowTextW(window, title, 100), int(strlen(kTitle)));
  QCOMPARE(win32::toQString(title), QString::fromLatin1(kTitle));
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  QCOMPARE(qint64(pid), peer.process.processId());
  QVERIFY(IsIconic(window));
  ShowWindow(window, SW_RESTORE);
  QVERIFY(!IsIconic(window));
  QVERIFY(IsWindowVisible(window));
  QVERIFY(SetForegroundWindow(window));
  QVERIFY(InvalidateRect(window, nullptr, TRUE));
  QVERIFY(UpdateWindow(window));
  DWORD_PTR result = 0;
  QCOMPARE(sendText(window, QStringLiteral("a|b|c"), testsupport::kEventWaitMs, &result),
           LRESULT(1));
  QCOMPARE(result, DWORD_PTR(12));  // five units and the terminator
  QVERIFY(peer.process.waitForReadyRead(testsupport::kEventWaitMs));
  QCOMPARE(peer.process.readLine().trimmed(), QByteArray("copydata 4 a|b|c"));
  QCOMPARE(FindWindowW(u"QWidget", u"No Such Window"), HWND(nullptr));
}

void TestWin32CrossProcess::stoppedPeerTimesOut() {
  Peer peer;
  QVERIFY(peer.start());
  const HWND window = FindWindowW(u"QWidget", u"Zelo Peer Window");
  QVERIFY(window);
  ::kill(static_cast<pid_t>(peer.process.processId()), SIGSTOP);
  QElapsedTimer clock;
  clock.start();
  DWORD_PTR result = 99;
  SetLastError(0);
  QCOMPARE(sendText(window, QStringLiteral("late"), 300, &result), LRESULT(0));
  QCOMPARE(GetLastError(), DWORD(ERROR_TIMEOUT));
  QCOMPARE(result, DWORD_PTR(0));
  // A hang lasts as long as the peer stays stopped; a busy machine is slow
  // by seconds at most.
  QVERIFY2(clock.elapsed() < 30000, "the caller must not hang on a stopped peer");
  // A stopped peer is not found either, and finding does not hang.
  QCOMPARE(FindWindowW(u"QWidget", u"Zelo Peer Window"), HWND(nullptr));
}

void TestWin32CrossProcess::deadPeerIsForgotten() {
  HWND window = nullptr;
  qint64 pid = 0;
  {
    Peer peer;
    QVERIFY(peer.start());
    window = FindWindowW(u"QWidget", u"Zelo Peer Window");
    pid = peer.process.processId();
    QVERIFY(IsWindow(window));
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    peer.process.waitForFinished();
  }
  QVERIFY(!IsWindow(window));
  DWORD_PTR result = 0;
  QCOMPARE(sendText(window, QStringLiteral("x"), 1000, &result), LRESULT(0));
  QCOMPARE(FindWindowW(u"QWidget", u"Zelo Peer Window"), HWND(nullptr));
  // The socket the dead peer left behind is cleaned up by the search.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  QVERIFY(!QFile::exists(runtime + QStringLiteral("/zelo-windows/%1.sock").arg(pid)));
}

void TestWin32CrossProcess::secondStartWithoutApplication() {
  Peer peer;
  QVERIFY(peer.start());
  QProcess forwarder;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kPeerEnv), QStringLiteral("forward"));
  forwarder.setProcessEnvironment(env);
  forwarder.start(QCoreApplication::applicationFilePath(), QStringList());
  QVERIFY(forwarder.waitForFinished(testsupport::kEventWaitMs));
  QCOMPARE(forwarder.exitCode(), 0);
  QVERIFY(peer.process.waitForReadyRead(testsupport::kEventWaitMs));
  QCOMPARE(peer.process.readLine().trimmed(), QByteArray("copydata 3 /CaptureVideo|/x"));
}

// The first instance does not answer for two seconds (stopped): the second
// start still finds it and hands over its arguments.
void TestWin32CrossProcess::secondStartWaitsForABusyFirstInstance() {
  Peer peer;
  QVERIFY(peer.start());
  const pid_t first = static_cast<pid_t>(peer.process.processId());
  ::kill(first, SIGSTOP);
  QProcess forwarder;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kPeerEnv), QStringLiteral("forward"));
  forwarder.setProcessEnvironment(env);
  forwarder.start(QCoreApplication::applicationFilePath(), QStringList());
  QTest::qWait(2000);
  ::kill(first, SIGCONT);
  QVERIFY(forwarder.waitForFinished(testsupport::kEventWaitMs));
  QCOMPARE(forwarder.exitCode(), 0);
  QVERIFY(peer.process.waitForReadyRead(testsupport::kEventWaitMs));
  QCOMPARE(peer.process.readLine().trimmed(), QByteArray("copydata 3 /CaptureVideo|/x"));
}

// A windows sub-folder in the runtime folder that another user made (or
// that is open to all) could hold a planted socket that receives a second
// start's command line. It is refused: the windows are published and found
// elsewhere, and nothing goes into it.
void TestWin32CrossProcess::foreignWindowsFolderIsRefused() {
  const QString planted = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/zelo-windows");
  QVERIFY(QDir(planted).removeRecursively());
  const QByteArray native = QFile::encodeName(planted);
  QCOMPARE(::mkdir(native.constData(), 0700), 0);
  if (getuid() == 0) QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
  QCOMPARE(::chmod(native.constData(), 0777), 0);
  {
    Peer peer;
    QVERIFY(peer.start());
    const HWND window = FindWindowW(u"QWidget", u"Zelo Peer Window");
    QVERIFY(window);
    DWORD_PTR result = 0;
    QCOMPARE(sendText(window, QStringLiteral("a"), testsupport::kEventWaitMs, &result), LRESULT(1));
    QCOMPARE(QDir(planted).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot |
                                     QDir::Hidden),
             QStringList());
  }
  QVERIFY(QDir().rmdir(planted));
}

int main(int argc, char** argv) {
  if (qEnvironmentVariable(kPeerEnv) == QLatin1String("forward")) return runForwarder();
  if (qEnvironmentVariableIsSet(kPeerEnv)) return runPeer(argc, argv);
  QApplication app(argc, argv);
  TestWin32CrossProcess test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_win32_crossprocess.moc"
