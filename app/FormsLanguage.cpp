#include "FormsLanguage.h"

#include "CommonFunc.h"
#include "InstanceMutex.h"
#include "StringTable.h"

#include "pavisk/IUIFactory.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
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

// Set for the probe process; its value is the number of the descriptor the
// verdict goes to.
const char kProbeMarker[] = "ZELO_FORMS_PROBE";
const char kAppName[] = "ZeloCamera";

// Whether the form object was made and sets up a window; frees it.
template <typename Form>
bool SetsUp(Form* form) {
  if (!form) return false;
  QWidget host;
  form->setupUi(&host);
  form->release();  // the form object only; its widgets go with the host
  return true;
}

// Whether the factory makes every form the program asks for and each sets
// up its window: a build may return null for any of them, and the
// program's windows use a form as given.
bool SetsUpEveryForm(IUIFactory* factory) {
  return SetsUp(factory->create_WebCamWidgetClass()) && SetsUp(factory->create_TitlebarWidget()) &&
         SetsUp(factory->create_Toolbar()) && SetsUp(factory->create_RecSnapForm()) &&
         SetsUp(factory->create_FullScreenWnd()) && SetsUp(factory->create_ExitFullButton()) &&
         SetsUp(factory->create_SelectDeviceClass()) && SetsUp(factory->create_DeviceSetting()) &&
         SetsUp(factory->create_RecordDetail()) && SetsUp(factory->create_FrameDetail()) &&
         SetsUp(factory->create_FormAbout()) && SetsUp(factory->create_FirstPopup()) &&
         SetsUp(factory->create_MessageBoxClass()) &&
         SetsUp(factory->create_CTextInPutWidgetClass());
}

// The library that defines the forms entry point this process calls.
QString LoadedFormsLibrary() {
  Dl_info info{};
  void* entry = dlsym(RTLD_DEFAULT, "create_UIFactory");
  if (!entry || !dladdr(entry, &info) || !info.dli_fname) return QString();
  return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
}

