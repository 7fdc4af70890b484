#include "WholeFileWrite.h"

#include "win32/processend.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The temporary files being written now. Never destroyed: the end
// handler and threads still saving use it while statics are torn down.
struct Unfinished {
  std::mutex lock;
  std::set<std::string> paths;
  bool exiting = false;
};

void removeUnfinished();

Unfinished& unfinished() {
  static Unfinished* const files = [] {
    auto* made = new Unfinished;
    win32::atProcessEnd(removeUnfinished);
    return made;
  }();
  return *files;
}

// Registered as the library loads, before the program's main: end handlers
// run in reverse order of registration, so the program's own (the single-
// instance guard let go) run before this one, which may wait on a volume.
[[maybe_unused]] const bool kRemovedAtExit = (unfinished(), true);

// Runs at the process's end. The file system calls are made outside the lock, so a
// save stuck on its volume never holds the exit up here; a save that
// renames its file meanwhile keeps it, one that has not yet loses it.
void removeUnfinished() {
  Unfinished& files = unfinished();
  std::vector<std::string> paths;
  {
    std::lock_guard<std::mutex> locker(files.lock);
    files.exiting = true;
    paths.assign(files.paths.begin(), files.paths.end());
  }
  for (const std::string& path : paths) ::unlink(path.c_str());
}

// Lists path as unfinished; false once the process is exiting.
bool listUnfinished(const std::string& path) {
  Unfinished& files = unfinished();
  std::lock_guard<std::mutex> locker(files.lock);
  if (files.exiting) return false;
  files.paths.insert(path);
  return true;
}

bool isUnfinished(const std::string& path) {
  Unfinished& files = unfinished();
  std::lock_guard<std::mutex> locker(files.lock);
  return files.paths.count(path) > 0;
}

void forgetUnfinished(const std::string& path) {
  Unfinished& files = unfinished();
  std::lock_guard<std::mutex> locker(files.lock);
  files.paths.erase(path);
}

const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A temporary file is named "<name>.saving-XXXXXX" and carries an
// extended attribute of its own while it is written. A user may give any
// name, this one too: only a file carrying the attribute is ever swept, so
// a user's file (or a temporary file of an older build, which had none)
// stays. On a file system without extended attributes no temporary file is
// marked, and one a killed save left there stays too.
const char kTemporaryMark[] = ".saving-";
constexpr size_t kSuffixLetters = 6;
const char kTemporaryAttribute[] = "user.zelo.saving";

std::string randomSuffix() {
  std::string suffix(kSuffixLetters, ' ');
  for (char& letter : suffix)
    letter = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
  return suffix;
}

// Whether name is one of a save's temporary files.
bool isTemporaryName(const std::string& name) {
  const size_t markLength = sizeof kTemporaryMark - 1;
  if (name.size() <= markLength + kSuffixLetters) return false;
  const size_t mark = name.size() - kSuffixLetters - markLength;
  if (name.compare(mark, markLength, kTemporaryMark) != 0) return false;
  return name.find_first_not_of(kLetters, mark + markLength) == std::string::npos;
}

// Whether the entry name of folder is still the file open as fd.
bool namesFile(int folder, const char* name, int fd) {
  struct stat named, opened;
  return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino && opened.st_nlink > 0;
}

// Whether the file open as fd carries the mark of a save's temporary file.
bool isMarkedTemporary(int fd) {
  char value = 0;
  return ::fgetxattr(fd, kTemporaryAttribute, &value, 1) == 1 && value == '1';
}

// Removes the temporary file name of folder when no save writes it: a
// save holds a lock on its temporary file until it is renamed or removed,
// so one that can be locked was left by a save that was killed. Only a
// regular file is opened (opening a device may act on it), and only one
// that carries the mark is removed.
void removeIfStale(int folder, const char* name) {
  struct stat named;
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) return;
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && isMarkedTemporary(fd) && namesFile(folder, name, fd))
    ::unlinkat(folder, name, 0);
  ::close(fd);
}

// Removes the stale temporary files of earlier saves in the folder of
// target, whatever photo they were for. This process's own saves are
// passed over by name too: where locks are kept per process (some network
// file systems), its lock would not keep its own sweep out.
void sweepStaleTemporaries(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  DIR* folder = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (!folder) return;
  while (const dirent* entry = ::readdir(folder)) {
    if (isTemporaryName(entry->d_name) && !isUnfinished(prefix + entry->d_name))
      removeIfStale(::dirfd(folder), entry->d_name);
  }
  ::closedir(folder);
}

