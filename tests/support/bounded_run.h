// Work run in a child process under a CPU-time limit and an address-space
// limit, with the child's peak memory measured. CPU time and memory do not
// depend on how busy the machine is, so the bounds hold on any machine.
#pragma once

#include <QThreadPool>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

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
  bool finished = false;   // the child ended by itself, not by a signal
  int exitCode = -1;       // 0 when the work answered true
  int signal = 0;          // what ended it otherwise (SIGXCPU: out of CPU time)
  bool hung = false;       // it waited, without using CPU time, until the guard ended it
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
  if (outcome.signal) return "ended by signal " + std::to_string(outcome.signal);
  return "exit code " + std::to_string(outcome.exitCode);
}

// A child that has used no CPU time for this long is waiting for something
// that never comes (a forked child has none of the parent's other threads,
// so a lock or thread pool of Qt's may wait for ever): ended, and reported
// as hung. A child that works, however slowly a busy machine lets it, is
// left to its CPU-time limit.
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

// One forked child doing the work (see run).
inline Outcome runOnce(const std::function<bool()>& work, int cpuSeconds, long addressSpaceMb) {
  Outcome outcome;
  int report[2];
  if (pipe(report) != 0) return outcome;
  // Idle threads of Qt's global pool would not exist in the child: work
  // handed to them there (smooth scaling of a large picture) would wait for
  // ever. Waiting for the pool lets them go first.
  QThreadPool::globalInstance()->waitForDone();
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 5};
    const rlim_t room = rlim_t(statusKb("VmSize") + addressSpaceMb * 1024) * 1024;
    const rlimit space{room, room};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0 || setrlimit(RLIMIT_AS, &space) != 0) _exit(3);
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", refs);  // the peak resident size starts again from here
      std::fclose(refs);
    }
    const long start = statusKb("VmRSS");
    const double cpuStart = cpuMsOfProcess();
    const bool done = work();
    const double measured[2] = {double(statusKb("VmHWM") - start), cpuMsOfProcess() - cpuStart};
    const ssize_t written = write(report[1], measured, sizeof measured);
    _exit(done && written == sizeof measured ? 0 : 1);
  }
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return outcome;
  }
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
      outcome.hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  double measured[2] = {-1, -1};
  if (read(report[0], measured, sizeof measured) == sizeof measured) {
    outcome.peakGrowthKb = long(measured[0]);
    outcome.cpuMs = measured[1];
  }
  close(report[0]);
  outcome.finished = WIFEXITED(status);
  outcome.exitCode = outcome.finished ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

// Runs work in a forked child that may use cpuSeconds of CPU time and
// addressSpaceMb more address space than it starts with. The child does
// nothing but the work: it leaves through _exit.
//
// A child may also take over a lock that another thread of this process
// held at the fork and wait on it for ever: under AddressSanitizer, one of
// its allocator's locks, seen a few times in the first row of a test on a
// busy machine. A child found hung is therefore run once more; work that
// hangs by itself hangs again and is reported.
inline Outcome run(const std::function<bool()>& work, int cpuSeconds, long addressSpaceMb) {
  const Outcome first = runOnce(work, cpuSeconds, addressSpaceMb);
  if (!first.hung) return first;
  std::fprintf(stderr, "bounded run: the child hung; running the work once more\n");
  return runOnce(work, cpuSeconds, addressSpaceMb);
}

}  // namespace boundedrun
