#include "FormsLanguage.h"

#include "StringTable.h"

#include "pavisk/IUIFactory.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

// Set for the restarted process; its value is the original loader path (or
// a lone "-" when there was none), put back once the program runs.
const char kRestartedMarker[] = "ZELO_FORMS_RESTARTED";
const char kLoaderPath[] = "LD_LIBRARY_PATH";

void restoreLoaderPath(const QByteArray& saved) {
  if (saved == "-")
    unsetenv(kLoaderPath);
  else
    setenv(kLoaderPath, saved.constData(), 1);
  unsetenv(kRestartedMarker);
}

// The entry points of the forms library that the program imports by name:
// the loader must find them in a build, or the program cannot start.
const char* const kProgramImports[] = {"create_UIFactory", "destroy_UIFactory"};
const char kAppName[] = "ZeloCamera";

typedef IUIFactory* (*CreateFactoryFn)(const char16_t*, int, int);
typedef void (*DestroyFactoryFn)(IUIFactory*);

// The symbol name as the library itself defines it (not one of the
// libraries it depends on), or null.
void* OwnSymbol(void* handle, const char* name) {
  void* symbol = dlsym(handle, name);
  link_map* map = nullptr;
  Dl_info info{};
  if (!symbol || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name ||
      !dladdr(symbol, &info) || !info.dli_fname)
    return nullptr;
  return std::strcmp(info.dli_fname, map->l_name) == 0 ? symbol : nullptr;
}

// Whether the form object was made; frees it.
template <typename Form>
bool Made(Form* form) {
  if (!form) return false;
  form->release();
  return true;
}

// Whether the factory makes every form the program asks for: a build may
// return null for any of them, and the program's windows use a form as given.
bool MakesEveryForm(IUIFactory* factory) {
  return Made(factory->create_WebCamWidgetClass()) && Made(factory->create_TitlebarWidget()) &&
         Made(factory->create_Toolbar()) && Made(factory->create_RecSnapForm()) &&
         Made(factory->create_FullScreenWnd()) && Made(factory->create_ExitFullButton()) &&
         Made(factory->create_SelectDeviceClass()) && Made(factory->create_DeviceSetting()) &&
         Made(factory->create_RecordDetail()) && Made(factory->create_FrameDetail()) &&
         Made(factory->create_FormAbout()) && Made(factory->create_FirstPopup()) &&
         Made(factory->create_MessageBoxClass()) && Made(factory->create_CTextInPutWidgetClass());
}

// Run in the probe process: whether library is a forms build of this
// program (it loads, has every entry point the program imports, its
// factory names this program and makes every form).
bool IsFormsBuildOfThisProgram(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  for (const char* name : kProgramImports)
    if (!OwnSymbol(handle, name)) return false;
  auto create = reinterpret_cast<CreateFactoryFn>(OwnSymbol(handle, "create_UIFactory"));
  auto destroy = reinterpret_cast<DestroyFactoryFn>(OwnSymbol(handle, "destroy_UIFactory"));
  IUIFactory* factory = create(nullptr, 0, 0);
  if (!factory) return false;
  const char* appName = factory->get_AppName();
  const bool ours = appName && std::strcmp(appName, kAppName) == 0 && MakesEveryForm(factory);
  destroy(factory);
  return ours;
}

// The byte the probe writes once the build has passed. Only this byte
// counts: a build may end the probe from its initialiser with any status.
const char kBuildPassed = 'Y';

enum class ProbeVerdict { Passed, Failed, TimedOut };

// Waits for the probe's verdict on the read end of its pipe.
ProbeVerdict ReadVerdict(int readEnd) {
  QDeadlineTimer deadline(kFormsProbeTimeLimitMs);
  for (;;) {
    pollfd ready{readEnd, POLLIN, 0};
    const int polled = poll(&ready, 1, deadline.remainingTime());
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) return ProbeVerdict::TimedOut;
    if (polled < 0) return ProbeVerdict::Failed;
    char verdict = 0;
    const ssize_t got = read(readEnd, &verdict, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 && verdict == kBuildPassed ? ProbeVerdict::Passed : ProbeVerdict::Failed;
  }
}

