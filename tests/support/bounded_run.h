// Work run in a child process under a CPU-time limit and an address-space
// limit, with the child's peak memory measured. CPU time and memory do not
// depend on how busy the machine is, so the bounds hold on any machine.
//
// In a QtTest function the child is the test program started again (exec)
// for the same function and data row, not a fork of the test: a fork of a
// process with several threads (QtTest's watchdog, Qt's thread pool) can
// take over a lock another thread held and wait on it for ever, and so make
// a hang that comes and goes. The child runs the test case up to the same
// bounded run, where it does the work and reports; bounded runs the
// function made before that one give the child the outcomes they gave the
// test. What the test made on its way (files in a temporary folder, say)
// the child makes anew, as its own: work that must act on the test's own
// takes their paths as what the test gives it (`run(given, work, ...)`). Outside a QtTest function
// (the benchmarks' own main) the child is forked.
#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/qtestcase.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// AddressSanitizer makes the same work cost several times the CPU time.
// GCC says it is on with a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define BOUNDED_RUN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BOUNDED_RUN_SANITIZED 1
#endif
#endif

namespace boundedrun {

#ifdef BOUNDED_RUN_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Outcome {
  bool finished = false;   // the child did the work and ended by itself, not by a signal
  int exitCode = -1;       // 0 when the work answered true
  int signal = 0;          // what ended it otherwise (SIGXCPU: out of CPU time)
  bool hung = false;       // it waited, without using CPU time, until the guard ended it
  bool lost = false;       // it ended without a word on the work (exit code: how)
  long peakGrowthKb = -1;  // peak resident memory above the child's start
  double cpuMs = -1;       // CPU time the work took (user and system)
};

// A field of /proc/self/status in kB, -1 when missing.
inline long statusKb(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long value = -1;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      value = std::atol(line + length + 1);
      break;
    }
  }
  std::fclose(status);
  return value;
}

inline double cpuMsOfProcess() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

inline std::string ending(const Outcome& outcome) {
  if (outcome.hung) return "hung";
  if (outcome.lost)
    return "the child ended without finishing the work (exit code " +
           std::to_string(outcome.exitCode) + ")";
  if (outcome.signal) return "ended by signal " + std::to_string(outcome.signal);
  return "exit code " + std::to_string(outcome.exitCode);
}

// A child that has used no CPU time for this long is waiting for something
// that never comes: ended, and reported as hung, with its threads' stacks.
// A child that works, however slowly a busy machine lets it, is left to its
// CPU-time limit.
constexpr std::chrono::seconds kHangGuard{120};

// The CPU time (clock ticks, user and system) a process has used; -1 when
// it cannot be read.
inline long long cpuTicksOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
  FILE* stat = std::fopen(path, "r");
  if (!stat) return -1;
  char line[1024];
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* fields = read ? std::strrchr(line, ')') : nullptr;
  unsigned long long user = 0, system = 0;
  // After the name: the state and ten fields, then utime and stime.
  if (!fields || std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                             &user, &system) != 2)
    return -1;
  return (long long)(user + system);
}

// Writes where each thread of a hung child waits (its stacks, through gdb
// where it is installed), so that a hang seen once can be read afterwards.
inline void tellWhereHung(pid_t child) {
  std::fprintf(stderr, "bounded run: child %d used no CPU time for %lld s; its threads:\n",
               int(child), (long long)kHangGuard.count());
  std::fflush(stderr);
  const std::string command = "timeout 60 gdb -q -batch -p " + std::to_string(child) +
                              " -ex 'thread apply all bt' 1>&2 2>/dev/null </dev/null"
                              " || cat /proc/" +
                              std::to_string(child) + "/task/*/stack 1>&2";
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "bounded run: the child's threads could not be read\n");
}

// What the child writes back when the work is done.
struct Report {
  double peakGrowthKb = -1;
  double cpuMs = -1;
  bool answered = false;  // what the work answered
};

