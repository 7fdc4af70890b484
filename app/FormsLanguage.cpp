#include "FormsLanguage.h"

#include "CommonFunc.h"
#include "InstanceMutex.h"
#include "StartUp.h"
#include "StringTable.h"
#include "win32/processend.h"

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
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
const char kProbeLimitVariable[] = "ZELO_FORMS_PROBE_TIME_LIMIT_MS";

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

// The probe's time limit: kFormsProbeTimeLimitMs, or the milliseconds that
// the environment gives (a test on a machine far busier than any user's).
int ProbeTimeLimitMs() {
  bool set = false;
  const int limit = qEnvironmentVariableIntValue(kProbeLimitVariable, &set);
  return set && limit > 0 ? limit : kFormsProbeTimeLimitMs;
}

// Waits for the probe's verdict on the read end of its pipe.
ProbeVerdict ReadVerdict(int readEnd) {
  QDeadlineTimer deadline(ProbeTimeLimitMs());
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
// every form of its start. The record names the process that tries the
// build and the build; that process holds a lock on it from before its
// probe until its trial ends, across its restart, and the kernel lets the
// lock go when the process dies. A record whose lock is held is a trial in
// progress; one whose lock is free that still names the build is a process
// that died before it had made its forms: the build is not tried again
// until it changes. An orderly end (main's return, exit(), a signal that
// ends the program by its normal road) ends the trial without a verdict.
QString TrialRecordPath() { return GetOrvCameraDataPath() + QStringLiteral("/FormsBuildOnTrial"); }

QByteArray BuildIdentity(const QString& library) {
  const QFileInfo build(library);
  return QFile::encodeName(build.canonicalFilePath()) + '\n' + QByteArray::number(build.size()) +
         '\n' + QByteArray::number(build.lastModified().toMSecsSinceEpoch()) + '\n';
}

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The trial record of this start, open and locked; closing it lets go of
// the lock.
class TrialRecord {
 public:
  enum Taken { kTaken, kInProgress, kNotTaken };

  TrialRecord() = default;
  ~TrialRecord() { Close(); }

  // Opens the record (made when missing) and locks it, without waiting.
  // kInProgress: another living process holds it; kNotTaken: the data
  // folder takes no record (why() tells why).
  Taken Take(const QString& path) {
    m_path = QFile::encodeName(path);
    // A record removed by its owner between our open and our lock is
    // opened once more; one that keeps changing under us is busy.
    for (int attempt = 0; attempt < 3; ++attempt) {
      m_fd = open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
      if (m_fd < 0) {
        m_why = ErrorText(errno);
        return kNotTaken;
      }
      if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        Close();
        if (error == EWOULDBLOCK) return kInProgress;
        m_why = ErrorText(error);
        return kNotTaken;
      }
      if (IsStillAtItsPath()) return kTaken;
      Close();
    }
    return kInProgress;
  }

  // The process and the time of the trial the record holds of the build, or
  // none: a trial whose process died before it had made its forms.
  bool NamesBuild(const QByteArray& identity, qint64* pid, QDateTime* when) const {
    QByteArray content(4096, '\0');
    const ssize_t got = pread(m_fd, content.data(), size_t(content.size()), 0);
    if (got <= 0) return false;
    content.truncate(int(got));
    const int lineEnd = content.indexOf('\n');
    if (lineEnd < 0 || content.mid(lineEnd + 1) != identity) return false;
    struct stat status {};
    fstat(m_fd, &status);
    *pid = content.left(lineEnd).toLongLong();
    *when = QDateTime::fromSecsSinceEpoch(status.st_mtime);
    return true;
  }

  // Writes this process and the build into the record and syncs it: the
  // build may end the restarted process at any moment, and only a whole
  // record tells the next start so. Empty, or why the record is not whole
  // (a full data folder); then the record is removed.
  QString Write(const QByteArray& identity) {
    const QByteArray content = QByteArray::number(qint64(getpid())) + '\n' + identity;
    QString failure;
    if (ftruncate(m_fd, 0) != 0) {
      failure = ErrorText(errno);
    } else {
      const ssize_t written = pwrite(m_fd, content.constData(), size_t(content.size()), 0);
      if (written < 0)
        failure = ErrorText(errno);
      else if (written != ssize_t(content.size()))
        failure = ErrorText(ENOSPC);
      else if (fsync(m_fd) != 0)
        failure = ErrorText(errno);
    }
    if (!failure.isEmpty()) Remove();
    return failure;
  }

  // Removes the record (still ours: nobody else writes or removes it while
  // we hold the lock) and lets go of it.
  void Remove() {
    if (m_fd < 0) return;
    if (IsStillAtItsPath()) unlink(m_path.constData());
    Close();
  }

  // Keeps the record open and locked across exec: the restarted program
  // owns it, under the descriptor's number in the environment.
  bool HandOverToTheRestart(const char* marker) {
    const int flags = fcntl(m_fd, F_GETFD);
    if (flags < 0 || fcntl(m_fd, F_SETFD, flags & ~FD_CLOEXEC) != 0) return false;
    setenv(marker, QByteArray::number(m_fd).constData(), 1);
    return true;
  }

  // Takes over the record that the start before the restart handed over.
  void Adopt(int fd, const QString& path) {
    m_path = QFile::encodeName(path);
    m_fd = fcntl(fd, F_GETFD) >= 0 ? fd : -1;
    if (m_fd >= 0) fcntl(m_fd, F_SETFD, FD_CLOEXEC);
  }

  void Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }

  QString why() const { return m_why; }

 private:
  bool IsStillAtItsPath() const {
    struct stat opened = {};
    struct stat named = {};
    return fstat(m_fd, &opened) == 0 && opened.st_nlink > 0 &&
           stat(m_path.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
  }

  int m_fd = -1;
  QByteArray m_path;
  QString m_why;
};

