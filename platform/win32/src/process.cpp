/*
 * Emulates Win32 process, thread-id, clock and ShellExecute calls on POSIX. CreateProcessW splits
 * a Windows command line with splitCommandLine, starts the program through posix_spawn and returns
 * a handle whose ProcessObject collects the child when waited on. ShellExecuteW logs every call,
 * maps explorer.exe to a folder to open or a file to select, then runs an executable directly or
 * hands other targets to the desktop file manager over D-Bus or to xdg-open. timeGetTime and
 * GetTickCount read a shared clock whose source setTimeSource can replace.
 */
#include "win32/process.h"

#include "win32/errors.h"
#include "win32/handles.h"
#include "win32/wstring.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QUrl>

#ifdef ZELO_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#endif
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <thread>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

class ProcessObject : public win32::KernelObject {
 public:
  explicit ProcessObject(pid_t pid) : m_pid(pid) {}
  ~ProcessObject() override { reap(0); }

  // Polls every 2 ms with a non-blocking waitpid, since waitpid offers no timeout.
  DWORD wait(DWORD milliseconds) override {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
      if (reap(WNOHANG)) return WAIT_OBJECT_0;
      if (milliseconds != INFINITE && timer.elapsed() >= milliseconds) return WAIT_TIMEOUT;
      usleep(2000);
    }
  }

  // The check also collects the child if it has ended.
  bool alive() { return !reap(WNOHANG); }

 private:
  // True once the child has ended (and was collected).
  bool reap(int options) {
    QMutexLocker locker(&m_lock);
    if (m_done) return true;
    if (options == 0) return false;  // never block in the destructor
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, options);
    // ECHILD counts as ended, which covers a child that was already collected elsewhere.
    if (r == m_pid || (r < 0 && errno == ECHILD)) m_done = true;
    return m_done;
  }

  pid_t m_pid;
  QMutex m_lock;
  bool m_done = false;  // guarded by m_lock
};

// Holds no state; it only gives hThread an object to refer to.
class ThreadObject : public win32::KernelObject {};

struct Clock {
  QMutex lock;
  // Called with lock held, so a replacement source must not call timeGetTime or setTimeSource, or
  // the non-recursive QMutex deadlocks.
  std::function<DWORD()> source;  // guarded by lock
  // Started when the Clock is built, on the first use of processState().
  QElapsedTimer start;
  QVector<win32::ShellExecuteCall> shellLog;  // guarded by lock
  Clock() { start.start(); }
};

// Never destroyed, as every process-wide table of this layer: exit hooks
// may call in after the statics built later are gone.
Clock& processState() {
  static Clock* const c = new Clock;
  return *c;
}