// The child's side: limits itself, does the work, writes its report to fd
// and leaves through _exit, without the test's or the program's ending.
[[noreturn]] inline void workAndReport(const std::function<bool()>& work, int cpuSeconds,
                                       long addressSpaceMb, int fd) {
  // The limit counts what the process used before the work as well.
  const rlim_t cpuBefore = rlim_t(std::ceil(cpuMsOfProcess() / 1e3));
  const rlimit cpu{cpuBefore + rlim_t(cpuSeconds), cpuBefore + rlim_t(cpuSeconds) + 5};
  const rlim_t room = rlim_t(statusKb("VmSize") + addressSpaceMb * 1024) * 1024;
  const rlimit space{room, room};
  if (setrlimit(RLIMIT_CPU, &cpu) != 0 || setrlimit(RLIMIT_AS, &space) != 0) _exit(3);
  if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);  // the peak resident size starts again from here
    std::fclose(refs);
  }
  const long start = statusKb("VmRSS");
  const double cpuStart = cpuMsOfProcess();
  const bool answered = work();
  const Report report{double(statusKb("VmHWM") - start), cpuMsOfProcess() - cpuStart, answered};
  const bool written = write(fd, &report, sizeof report) == sizeof report;
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(!written ? 4 : answered ? 0 : 1);
}

// The environment variable that makes a test program a bounded run's
// child: "<bounded run> <report fd>", then the outcomes of the bounded runs
// before it, "<finished> <exit code> <signal> <hung> <lost> <peak> <cpu>"
// each.
constexpr const char* kChildVariable = "ZELO_BOUNDED_RUN_CHILD";

inline std::string encode(const Outcome& o) {
  std::ostringstream text;
  text << ' ' << o.finished << ' ' << o.exitCode << ' ' << o.signal << ' ' << o.hung << ' '
       << o.lost << ' ' << o.peakGrowthKb << ' ' << o.cpuMs;
  return text.str();
}

// This process's bounded runs in the current test function and row: made
// in the test, or, in a child, what the child is to do.
struct Calls {
  std::string function;          // function and data tag the runs belong to
  std::vector<Outcome> earlier;  // outcomes of this function's runs so far
  bool child = false;
  size_t target = 0;  // in a child: the run whose work it does
  size_t made = 0;    // in a child: the runs passed on the way to it
  int reportFd = -1;
};

// What the test gives a run's work (paths of the files it made, say): the
// child's own way through the test makes its own, so the work is handed
// the test's, unchanged, through this variable (each item percent-encoded,
// separated by spaces).
constexpr const char* kGivenVariable = "ZELO_BOUNDED_RUN_GIVEN";

inline std::string encodeGiven(const QStringList& given) {
  QByteArrayList items;
  for (const QString& item : given) items << item.toUtf8().toPercentEncoding();
  return items.join(' ').toStdString();
}

inline QStringList givenToChild() {
  const QByteArray value = qgetenv(kGivenVariable);
  QStringList given;
  if (!value.isEmpty())
    for (const QByteArray& item : value.split(' '))
      given << QString::fromUtf8(QByteArray::fromPercentEncoding(item));
  return given;
}

inline Calls& calls() {
  static Calls calls = [] {
    Calls c;
    const char* value = std::getenv(kChildVariable);
    if (!value) return c;
    std::istringstream text(value);
    c.child = bool(text >> c.target >> c.reportFd);
    Outcome o;
    while (text >> o.finished >> o.exitCode >> o.signal >> o.hung >> o.lost >> o.peakGrowthKb >>
           o.cpuMs)
      c.earlier.push_back(o);
    if (!c.child) {
      std::fprintf(stderr, "bounded run: %s is not understood: %s\n", kChildVariable, value);
      _exit(3);
    }
    return c;
  }();
  return calls;
}

// The arguments this program was started with.
inline std::vector<std::string> ownArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  std::string argument;
  while (std::getline(file, argument, '\0')) arguments.push_back(argument);
  return arguments;
}

// AddressSanitizer keeps freed memory from use for a while (256 MB by
// default), so a child started afresh grows by that much beyond what its
// work holds, where a forked one reused what its parent had freed. The
// child keeps kChildQuarantineMb: its peak measures the work, within that.
constexpr long kChildQuarantineMb = 32;