// Blocks or unblocks SIGTERM, SIGHUP and SIGINT; the mask before, into
// previous when given.
void SetTerminationSignalsBlocked(bool blocked, sigset_t* previous) {
  sigset_t ending;
  sigemptyset(&ending);
  for (int number : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&ending, number);
  sigprocmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &ending, previous);
}

// Set for the restarted process; its value is the number of the descriptor
// of the trial record it owns.
const char kTrialMarker[] = "ZELO_FORMS_TRIAL";

// The trial of this process, once it runs with the build.
TrialRecord* g_trial = nullptr;

// Ends this process's trial without a verdict: removes its record.
void EndTrial() {
  if (!g_trial) return;
  g_trial->Remove();
  delete g_trial;
  g_trial = nullptr;
}

// In the restarted program: takes over the trial that the start before the
// restart handed over. It ends once the forms of the start are made, or at
// any orderly end of the process (main's return, an end that never
// returns to main, as on a lost display).
void AdoptTrial() {
  bool handedOver = false;
  const int fd = qEnvironmentVariableIntValue(kTrialMarker, &handedOver);
  unsetenv(kTrialMarker);
  if (!handedOver || g_trial) return;
  g_trial = new TrialRecord;
  g_trial->Adopt(fd, TrialRecordPath());
  win32::atProcessEnd(EndTrial);
}

// How long a start waits while another start tries the build: that start
// probes it (the probe's limit at most), then restarts and holds the
// single-instance guard, to which this start hands its arguments.
int TrialWaitLimitMs() { return ProbeTimeLimitMs() + 10000; }

