/*
 * Implements Win32 mutexes; named ones span processes through flock on two files per name in a
 * runtime folder. A shared lock on the name file marks the name as held open by some handle, and
 * an exclusive lock on the ".owner" file marks the owning process. Inside a process, threads using
 * one handle queue on a std::mutex and a condition variable, so only one of them at a time polls
 * the owner file. A separate guard file serialises the test for whether a name already exists.
 */
#include "win32/mutex.h"

#include "win32/errors.h"
#include "win32/handles.h"
#include "win32/process.h"
#include "win32/wstring.h"
#include "window_p.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>

#include <condition_variable>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Bounds the escaped name; a longer one becomes a 159-character head, '~' and the 40 hex digits of
// its SHA-1, 200 characters in all.
constexpr int kMaxFileName = 200;
// Delay between non-blocking attempts on the owner file, since flock itself has no timeout.
constexpr int kPollMs = 5;

// Letters, digits, '.', '-' and '_' stay; every other byte of the UTF-8
// form becomes %XX. Long names keep a readable head and a hash.
QString fileSafeName(const QString& name) {
  const QByteArray utf8 = name.toUtf8();
  QString safe;
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || u == '.' || u == '-' || u == '_')
      safe.append(QLatin1Char(c));
    else
      safe.append(QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper());
  }
  // A leading dot is escaped, so no name yields a hidden file, "." or "..": ".x" becomes "%2Ex".
  if (safe.startsWith(QLatin1Char('.'))) safe.prepend(QStringLiteral("%2E")).remove(3, 1);
  if (safe.size() > kMaxFileName) {
    const QByteArray hash = QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex();
    safe = safe.left(kMaxFileName - 41) + QLatin1Char('~') + QString::fromLatin1(hash);
  }
  return safe;
}

int openLockFile(const QString& path) {
  // O_CLOEXEC keeps spawned children from inheriting the descriptor and its lock; mode 0600 limits
  // the files to the user.
  return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// Retries only on EINTR; any other failure, such as EWOULDBLOCK under LOCK_NB, goes back to the
// caller.
int flockRetry(int fd, int operation) {
  int r;
  do {
    r = ::flock(fd, operation);
  } while (r != 0 && errno == EINTR);
  return r;
}

class Mutex : public win32::KernelObject {
 public:
  // Named: fds of the name file (shared lock held) and the owner file.
  Mutex(int nameFd, int ownerFd) : m_nameFd(nameFd), m_ownerFd(ownerFd) {}
  // Closing the descriptors drops their flock locks, which ends both the shared hold on the name
  // and any ownership.
  ~Mutex() override {
    if (m_ownerFd >= 0) ::close(m_ownerFd);
    if (m_nameFd >= 0) ::close(m_nameFd);
  }

  // One clock covers both the wait for other threads here and the polling of the owner file, so
  // the timeout spans the whole call. A thread that already owns the mutex only raises the
  // recursion count.
  DWORD wait(DWORD milliseconds) override {
    const DWORD self = GetCurrentThreadId();
    QElapsedTimer clock;
    clock.start();
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_owner == self) {
      ++m_recursion;
      return WAIT_OBJECT_0;
    }
    auto left = [&] {
      return milliseconds == INFINITE ? qint64(INT32_MAX)
                                      : qMax<qint64>(0, qint64(milliseconds) - clock.elapsed());
    };
    while (m_owner != 0) {
      if (left() == 0) return WAIT_TIMEOUT;
      // Sleeps at most a second per round, so the remaining time is rechecked even without a
      // notify; INFINITE keeps looping through such rounds.
      m_free.wait_for(lock, std::chrono::milliseconds(qMin<qint64>(left(), 1000)));
    }
    m_owner = self;  // claims the process's turn while the file lock is sought
    lock.unlock();
    // The file lock is sought without m_lock held, so release() and other waiters are not blocked
    // meanwhile; on timeout the claim is withdrawn and one waiter is woken.
    if (!lockOwnerFile(clock, milliseconds)) {
      lock.lock();
      m_owner = 0;
      m_free.notify_one();
      return WAIT_TIMEOUT;
    }
    lock.lock();
    m_recursion = 1;
    return WAIT_OBJECT_0;
  }

  // Claims ownership for the creating thread.
  void own() { wait(0); }

  bool release() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_owner != GetCurrentThreadId()) return false;
    // Each successful wait needs one release; only the last one unlocks the file and wakes a
    // waiter.
    if (--m_recursion > 0) return true;
    if (m_ownerFd >= 0) flockRetry(m_ownerFd, LOCK_UN);
    m_owner = 0;
    m_free.notify_one();
    return true;
  }

 private:
  bool lockOwnerFile(const QElapsedTimer& clock, DWORD milliseconds) {
    if (m_ownerFd < 0) return true;  // unnamed: this process alone
    for (;;) {
      if (flockRetry(m_ownerFd, LOCK_EX | LOCK_NB) == 0) return true;
      if (milliseconds != INFINITE && clock.elapsed() >= milliseconds) return false;
      ::usleep(kPollMs * 1000);
    }
  }

  int m_nameFd;
  int m_ownerFd;
  std::mutex m_lock;
  std::condition_variable m_free;
  DWORD m_owner = 0;    // guarded by m_lock: owning thread id, 0 when free
  int m_recursion = 0;  // guarded by m_lock
};

