/*
 * Start-up and shutdown helpers: a second start finds the running window by title, raises it and
 * hands over its arguments with WM_COPYDATA. Outside libraries are loaded by name and their init
 * exports called in a fixed order, with the uninit exports called in reverse. Termination signals
 * travel through a self-pipe to a notifier on the Qt event loop, which quits. A chained Qt message
 * handler ends the process when Qt warns that the display connection broke.
 */
#include "StartUp.h"

#include "StringIds.h"
#include "StringTable.h"
#include "win32/processend.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QVector>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// The platform libraries loaded by InitPlatformLibraries, freed by
// UninitPlatformLibraries.
std::vector<HMODULE> g_platformModules;

// A failed load returns null and is not recorded, so only modules that loaded are freed later.
HMODULE LoadPlatformModule(const WCHAR* name) {
  HMODULE module = LoadLibraryW(name);
  if (module) g_platformModules.push_back(module);
  return module;
}

// Looks up an export by name, or by ordinal through MAKEINTRESOURCEA, and calls it; a null module
// or a missing export is skipped, and the return value is discarded.
template <typename Fn, typename... Args>
void CallExport(HMODULE module, const char* name, Args... args) {
  if (!module) return;
  if (auto fn = reinterpret_cast<Fn>(GetProcAddress(module, name))) fn(args...);
}

// Each handle stays null when its load failed, which makes every later CallExport on it a no-op.
struct PlatformModules {
  HMODULE core = nullptr, image = nullptr, engine = nullptr, inter = nullptr, ombrix = nullptr,
          harlop = nullptr;
};
PlatformModules g_modules;

// Read end and write end of the pipe from the signal handler to the event loop.
int g_signalPipe[2] = {-1, -1};

// Only an async-signal-safe write happens here; errno is restored so the interrupted code sees its
// own value.
void OnTerminationSignal(int number) {
  const int saved = errno;
  const char byte = static_cast<char>(number);
  // With O_NONBLOCK a full pipe makes the write fail instead of blocking inside the handler.
  if (write(g_signalPipe[1], &byte, 1) < 0) {
    // The pipe is full: a quit is already on its way.
  }
  errno = saved;
}

// Runs as the application object is constructed; the notifier belongs to it.
void WatchSignalPipe() {
  // Parenting to the application deletes the notifier with it.
  auto* notifier =
      new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char bytes[16];
    // Drains every pending byte so the notifier does not fire again for signals already answered.
    while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    qWarning("ZeloCamera: ended by a signal");
    QCoreApplication::quit();
  });
}

// How Qt's platform plug-in, and its Xlib I/O error handler, begin the
// warning they give right before they call exit() on a lost display.
const char kDisplayLostWarning[] = "The X11 connection broke";

QtMessageHandler g_nextMessageHandler = nullptr;

void EndOnDisplayLostWarning(QtMsgType type, const QMessageLogContext& context,
                             const QString& text) {
  // The message is passed on first, so the warning is still shown.
  if (g_nextMessageHandler) g_nextMessageHandler(type, context, text);
  if (type != QtWarningMsg || !text.startsWith(QLatin1String(kDisplayLostWarning))) return;
  std::fputs("ZeloCamera: the display is gone; the program ends\n", stderr);
  // Only warnings whose text starts with kDisplayLostWarning reach here.
  win32::endProcess(1);
}

typedef int (*PFN_Void)();
typedef int (*PFN_ConfigEngine)(int, void*);

}  // namespace

// For argv {"prog", "a", "b c"} the result is "a|b c"; with argc 1 it is empty.
QString CommandLineText(int argc, char** argv) {
  QString text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += QLatin1Char('|');
    text += QString::fromLocal8Bit(argv[i]);
  }
  return text;
}

void SendCommandLine(int argc, char** argv, HWND window) {
  if (argc < 2) return;
  const QString text = CommandLineText(argc, argv);
  // One extra zeroed element terminates the string; cbData counts 2 bytes per UTF-16 unit plus it,
  // so "a|b" gives 3 * 2 + 2 = 8.
  QVector<WCHAR> buffer(text.size() + 1, 0);
  std::copy(text.utf16(), text.utf16() + text.size(), reinterpret_cast<ushort*>(buffer.data()));
  COPYDATASTRUCT data = {};
  data.cbData = static_cast<DWORD>(text.size() * 2 + 2);
  data.lpData = buffer.data();
  // argc goes in wParam; the 5000 ms timeout keeps a hung instance from blocking this start, and
  // the result is ignored.
  SendMessageTimeoutW(window, WM_COPYDATA, static_cast<WPARAM>(argc),
                      reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, nullptr);
}

