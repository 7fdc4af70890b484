#include "FormsLanguage.h"

#include "StringTable.h"

#include "pavisk/IUIFactory.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <errno.h>
#include <link.h>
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

// Run in the probe process: whether library is a forms build of this
// program (it loads, has every entry point the program imports, and its
// factory names this program).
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
  const bool ours = appName && std::strcmp(appName, kAppName) == 0;
  destroy(factory);
  return ours;
}

// Whether the program can start with the forms build: tried in a child
// process, so that a build that fails (an empty or damaged file, a missing
// dependency, another library under its name) or even crashes while
// loading leaves this process untouched.
bool FormsBuildLoads(const QString& library) {
  const QByteArray path = QFile::encodeName(library);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) _exit(IsFormsBuildOfThisProgram(path.constData()) ? 0 : 1);
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
  if (!FormsBuildLoads(library)) {
    qWarning(
        "Forms: the build %s does not load as forms of this program; the English forms are used",
        qPrintable(library));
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