// Serialises the "does the name exist" test between processes.
class GuardLock {
 public:
  explicit GuardLock(const QString& folder)
    : m_fd(openLockFile(folder + QStringLiteral("/.guard"))) {
    // Blocks with no timeout until no other opener holds the guard file for this folder.
    if (m_fd >= 0) flockRetry(m_fd, LOCK_EX);
  }
  ~GuardLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool ok() const { return m_fd >= 0; }

 private:
  int m_fd;
};

// Opens the name's files with a shared lock on the name file; *existed says
// whether some handle had it open already. Null object on failure.
std::shared_ptr<Mutex> openNamed(const QString& name, bool mayCreate, bool* existed) {
  // The guard lives until this function returns, so the exclusive test and the downgrade to a
  // shared lock below happen with no other opener in between.
  const QString folder = win32::detail::runtimeFolder(QStringLiteral("mutex"));
  if (folder.isEmpty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const QString path = win32::mutexFilePath(name);
  GuardLock guard(folder);
  if (!guard.ok()) {
    SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  // Without mayCreate, a missing file fails before anything is created.
  if (!mayCreate && !QFile::exists(path)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  const int nameFd = openLockFile(path);
  const int ownerFd = openLockFile(path + QStringLiteral(".owner"));
  if (nameFd < 0 || ownerFd < 0) {
    SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    if (nameFd >= 0) ::close(nameFd);
    if (ownerFd >= 0) ::close(ownerFd);
    return nullptr;
  }
  // Nobody holds it when an exclusive lock can be had.
  *existed = flockRetry(nameFd, LOCK_EX | LOCK_NB) != 0;
  // A file left on disk with no handle holding it counts as absent here; its files are closed, not
  // removed.
  if (!mayCreate && !*existed) {
    ::close(nameFd);
    ::close(ownerFd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Turns an exclusive lock, if one was gained, into a shared one, or takes a shared lock beside
  // the other holders, so later openers see the name as existing.
  flockRetry(nameFd, LOCK_SH);
  return std::make_shared<Mutex>(nameFd, ownerFd);
}

}  // namespace

namespace win32 {

QString mutexFilePath(const QString& name) {
  return detail::runtimeFolder(QStringLiteral("mutex")) + QLatin1Char('/') + fileSafeName(name);
}

}  // namespace win32

HANDLE CreateMutexW(void*, BOOL initialOwner, LPCWSTR name) {
  const QString text = win32::toQString(name);
  bool existed = false;
  std::shared_ptr<Mutex> mutex;
  // An empty or null name makes an unnamed mutex with no files, shared only through its handle.
  if (text.isEmpty())
    mutex = std::make_shared<Mutex>(-1, -1);
  else
    mutex = openNamed(text, true, &existed);
  if (!mutex) return nullptr;
  // Initial ownership goes only to the creator of a new name; opening an existing name ignores it.
  if (initialOwner && !existed) mutex->own();
  HANDLE handle = win32::registerHandle(mutex);
  // Set after registerHandle, so ERROR_ALREADY_EXISTS reaches the caller together with a valid
  // handle.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  const QString text = win32::toQString(name);
  // Unnamed mutexes cannot be opened by name.
  if (text.isEmpty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool existed = false;
  std::shared_ptr<Mutex> mutex = openNamed(text, false, &existed);
  if (!mutex) return nullptr;
  SetLastError(ERROR_SUCCESS);
  return win32::registerHandle(mutex);
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = win32::lookupHandleAs<Mutex>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A release by any thread other than the owner fails with ERROR_NOT_OWNER and leaves the mutex
  // held.
  if (!mutex->release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