void ForceForegroundWindow(HWND window) {
  // Sharing input state with the foreground thread lets the focus calls below take effect; it is
  // detached again at the end.
  AttachThreadInput(GetWindowThreadProcessId(GetForegroundWindow(), nullptr), GetCurrentThreadId(),
                    TRUE);
  // The running instance is allowed to take the foreground and is switched to.
  AllowSetForegroundWindow(static_cast<DWORD>(-1));
  SwitchToThisWindow(window, TRUE);
  SetFocus(window);
  AttachThreadInput(GetWindowThreadProcessId(GetForegroundWindow(), nullptr), GetCurrentThreadId(),
                    FALSE);
}

void ForwardToRunningInstance(int argc, char** argv) {
  WCHAR title[100] = {0};
  win32::wcopy(title, 100, GetStringById(kProgramTitleText));
  HWND window = FindWindowW(u"QWidget", title);
  if (!window) return;
  // A minimised window is restored before it is raised.
  if (IsIconic(window)) {
    ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
  }
  ForceForegroundWindow(window);
  SendCommandLine(argc, argv, window);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

void InitPlatformLibraries() {
  g_modules.core = LoadPlatformModule(u"KelCore.dll");
  g_modules.image = LoadPlatformModule(u"KelUIImage.dll");
  g_modules.engine = LoadPlatformModule(u"KelUIEngine.dll");
  g_modules.inter = LoadPlatformModule(u"KelUIInter.dll");
  g_modules.ombrix = LoadPlatformModule(u"Ombrix.dll");
  g_modules.harlop = LoadPlatformModule(u"Harlop.dll");
  int engineValue = 1;
  // The engine is configured before any init export runs; init then goes core, image, engine,
  // inter, Ombrix, Harlop.
  CallExport<PFN_ConfigEngine>(g_modules.engine, "Kel0ConfigEngine", 0,
                               static_cast<void*>(&engineValue));
  CallExport<PFN_Void>(g_modules.core, "Kel0InitCore");
  CallExport<PFN_Void>(g_modules.image, "Kel0InitImage");
  CallExport<PFN_Void>(g_modules.engine, "Kel0InitEngine");
  CallExport<PFN_Void>(g_modules.inter, "Kel0InitInter");
  CallExport<PFN_Void>(g_modules.ombrix, MAKEINTRESOURCEA(1));
  CallExport<PFN_Void>(g_modules.harlop, "HarlopInit");
}

void UninitPlatformLibraries() {
  CallExport<PFN_Void>(g_modules.harlop, "HarlopUninit");
  CallExport<PFN_Void>(g_modules.ombrix, MAKEINTRESOURCEA(2));
  CallExport<PFN_Void>(g_modules.inter, "Kel0UninitInter");
  CallExport<PFN_Void>(g_modules.engine, "Kel0UninitEngine");
  CallExport<PFN_Void>(g_modules.image, "Kel0UninitImage");
  CallExport<PFN_Void>(g_modules.core, "Kel0UninitCore");
  // After freeing, the handles are reset, so a repeated call frees nothing twice.
  for (HMODULE module : g_platformModules) FreeLibrary(module);
  g_platformModules.clear();
  g_modules = PlatformModules();
}

void InstallTerminationSignals() {
  // A repeated call returns once the pipe exists; if pipe2 fails, the signals keep their default
  // action. O_CLOEXEC keeps the pipe out of child processes.
  if (g_signalPipe[0] >= 0 || pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume rather than fail with EINTR.
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGHUP, SIGINT}) sigaction(number, &action, nullptr);
  qAddPreRoutine(WatchSignalPipe);
}

void EndWhenTheDisplayIsLost() {
  // Installing twice would make the handler chain to itself.
  if (g_nextMessageHandler) return;
  g_nextMessageHandler = qInstallMessageHandler(EndOnDisplayLostWarning);
}