// Opens a new temporary file at candidate, marked and locked as written;
// -1 with errno EEXIST when the name is taken, or a sweep took the file
// before it was locked.
int openLockedTemporary(const std::string& candidate) {
  const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  // Marked before it is locked: a sweep that finds it unlocked meanwhile
  // removes it (it is then looked for again below). A file system without
  // extended attributes or locks leaves it unmarked or unlocked; no sweep
  // removes it there.
  ::fsetxattr(fd, kTemporaryAttribute, "1", 1, 0);
  const bool lockedBySweep = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (!lockedBySweep && namesFile(AT_FDCWD, candidate.c_str(), fd)) return fd;
  // A sweep that took it before its mark was written leaves it; it is the
  // save's own file while its name still names it.
  if (lockedBySweep && namesFile(AT_FDCWD, candidate.c_str(), fd)) ::unlink(candidate.c_str());
  ::close(fd);
  errno = EEXIST;
  return -1;
}

// Creates a new temporary file beside target, listed as unfinished before
// it exists; its descriptor, or -1.
int createTemporary(const std::string& target, std::string* temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = target + kTemporaryMark + randomSuffix();
    if (!listUnfinished(candidate)) return -1;
    const int fd = openLockedTemporary(candidate);
    if (fd >= 0) {
      *temporary = candidate;
      return fd;
    }
    const int error = errno;
    forgetUnfinished(candidate);
    if (error != EEXIST) return -1;
  }
  return -1;
}

// A file written over keeps its permissions; a new one gets the usual ones.
void keepPermissionsOf(const std::string& target, int fd) {
  struct stat existing;
  if (::stat(target.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= size_t(written);
  }
  return true;
}

// The most symbolic links followed from a name, as the kernel follows.
constexpr int kMaxLinks = 40;

// The file that a save through path writes: path itself, or the end of its
// chain of symbolic links (a missing file there is made). False for a
// chain that loops or goes on longer than kMaxLinks.
bool followLinks(const std::string& path, std::string* target) {
  std::string at = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status;
    if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      *target = at;
      return true;
    }
    std::vector<char> named(PATH_MAX + 1);
    const ssize_t length = ::readlink(at.c_str(), named.data(), named.size());
    if (length <= 0 || size_t(length) >= named.size()) return false;
    const std::string link(named.data(), size_t(length));
    const size_t slash = at.rfind('/');
    // A relative link names a file beside the link.
    at = link[0] == '/' || slash == std::string::npos ? link : at.substr(0, slash + 1) + link;
  }
  return false;
}

// Whether path names an existing file this process may not write: the
// rename would replace it all the same where its folder may be written.
bool existsUnwritable(const std::string& path) {
  // Asked for the effective user, as an open for writing would be.
  return ::faccessat(AT_FDCWD, path.c_str(), F_OK, AT_EACCESS) == 0 &&
         ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// Whether path names something that is no regular file (a FIFO, a device
// node, a folder): the rename would put a file in its place.
bool existsNotRegular(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// The mark of a temporary file is taken off before it becomes the photo;
// where that fails the photo keeps it, of no meaning under its own name.
bool unmark(int fd) {
  ::fremovexattr(fd, kTemporaryAttribute);
  return true;
}

// Writes bytes to the temporary file fd and renames it over target. The
// lock on the temporary file is held until the rename is done, on a copy
// of fd, so that fd's close still tells of a failed write. The copy is
// closed on exec as fd is: a program started meanwhile would hold the
// file open and locked for its whole life.
bool writeAndRename(int fd, const QByteArray& bytes, const std::string& temporary,
                    const std::string& target) {
  const int lockHolder = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  bool whole = lockHolder >= 0 && writeAll(fd, bytes.constData(), size_t(bytes.size())) &&
               unmark(fd) && ::fsync(fd) == 0;
  whole = ::close(fd) == 0 && whole;
  whole = whole && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!whole) ::unlink(temporary.c_str());
  if (lockHolder >= 0) ::close(lockHolder);
  return whole;
}

}  // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes) {
  // Links are kept, and the file at their end is written.
  std::string target;
  if (!followLinks(QFile::encodeName(path).toStdString(), &target)) {
    qWarning("kel: %s is not saved: its symbolic links do not end in a file", qPrintable(path));
    return false;
  }
  if (existsNotRegular(target)) {
    qWarning("kel: %s is not saved: it is not a regular file", qPrintable(path));
    return false;
  }
  if (existsUnwritable(target)) {
    qWarning("kel: %s is not saved: the existing file is not writable", qPrintable(path));
    return false;
  }
  sweepStaleTemporaries(target);
  std::string temporary;
  const int fd = createTemporary(target, &temporary);
  if (fd < 0) return false;
  keepPermissionsOf(target, fd);
  const bool whole = writeAndRename(fd, bytes, temporary, target);
  forgetUnfinished(temporary);
  return whole;
}