bool spawn(const QString& program, const QStringList& args, const QString& folder, pid_t* pid) {
  // Owns the encoded strings, so the pointers in argv stay valid until posix_spawn returns;
  // argv[0] is the program path.
  QList<QByteArray> storage;
  storage << QFile::encodeName(program);
  for (const QString& a : args) storage << a.toLocal8Bit();
  QVector<char*> argv;
  for (QByteArray& s : storage) argv << s.data();
  argv << nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const QByteArray dir = QFile::encodeName(folder);
  // The child changes to this folder before exec; with an empty folder it starts in the caller's
  // directory.
  if (!folder.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
  // The child inherits this process's environment.
  const int rc =
      posix_spawn(pid, storage.first().constData(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0;
}

}  // namespace

namespace win32 {

void setTimeSource(std::function<DWORD()> source) {
  QMutexLocker locker(&processState().lock);
  processState().source = std::move(source);
}

QVector<ShellExecuteCall> shellExecuteLog() {
  QMutexLocker locker(&processState().lock);
  return processState().shellLog;
}

void clearShellExecuteLog() {
  QMutexLocker locker(&processState().lock);
  processState().shellLog.clear();
}

QStringList splitCommandLine(const QString& commandLine) {
  QStringList words;
  QString current;
  bool inQuotes = false, haveWord = false;
  // Follows the Windows rules, where backslashes are literal unless a quote follows them. Before a
  // quote, 2n backslashes give n and the quote toggles quoting, while 2n+1 give n and a literal
  // quote: a\\\"b (three backslashes) gives a\"b. An empty quoted pair still makes a word, so "" x
  // gives an empty word and x.
  for (int i = 0; i < commandLine.size(); ++i) {
    const QChar c = commandLine.at(i);
    if (c == QLatin1Char('\\')) {
      int slashes = 0;
      while (i < commandLine.size() && commandLine.at(i) == QLatin1Char('\\')) {
        ++slashes;
        ++i;
      }
      if (i < commandLine.size() && commandLine.at(i) == QLatin1Char('"')) {
        current += QString(slashes / 2, QLatin1Char('\\'));
        if (slashes % 2) {
          current += QLatin1Char('"');
        } else {
          inQuotes = !inQuotes;
        }
      } else {
        current += QString(slashes, QLatin1Char('\\'));
        // Steps back so the outer loop's ++i lands on the character after the run.
        --i;
      }
      haveWord = true;
    } else if (c == QLatin1Char('"')) {
      inQuotes = !inQuotes;
      haveWord = true;
    } else if ((c == QLatin1Char(' ') || c == QLatin1Char('\t')) && !inQuotes) {
      if (haveWord) words << current;
      current.clear();
      haveWord = false;
    } else {
      current += c;
      haveWord = true;
    }
  }
  if (haveWord) words << current;
  return words;
}

}  // namespace win32

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, void*, void*, BOOL, DWORD, LPVOID,
                    LPCWSTR currentDirectory, STARTUPINFOW*,
                    PROCESS_INFORMATION* processInformation) {
  QString program = win32::toQString(applicationName);
  QStringList args = win32::splitCommandLine(win32::toQString(commandLine));
  // With no application name the first word is the program; the first word is dropped either way,
  // as it names the program.
  if (program.isEmpty() && !args.isEmpty()) program = args.first();
  if (!args.isEmpty()) args.removeFirst();  // the program's own name
  program.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QFileInfo info(program);
  // The path must name an existing executable file; a relative path resolves against this
  // process's directory, not against currentDirectory.
  if (program.isEmpty() || !info.isFile() || !info.isExecutable()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  QString folder = win32::toQString(currentDirectory);
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  pid_t pid = 0;
  // Any spawn failure is reported as ERROR_ACCESS_DENIED.
  if (!spawn(info.absoluteFilePath(), args, folder, &pid)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Without processInformation no handle is registered, so the child cannot be waited on through
  // this layer.
  if (processInformation) {
    processInformation->hProcess = win32::registerHandle(std::make_shared<ProcessObject>(pid));
    processInformation->hThread = win32::registerHandle(std::make_shared<ThreadObject>());
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
  }
  return TRUE;
}

DWORD WaitForInputIdle(HANDLE process, DWORD) {
  auto object = win32::lookupHandleAs<ProcessObject>(process);
  // A live child returns 0 at once; an ended child or an unknown handle gives WAIT_FAILED.
  if (!object || !object->alive()) return WAIT_FAILED;
  return 0;
}

HANDLE GetStdHandle(DWORD which) {
  switch (which) {
    case STD_INPUT_HANDLE:
      // Descriptors are offset by one so stdin (0) does not become a null handle.
      return reinterpret_cast<HANDLE>(static_cast<intptr_t>(STDIN_FILENO) + 1);
    case STD_OUTPUT_HANDLE:
      return reinterpret_cast<HANDLE>(static_cast<intptr_t>(STDOUT_FILENO) + 1);
    case STD_ERROR_HANDLE:
      return reinterpret_cast<HANDLE>(static_cast<intptr_t>(STDERR_FILENO) + 1);
    default:
      return INVALID_HANDLE_VALUE;
  }
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

// The kernel thread id, unique among live threads, which the mutex code uses to tell owners apart.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

void Sleep(DWORD milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000u); }

DWORD timeGetTime() {
  Clock& c = processState();
  QMutexLocker locker(&c.lock);
  // An installed source replaces the real clock entirely.
  if (c.source) return c.source();
  // Milliseconds since the Clock was built, cut to 32 bits, so the value wraps after 2^32 ms.
  return static_cast<DWORD>(c.start.elapsed());
}

DWORD GetTickCount() { return timeGetTime(); }

namespace {

QString unquoted(QString text) {
  text = text.trimmed();
  // Strips one pair of surrounding quotes after trimming and turns backslashes into slashes.
  if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
    text = text.mid(1, text.size() - 2);
  return text.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The desktop's file manager shows the file selected in its folder, when
// one is on the session bus that offers it.
bool showSelectedOnDesktop(const QString& file) {
#ifdef ZELO_HAVE_DBUS
  if (!QCoreApplication::instance()) return false;
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
    return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                     service, QStringLiteral("ShowItems"));
  // ShowItems takes a list of file URIs and a startup id, left empty here; send only queues the
  // call, so true means it was sent, not that a window opened.
  call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
  return bus.send(call);
#else
  Q_UNUSED(file);
  return false;
#endif
}

}  // namespace

win32::ShellTarget win32::shellTarget(const QString& file, const QString& parameters) {
  QString target = file;
  target.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Any target other than explorer.exe opens itself, unchanged apart from the slashes.
  if (QFileInfo(target).fileName().compare(QLatin1String("explorer.exe"), Qt::CaseInsensitive) != 0)
    return {target, QString()};
  const QString arguments = parameters.trimmed();
  const QLatin1String select("/select,");
  // "/select," opens the folder holding the named file and asks for the file to be selected:
  // /select,"/tmp/a.txt" opens /tmp with /tmp/a.txt selected. Other arguments name the folder to
  // open, and none means the home folder.
  if (arguments.startsWith(select, Qt::CaseInsensitive)) {
    const QString selected = unquoted(arguments.mid(select.size()));
    return {QFileInfo(selected).absolutePath(), selected};
  }
  return {arguments.isEmpty() ? QDir::homePath() : unquoted(arguments), QString()};
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT showCommand) {
  win32::ShellExecuteCall call{win32::toQString(operation), win32::toQString(file),
                               win32::toQString(parameters), win32::toQString(directory),
                               showCommand};
  {
    QMutexLocker locker(&processState().lock);
    // Logged before any check, so failed and dry-run calls appear as well; operation and
    // showCommand are only logged.
    processState().shellLog.append(call);
  }
  // ShellExecute callers read values above 32 as success and smaller ones as error codes, so every
  // success here returns 42.
  auto result = [](int code) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code)); };
  const win32::ShellTarget shell = win32::shellTarget(call.file, call.parameters);
  const QString target = shell.open;
  if (target.isEmpty()) return result(SE_ERR_FNF);
  // With ZELO_SHELL_DRY_RUN set, nothing is launched and success is reported.
  if (qEnvironmentVariableIsSet("ZELO_SHELL_DRY_RUN")) return result(42);
  // If the file manager cannot be reached, the folder is opened by the steps below instead.
  if (!shell.select.isEmpty() && showSelectedOnDesktop(shell.select)) return result(42);
  const QFileInfo info(target);
  pid_t pid = 0;
  bool started = false;
  // Executables run with the parameters split as a command line; any other target goes alone to
  // xdg-open, and the parameters are dropped.
  if (info.isFile() && info.isExecutable()) {
    started = spawn(info.absoluteFilePath(), win32::splitCommandLine(call.parameters),
                    call.directory, &pid);
  } else {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return result(SE_ERR_NOASSOC);
    started = spawn(opener, QStringList{target}, call.directory, &pid);
  }
  if (!started) return result(SE_ERR_FNF);
  // Collect the child when it ends so it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return result(42);
}
