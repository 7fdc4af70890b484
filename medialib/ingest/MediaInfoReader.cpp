#include "MediaInfoReader.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "ingest/RegularFile.h"
#include "tagreader/TagReaderProtocol.h"

extern char** environ;

namespace mediainfo {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char kReaderProgram[] = "TolvaneTagReader";

// Limits of one read. The library spins for ever on some damaged files, so
// a reader that has used this much processor time on one file is killed.
// Waiting (a slow disk, a server that does not answer) costs no processor
// time and is bounded by wall time, shorter for a URL.
const milliseconds kCpuTimeLimit(2000);
const milliseconds kFileTimeLimit(30000);
const milliseconds kUrlTimeLimit(10000);
const milliseconds kPollStep(50);
// How long a killed reader is waited for before it is left to be reaped
// later: one that runs or sleeps ends at once, one stuck in the kernel (a
// hung mount) does not.
const milliseconds kKilledReaderWait(2000);
// Reader processes at most, each serving one read at a time.
const int kMaxReaders = 4;

struct Reader {
  pid_t pid = -1;
  int socket = -1;
};

// The folder of the library holding this code, with a trailing '/'.
QString ownModuleFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ownModuleFolder), &info) || !info.dli_fname)
    return QString();
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + '/';
}

// What /proc says of a process: whether it is running or waiting for a
// processor, and the processor time it has used so far.
struct ProcessSample {
  bool runnable = false;
  milliseconds cpu{0};
};