inline void holdLittleFreedMemory(std::vector<std::string>& environment) {
  const std::string quarantine = "quarantine_size_mb=" + std::to_string(kChildQuarantineMb);
  for (std::string& entry : environment)
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
      entry += ":" + quarantine;
      return;
    }
  environment.push_back("ASAN_OPTIONS=" + quarantine);
}

inline QString childLog(const QString& tmp) { return tmp + "/child-test-log.txt"; }

// Starts this test program again for the current function and row only,
// as the child doing bounded run number `call`, reporting on fd. Its
// temporary files go to tmp, as the child leaves without removing them, and
// so does its test log (childLog).
inline pid_t startChild(const std::string& function, size_t call,
                        const std::vector<Outcome>& earlier, const QStringList& given, int fd,
                        const QString& tmp) {
  const int childFd = fd == 3 ? 4 : 3;  // a new descriptor: dup2 onto itself keeps close-on-exec
  std::vector<std::string> arguments = ownArguments();
  arguments.resize(1);
  arguments.insert(arguments.end(), {"-o", childLog(tmp).toStdString() + ",txt", function});
  std::string variable =
      std::string(kChildVariable) + "=" + std::to_string(call) + " " + std::to_string(childFd);
  for (const Outcome& o : earlier) variable += encode(o);
  std::vector<std::string> environment{variable, "TMPDIR=" + tmp.toStdString(),
                                       std::string(kGivenVariable) + "=" + encodeGiven(given)};
  const auto ours = [](const char* entry) {
    for (const char* name : {kChildVariable, kGivenVariable, "TMPDIR"})
      if (std::strncmp(entry, name, std::strlen(name)) == 0 && entry[std::strlen(name)] == '=')
        return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!ours(*e)) environment.push_back(*e);
  if (kSanitized) holdLittleFreedMemory(environment);
  const auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (std::string& s : strings) list.push_back(s.data());
    list.push_back(nullptr);
    return list;
  };
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, childFd);
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = -1;
  if (posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()) != 0)
    child = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// A forked child doing the work: for programs outside QtTest (the
// benchmarks), which run no other threads of their own.
inline pid_t forkChild(const std::function<bool()>& work, int cpuSeconds, long addressSpaceMb,
                       int fd) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) workAndReport(work, cpuSeconds, addressSpaceMb, fd);
  return child;
}