// Whether the program can start with the forms build: tried in a child
// process, so that a build that fails (an empty or damaged file, a missing
// dependency, another library under its name), crashes, ends the process or
// hangs while loading leaves this process untouched. A probe that has not
// answered within the time limit is killed.
ProbeVerdict ProbeFormsBuild(const QString& library) {
  const QByteArray path = QFile::encodeName(library);
  int verdictPipe[2];
  if (pipe(verdictPipe) != 0) return ProbeVerdict::Failed;
  const pid_t child = fork();
  if (child == 0) {
    close(verdictPipe[0]);
    const bool passed = IsFormsBuildOfThisProgram(path.constData());
    _exit(passed && write(verdictPipe[1], &kBuildPassed, 1) == 1 ? 0 : 1);
  }
  close(verdictPipe[1]);
  const ProbeVerdict verdict = child < 0 ? ProbeVerdict::Failed : ReadVerdict(verdictPipe[0]);
  close(verdictPipe[0]);
  if (child > 0) {
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  return verdict;
}

}  // namespace

QString FormsBuildCode(const QString& languageFolder) {
  const QStringList parts = languageFolder.split(QLatin1Char('-'));
  const QString primary = parts.first();
  if (primary == QLatin1String("pt") || primary == QLatin1String("zh")) return languageFolder;
  if (primary == QLatin1String("sr") && parts.value(1) == QLatin1String("Latn"))
    return QStringLiteral("sr-Latn");
  return primary;
}

QString FormsBuildFolder(const QString& programFolder, const QStringList& languages) {
  const QDir program(programFolder);
  for (const QString& language : languages) {
    if (!QFile::exists(program.filePath(language + QStringLiteral("/UI/Camera.xml")))) continue;
    const QString code = FormsBuildCode(language);
    if (code == QLatin1String("en")) return QString();
    const QString folder = program.filePath(QStringLiteral("lang/") + code);
    return QFile::exists(folder + QStringLiteral("/libPavisk.so")) ? folder : QString();
  }
  return QString();
}

void LoadFormsOfUserLanguage(char** argv) {
  if (qEnvironmentVariableIsSet(kRestartedMarker)) {
    restoreLoaderPath(qgetenv(kRestartedMarker));
    return;
  }
  WCHAR programFolder[MAX_PATH] = {};
  CStringTable::GetModuleFolder(nullptr, programFolder);
  const QString folder =
      FormsBuildFolder(win32::toQString(programFolder), CStringTable::GetUILanguages());
  if (folder.isEmpty()) return;
  const QString library = folder + QStringLiteral("/libPavisk.so");
  switch (ProbeFormsBuild(library)) {
    case ProbeVerdict::Passed:
      break;
    case ProbeVerdict::Failed:
      qWarning(
          "Forms: the build %s does not load as forms of this program; the English forms are used",
          qPrintable(library));
      return;
    case ProbeVerdict::TimedOut:
      qWarning(
          "Forms: the build %s does not load as forms of this program within %d s; the English "
          "forms are used",
          qPrintable(library), kFormsProbeTimeLimitMs / 1000);
      return;
  }

  const QByteArray oldPath = qgetenv(kLoaderPath);
  const QByteArray newPath =
      oldPath.isEmpty() ? QFile::encodeName(folder) : QFile::encodeName(folder) + ':' + oldPath;
  setenv(kRestartedMarker, oldPath.isEmpty() ? "-" : oldPath.constData(), 1);
  setenv(kLoaderPath, newPath.constData(), 1);
  execv("/proc/self/exe", argv);
  // The restart failed: carry on with the English forms.
  restoreLoaderPath(qgetenv(kRestartedMarker));
}