ProcessSample sampleOf(pid_t pid) {
  ProcessSample sample;
  char name[64];
  std::snprintf(name, sizeof name, "/proc/%d/stat", int(pid));
  FILE* file = std::fopen(name, "re");
  if (!file) return sample;
  char state = 0;
  unsigned long user = 0, system = 0;
  // Fields 3, 14 and 15; the command name (field 2) is ours and has no spaces.
  const int read = std::fscanf(file, "%*d %*s %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                               &state, &user, &system);
  std::fclose(file);
  if (read != 3) return sample;
  static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  sample.runnable = state == 'R';
  sample.cpu = milliseconds((user + system) * 1000 / ticksPerSecond);
  return sample;
}

// The reader processes: started on demand, kept for later reads, killed
// when a read fails or runs out of time. Created once and never destroyed
// (idle readers end when the process exits and their socket closes).
class ReaderPool {
 public:
  static ReaderPool& instance() {
    static ReaderPool* pool = new ReaderPool;
    return *pool;
  }

  // An idle or new reader; false when none could be had before the
  // deadline or the cancel.
  bool acquire(Reader* reader, Clock::time_point deadline, const std::atomic_bool* cancel) {
    std::unique_lock<std::mutex> locker(m_lock);
    reapKilled();
    while (m_idle.empty() && m_busy >= kMaxReaders) {
      if ((cancel && cancel->load()) || Clock::now() >= deadline) return false;
      m_freed.wait_for(locker, kPollStep);
    }
    if (!takeLiveIdle(reader) && !start(reader)) return false;
    ++m_busy;
    return true;
  }

  void release(const Reader& reader) {
    {
      std::lock_guard<std::mutex> locker(m_lock);
      --m_busy;
      m_idle.push_back(reader);
    }
    m_freed.notify_one();
  }

  void discard(const Reader& reader) {
    ::kill(reader.pid, SIGKILL);
    ::close(reader.socket);
    const bool reaped = reapOnceEnded(reader.pid);
    {
      std::lock_guard<std::mutex> locker(m_lock);
      --m_busy;
      if (!reaped) m_killed.push_back(reader.pid);
      reapKilled();
    }
    m_freed.notify_one();
  }

 private:
  ReaderPool() : m_program(ownModuleFolder() + kReaderProgram) {}

  bool start(Reader* reader) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const QByteArray program = QFile::encodeName(m_program);
    char* const argv[] = {const_cast<char*>(program.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The reader talks on its standard input; dup2 leaves it open there.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    // Nothing else of this process goes with it: files that other threads
    // opened without close-on-exec (the EXIF library opens photos so) would
    // stay open as long as the reader lives, and a memory card holding
    // them could not be unmounted.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The reader must not inherit signals blocked by the calling thread.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed) {
      ::close(ends[0]);
      if (!m_startFailureTold)
        qWarning("The tag reader %s could not be started (%s): artist fields stay empty",
                 program.constData(), strerror(failed));
      m_startFailureTold = true;
      return false;
    }
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    reader->pid = pid;
    reader->socket = ends[0];
    return true;
  }

  // An idle reader that is still there; one that ended while it waited
  // (killed by the user or the memory killer) is reaped and skipped.
  bool takeLiveIdle(Reader* reader) {
    while (!m_idle.empty()) {
      *reader = m_idle.back();
      m_idle.pop_back();
      if (::waitpid(reader->pid, nullptr, WNOHANG) == 0) return true;
      ::close(reader->socket);
    }
    return false;
  }

  // Reaps a killed reader once it has ended, waiting at most
  // kKilledReaderWait; false when it has not ended by then.
  static bool reapOnceEnded(pid_t pid) {
    const int process = int(::syscall(SYS_pidfd_open, pid, 0));
    if (process >= 0) {
      // Readable once the process has ended.
      pollfd ended{process, POLLIN, 0};
      while (::poll(&ended, 1, int(kKilledReaderWait.count())) < 0 && errno == EINTR) {
      }
      ::close(process);
    }
    return ::waitpid(pid, nullptr, WNOHANG) == pid;
  }

  // Killed readers that had not ended when killed are reaped as they end;
  // one stuck in the kernel (a hung mount) is tried again later instead of
  // waited for.
  void reapKilled() {
    for (auto it = m_killed.begin(); it != m_killed.end();) {
      const pid_t ended = ::waitpid(*it, nullptr, WNOHANG);
      it = ended == 0 ? it + 1 : m_killed.erase(it);
    }
  }

  const QString m_program;
  std::mutex m_lock;
  std::condition_variable m_freed;
  std::vector<Reader> m_idle;
  std::vector<pid_t> m_killed;
  int m_busy = 0;
  bool m_startFailureTold = false;
};

enum class Outcome { Answered, Failed };
enum class Frame { Incomplete, Complete, Invalid };

// The answer framed at the start of received, once all of it is there.
Frame takeFrame(const QByteArray& received, QByteArray* answer) {
  uint32_t size = 0;
  if (received.size() < int(sizeof size)) return Frame::Incomplete;
  std::memcpy(&size, received.constData(), sizeof size);
  if (size > tagreader::kMaxFrame) return Frame::Invalid;
  if (uint32_t(received.size()) - sizeof size < size) return Frame::Incomplete;
  *answer = received.mid(sizeof size, int(size));
  return Frame::Complete;
}

// Sends path and waits for the whole answer within the limits. Time the
// reader spends running or waiting for a processor does not count against
// the deadline (its processor time is bounded on its own): the deadline is
// for waits on a disk or a server, and a reader started by an idle-priority
// thread on a busy machine may wait long for its turns.
Outcome exchange(const Reader& reader, const QString& path, Clock::time_point deadline,
                 const std::atomic_bool* cancel, QByteArray* answer) {
  if (!tagreader::send(reader.socket, path.toUtf8())) return Outcome::Failed;
  const milliseconds cpuAtStart = sampleOf(reader.pid).cpu;
  QByteArray received;
  Clock::time_point lastLook = Clock::now();
  for (;;) {
    const ProcessSample sample = sampleOf(reader.pid);
    const Clock::time_point now = Clock::now();
    if (sample.runnable) deadline += now - lastLook;
    lastLook = now;
    if ((cancel && cancel->load()) || now >= deadline) return Outcome::Failed;
    if (sample.cpu - cpuAtStart > kCpuTimeLimit) {
      qWarning("The tag reader spent too long on %s: its artist field stays empty",
               qPrintable(path));
      return Outcome::Failed;
    }
    pollfd wait{reader.socket, POLLIN, 0};
    if (::poll(&wait, 1, int(kPollStep.count())) < 0 && errno != EINTR) return Outcome::Failed;
    char block[4096];
    const ssize_t got = ::read(reader.socket, block, sizeof block);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) {
      qWarning("The tag reader ended while reading %s: its artist field stays empty",
               qPrintable(path));
      return Outcome::Failed;
    }
    received.append(block, int(got));
    const Frame frame = takeFrame(received, answer);
    if (frame != Frame::Incomplete)
      return frame == Frame::Complete ? Outcome::Answered : Outcome::Failed;
  }
}

QString readPerformer(const QString& path, milliseconds timeLimit, const std::atomic_bool* cancel) {
  const Clock::time_point deadline = Clock::now() + timeLimit;
  ReaderPool& pool = ReaderPool::instance();
  Reader reader;
  if (!pool.acquire(&reader, deadline, cancel)) return QString();
  QByteArray answer;
  if (exchange(reader, path, deadline, cancel, &answer) != Outcome::Answered) {
    pool.discard(reader);
    return QString();
  }
  pool.release(reader);
  return QString::fromUtf8(answer);
}

}  // namespace

QString performer(const QString& path, const std::atomic_bool* cancel) {
  if (path.isEmpty()) return QString();
  if (path.contains(QLatin1String("://"))) return readPerformer(path, kUrlTimeLimit, cancel);
  return ingestfile::isRegularFile(path) ? readPerformer(path, kFileTimeLimit, cancel) : QString();
}

}  // namespace mediainfo