// Waits for the child, ending it when it has used no CPU time for
// kHangGuard; its wait status.
inline int awaitChild(pid_t child, bool& hung) {
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  long long ticks = -1;
  while (waitpid(child, &status, WNOHANG) == 0) {
    const long long now = cpuTicksOf(child);
    if (now > ticks) {
      ticks = now;
      deadline = std::chrono::steady_clock::now() + kHangGuard;
    } else if (std::chrono::steady_clock::now() > deadline) {
      tellWhereHung(child);
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

// The child's test log, when the child ended without doing the work (a
// check of its test failed on the way, say).
inline void tellWhyLost(const QString& log) {
  QFile file(log);
  if (!file.open(QIODevice::ReadOnly)) return;
  std::fprintf(stderr, "bounded run: the child ended without doing the work; its test said:\n%s",
               file.readAll().constData());
  std::fflush(stderr);
}

// Whether this process is a bounded run's child.
inline bool inChild() { return calls().child; }

// The folder of a test case's fixtures, made once by its initTestCase: a
// temporary folder in the test, and the test's same folder in a bounded
// run's child, whose initTestCase can so leave the making out
// (`if (boundedrun::inChild()) return;`) instead of making them again for
// every row. One per test program.
class FixtureDir {
 public:
  FixtureDir() {
    const char* tests = std::getenv(kFixturesVariable);
    if (inChild() && tests) {
      m_path = QString::fromLocal8Bit(tests);
      return;
    }
    m_own = std::make_unique<QTemporaryDir>();
    if (!m_own->isValid()) return;
    m_path = m_own->path();
    qputenv(kFixturesVariable, QFile::encodeName(m_path));
  }
  bool isValid() const { return !m_path.isEmpty(); }
  QString path() const { return m_path; }
  QString filePath(const QString& name) const { return m_path + '/' + name; }

 private:
  static constexpr const char* kFixturesVariable = "ZELO_BOUNDED_RUN_FIXTURES";
  std::unique_ptr<QTemporaryDir> m_own;  // the test's, removed with it
  QString m_path;
};

// The test function and data row running now ("function:row"), empty
// outside QtTest.
inline std::string currentFunction() {
  const char* function = QTest::currentTestFunction();
  if (!function) return {};
  const char* tag = QTest::currentDataTag();
  return tag ? std::string(function) + ":" + tag : std::string(function);
}

// A bounded run started and not yet waited for.
class Started {
 public:
  Started() = default;
  Started(Started&&) = default;
  Started& operator=(Started&&) = default;

 private:
  friend Started start(const QStringList&, const std::function<bool(const QStringList&)>&, int,
                       long);
  friend Outcome finish(Started&&);
  size_t call = 0;    // its number among the function's runs
  pid_t child = -1;   // -1: nothing to wait for, `outcome` holds what came of it
  int reportFd = -1;  // where the child's report comes from
  std::unique_ptr<QTemporaryDir> tmp;
  Outcome outcome;
};

// Starts work in a child that may use cpuSeconds of CPU time and
// addressSpaceMb more address space than it has when it comes to the work,
// and hands it `given`. The child does nothing after the work: it leaves
// through _exit. The test may do its own work meanwhile, then `finish`.
inline Started start(const QStringList& given, const std::function<bool(const QStringList&)>& work,
                     int cpuSeconds, long addressSpaceMb) {
  Calls& state = calls();
  Started started;
  if (state.child) {
    if (state.made == state.target) {
      const QStringList handed = givenToChild();
      workAndReport([&] { return work(handed); }, cpuSeconds, addressSpaceMb, state.reportFd);
    }
    started.call = state.made++;
    if (started.call < state.earlier.size()) started.outcome = state.earlier[started.call];
    return started;
  }
  const std::string function = currentFunction();
  if (function != state.function || function.empty()) {
    state.function = function;
    state.earlier.clear();
  }
  started.call = state.earlier.size();
  state.earlier.emplace_back();  // its place, filled by finish
  started.tmp = std::make_unique<QTemporaryDir>();
  int report[2];
  if (!started.tmp->isValid() || pipe2(report, O_CLOEXEC) != 0) return started;
  const std::vector<Outcome> earlier(state.earlier.begin(), state.earlier.begin() + started.call);
  started.child =
      function.empty()
          ? forkChild([&] { return work(given); }, cpuSeconds, addressSpaceMb, report[1])
          : startChild(function, started.call, earlier, given, report[1], started.tmp->path());
  close(report[1]);
  if (started.child < 0) close(report[0]);
  started.reportFd = report[0];
  return started;
}

// Waits for a started run's child, ending it as hung when it has used no
// CPU time for kHangGuard (reported the first time, with its threads'
// stacks); what came of it.
inline Outcome finish(Started&& started) {
  if (started.child < 0) return started.outcome;
  Outcome& outcome = started.outcome;
  const int status = awaitChild(started.child, outcome.hung);
  Report measured;
  const bool reported = read(started.reportFd, &measured, sizeof measured) == sizeof measured;
  close(started.reportFd);
  outcome.peakGrowthKb = long(measured.peakGrowthKb);
  outcome.cpuMs = measured.cpuMs;
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  outcome.lost = WIFEXITED(status) && !reported;
  outcome.finished = WIFEXITED(status) && reported;
  if (outcome.lost) tellWhyLost(childLog(started.tmp->path()));
  Calls& state = calls();
  if (started.call < state.earlier.size()) state.earlier[started.call] = outcome;
  return outcome;
}

// Runs work in a child (see start) and waits for it.
inline Outcome run(const QStringList& given, const std::function<bool(const QStringList&)>& work,
                   int cpuSeconds, long addressSpaceMb) {
  return finish(start(given, work, cpuSeconds, addressSpaceMb));
}

inline Outcome run(const std::function<bool()>& work, int cpuSeconds, long addressSpaceMb) {
  return run(
      {}, [&](const QStringList&) { return work(); }, cpuSeconds, addressSpaceMb);
}

}  // namespace boundedrun