// Takes the trial record for this start. While another start's trial is
// in progress, waits (within TrialWaitLimitMs) until that trial ends (the
// record is taken then) or its program runs (programRuns: this start
// hands its arguments over).
TrialRecord::Taken TakeTrialRecord(TrialRecord& record, bool* programRuns) {
  const QString path = TrialRecordPath();
  QDeadlineTimer deadline(TrialWaitLimitMs());
  for (;;) {
    const TrialRecord::Taken taken = record.Take(path);
    if (taken != TrialRecord::kInProgress) return taken;
    if (CInstanceMutex().IsHeldElsewhere()) {
      *programRuns = true;
      return taken;
    }
    if (deadline.hasExpired()) return taken;
    usleep(50000);
  }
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
  if (qEnvironmentVariableIsSet(kProbeMarker)) RunFormsProbe();
  if (qEnvironmentVariableIsSet(kRestartedMarker)) {
    restoreLoaderPath(qgetenv(kRestartedMarker));
    AdoptTrial();
    // A signal that came since the restart waited: it ends the program by
    // its normal road, which ends the trial.
    InstallTerminationSignals();
    SetTerminationSignalsBlocked(false, nullptr);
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
  TrialRecord record;
  bool programRuns = false;
  switch (TakeTrialRecord(record, &programRuns)) {
    case TrialRecord::kTaken:
      break;
    case TrialRecord::kInProgress:
      if (!programRuns)
        qWarning(
            "Forms: the build %s is being tried by another start of the program, which neither "
            "ended its trial nor began to run within %d s; the English forms are used",
            qPrintable(library), TrialWaitLimitMs() / 1000);
      return;
    case TrialRecord::kNotTaken:
      qWarning(
          "Forms: the build %s is not tried, as its trial cannot be recorded in %s (%s); the "
          "English forms are used",
          qPrintable(library), qPrintable(TrialRecordPath()), qPrintable(record.why()));
      return;
  }
  const QByteArray identity = BuildIdentity(library);
  qint64 lostProcess = 0;
  QDateTime lostAt;
  if (record.NamesBuild(identity, &lostProcess, &lostAt)) {
    qWarning(
        "Forms: the build %s does not load as forms of this program: the start that tried it "
        "(process %lld, %s) died (crashed or was killed) before it had made its forms; the "
        "English forms are used until the build changes",
        qPrintable(library), lostProcess, qPrintable(lostAt.toString(Qt::ISODate)));
    return;
  }
  switch (ProbeFormsBuild(folder)) {
    case ProbeVerdict::Passed:
      break;
    case ProbeVerdict::Failed:
      record.Remove();
      qWarning(
          "Forms: the build %s does not load as forms of this program; the English forms are used",
          qPrintable(library));
      return;
    case ProbeVerdict::TimedOut:
      record.Remove();
      qWarning(
          "Forms: the build %s does not load as forms of this program within %d s; the English "
          "forms are used",
          qPrintable(library), ProbeTimeLimitMs() / 1000);
      return;
  }

  const QString unrecorded = record.Write(identity);
  if (!unrecorded.isEmpty()) {
    qWarning(
        "Forms: the build %s is not tried, as its trial cannot be recorded in %s (%s); the "
        "English forms are used",
        qPrintable(library), qPrintable(TrialRecordPath()), qPrintable(unrecorded));
    return;
  }
  int restartError = EBADF;
  if (record.HandOverToTheRestart(kTrialMarker)) {
    const QByteArray oldPath = qgetenv(kLoaderPath);
    setenv(kRestartedMarker, oldPath.isEmpty() ? "-" : oldPath.constData(), 1);
    PointLoaderAt(folder);
    // Until the restarted program answers them, the signals that end the
    // program by its normal road wait, rather than kill it on trial.
    sigset_t unblocked;
    SetTerminationSignalsBlocked(true, &unblocked);
    execv("/proc/self/exe", argv);
    restartError = errno;
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    restoreLoaderPath(qgetenv(kRestartedMarker));
  }
  // The restart failed: carry on with the English forms.
  unsetenv(kTrialMarker);
  record.Remove();
  qWarning(
      "Forms: the program could not restart with the build %s (%s); the English forms are used",
      qPrintable(library), qPrintable(ErrorText(restartError)));
}

void FormsOfUserLanguageStood() { EndTrial(); }