// Run in the probe process, which loads the build as the restarted
// program does: whether it is a forms build of this program (the forms
// entry point is its own, its factory names this program and sets up every
// form).
bool IsFormsBuildOfThisProgram(const QString& library) {
  if (LoadedFormsLibrary() != QFileInfo(library).canonicalFilePath()) return false;
  static int argc = 1;
  static char name[] = "ZeloCamera";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  IUIFactory* factory = create_UIFactory(nullptr, 0, 0);
  if (!factory) return false;
  const char* appName = factory->get_AppName();
  const bool ours = appName && std::strcmp(appName, kAppName) == 0 && SetsUpEveryForm(factory);
  destroy_UIFactory(factory);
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

// Points the loader at the build's folder, as for the restarted program.
void PointLoaderAt(const QString& folder) {
  const QByteArray oldPath = qgetenv(kLoaderPath);
  const QByteArray newPath =
      oldPath.isEmpty() ? QFile::encodeName(folder) : QFile::encodeName(folder) + ':' + oldPath;
  setenv(kLoaderPath, newPath.constData(), 1);
}

// Whether the program can start with the forms build: tried in a process
// of the program that loads the build as the restarted program will (the
// build in place of the English one, nothing else loaded beside it), off
// the screen and silent, so that a build that fails (an empty or damaged
// file, a missing dependency or part, another library under its name),
// crashes, ends the process or hangs while loading or setting up a form
// leaves this process untouched. A probe that has not answered within the
// time limit is killed.
ProbeVerdict ProbeFormsBuild(const QString& folder) {
  int verdictPipe[2];
  if (pipe2(verdictPipe, O_CLOEXEC) != 0) return ProbeVerdict::Failed;
  const pid_t child = fork();
  if (child == 0) {
    close(verdictPipe[0]);
    const int verdictFd = dup(verdictPipe[1]);  // without close-on-exec
    const int quiet = open("/dev/null", O_WRONLY);
    if (verdictFd < 0 || quiet < 0) _exit(1);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    setenv(kProbeMarker, QByteArray::number(verdictFd).constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PointLoaderAt(folder);
    char name[] = "ZeloCamera";
    char* argv[] = {name, nullptr};
    execv("/proc/self/exe", argv);
    _exit(1);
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

// The probe process: tells its verdict on the build of the user's language
// through the descriptor it was given, and ends.
[[noreturn]] void RunFormsProbe() {
  const int verdictFd = qEnvironmentVariableIntValue(kProbeMarker);
  unsetenv(kProbeMarker);
  WCHAR programFolder[MAX_PATH] = {};
  CStringTable::GetModuleFolder(nullptr, programFolder);
  const QString folder =
      FormsBuildFolder(win32::toQString(programFolder), CStringTable::GetUILanguages());
  const bool passed =
      !folder.isEmpty() && IsFormsBuildOfThisProgram(folder + QStringLiteral("/libPavisk.so"));
  _exit(passed && write(verdictFd, &kBuildPassed, 1) == 1 ? 0 : 1);
}

// A build on trial: the program restarted with it and has not yet made
// every form of its window. One still on trial at the next start ended that
// start before; it is not tried again until it changes.
QString TrialRecordPath() { return GetOrvCameraDataPath() + QStringLiteral("/FormsBuildOnTrial"); }

QByteArray BuildIdentity(const QString& library) {
  const QFileInfo build(library);
  return QFile::encodeName(build.canonicalFilePath()) + '\n' + QByteArray::number(build.size()) +
         '\n' + QByteArray::number(build.lastModified().toMSecsSinceEpoch()) + '\n';
}

bool EndedTheLastStart(const QString& library) {
  QFile record(TrialRecordPath());
  return record.open(QIODevice::ReadOnly) && record.readAll() == BuildIdentity(library);
}

// Writes the record of the build's trial and syncs it to the disk: the
// build may end the restarted process at any moment, and only a whole
// record tells the next start so. Empty, or why the record is not whole (a
// read-only or full data folder); a part written is removed.
QString PutOnTrial(const QString& library) {
  QFile record(TrialRecordPath());
  const QByteArray identity = BuildIdentity(library);
  if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate)) return record.errorString();
  QString failure;
  if (record.write(identity) != identity.size() || !record.flush())
    failure = record.errorString();
  else if (fsync(record.handle()) != 0)
    failure = QString::fromLocal8Bit(std::strerror(errno));
  if (!failure.isEmpty()) record.remove();
  return failure;
}

bool g_onTrial = false;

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
  if (qEnvironmentVariableIsSet(kProbeMarker)) RunFormsProbe();
  if (qEnvironmentVariableIsSet(kRestartedMarker)) {
    restoreLoaderPath(qgetenv(kRestartedMarker));
    g_onTrial = true;
    return;
  }
  // A start that finds the program running only hands its arguments over:
  // it makes no form, so it neither needs the build nor can try it.
  if (CInstanceMutex().IsHeldElsewhere()) return;
  WCHAR programFolder[MAX_PATH] = {};
  CStringTable::GetModuleFolder(nullptr, programFolder);
  const QString folder =
      FormsBuildFolder(win32::toQString(programFolder), CStringTable::GetUILanguages());
  if (folder.isEmpty()) return;
  const QString library = folder + QStringLiteral("/libPavisk.so");
  if (EndedTheLastStart(library)) {
    qWarning(
        "Forms: the build %s does not load as forms of this program (the last start with it "
        "ended before its window); the English forms are used",
        qPrintable(library));
    return;
  }
  switch (ProbeFormsBuild(folder)) {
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

  const QString unrecorded = PutOnTrial(library);
  if (!unrecorded.isEmpty()) {
    qWarning(
        "Forms: the build %s is not tried, as its trial cannot be recorded in %s (%s); the "
        "English forms are used",
        qPrintable(library), qPrintable(TrialRecordPath()), qPrintable(unrecorded));
    return;
  }
  const QByteArray oldPath = qgetenv(kLoaderPath);
  setenv(kRestartedMarker, oldPath.isEmpty() ? "-" : oldPath.constData(), 1);
  PointLoaderAt(folder);
  execv("/proc/self/exe", argv);
  // The restart failed: carry on with the English forms.
  QFile::remove(TrialRecordPath());
  restoreLoaderPath(qgetenv(kRestartedMarker));
}

void FormsOfUserLanguageStood() {
  if (!g_onTrial) return;
  g_onTrial = false;
  QFile::remove(TrialRecordPath());
}
