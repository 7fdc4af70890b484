// A folder served by the test itself through FUSE, as a stuck network or
// FUSE folder behaves: its files list, stat and carry the program's hidden
// mark, but a read of their content blocks in the kernel until the hold
// runs out. Files can be made, renamed and removed there, but a write to
// one is held in the same way. A read or write whose caller is interrupted
// (a signal, the end of its process) ends at once, as in a well-behaved
// FUSE driver, or, as a hard network mount does, is held all the same: the
// caller's process, ended, then lingers until it ends. Needs the right
// to mount (root) and /dev/fuse; ok() tells whether it is there, whyNot()
// what was missing. With Locks::Refused it refuses every flock (ENOLCK),
// as some network file systems do.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <ctime>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

class StuckVolume {
 public:
  enum class Interrupts { End, Ignored };
  enum class Locks { Kept, Refused };

  // Serves the files names in folder; a read or write of a file is held for
  // hold at most, then answered with an I/O error.
  StuckVolume(const QString& folder, const QStringList& names, std::chrono::milliseconds hold,
              Interrupts interrupts = Interrupts::End, Locks locks = Locks::Kept)
    : m_folder(folder), m_hold(hold), m_interrupts(interrupts), m_locks(locks) {
    for (const QString& name : names) m_files[m_nextNode++] = {name, true};
    QDir().mkpath(folder);
    m_fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (m_fuse < 0) {
      m_whyNot = QStringLiteral("no /dev/fuse here");
      return;
    }
    const QByteArray options = "fd=" + QByteArray::number(m_fuse) +
                               ",rootmode=40000,user_id=" + QByteArray::number(getuid()) +
                               ",group_id=" + QByteArray::number(getgid());
    if (mount("stuck", QFile::encodeName(folder).constData(), "fuse", MS_NOSUID | MS_NODEV,
              options.constData()) != 0) {
      m_whyNot = QStringLiteral("no right to mount a FUSE folder (root is needed): %1")
                     .arg(QString::fromLocal8Bit(strerror(errno)));
      close(m_fuse);
      m_fuse = -1;
      return;
    }
    m_mounted = true;
    if (pipe2(m_wake, O_CLOEXEC) != 0) m_wake[0] = m_wake[1] = -1;
    m_server = std::thread([this] { serve(); });
  }

  // Answers what is still held, so that no reader stays stuck, and unmounts.
  ~StuckVolume() {
    if (!m_mounted) return;
    m_stopping = true;
    if (write(m_wake[1], "x", 1) < 0) {
    }
    m_server.join();
    answerHeld(-EIO);
    umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    close(m_fuse);  // the last reference: anything still pending ends
    close(m_wake[0]);
    close(m_wake[1]);
  }

  bool ok() const { return m_mounted; }
  QString whyNot() const { return m_whyNot; }
  // Reads or writes waiting for an answer now.
  int heldReads() const { return heldCount(false); }
  int heldWrites() const { return heldCount(true); }
  // Reads or writes whose hold ran out: their callers waited all that time.
  int waitedOut() const { return m_waitedOut; }
  // Reads or writes ended because their caller was interrupted.
  int interrupted() const { return m_interrupted; }
  // Answers every read or write held now with an I/O error.
  void endHeld() { answerHeld(-EIO); }
  // The names in the folder now.
  QStringList files() const {
    std::lock_guard<std::mutex> locker(m_lock);
    QStringList names;
    for (const auto& file : m_files) names << file.second.name;
    return names;
  }

 private:
  StuckVolume(const StuckVolume&) = delete;
  StuckVolume& operator=(const StuckVolume&) = delete;

  static constexpr uint64_t kRootNode = FUSE_ROOT_ID;
  static constexpr uint64_t kFileSize = 1 << 20;

  struct File {
    QString name;
    bool given;  // named at the start: 1 MB and hidden; the others are empty
  };
  struct Held {
    uint64_t unique;
    std::chrono::steady_clock::time_point until;
    bool write;
  };

  int heldCount(bool writes) const {
    std::lock_guard<std::mutex> locker(m_lock);
    return int(std::count_if(m_held.begin(), m_held.end(),
                             [writes](const Held& held) { return held.write == writes; }));
  }

  void serve() {
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
    while (!m_stopping) {
      pollfd fds[2] = {{m_fuse, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
      if (poll(fds, 2, 200) < 0 && errno != EINTR) return;
      answerHeldPast(std::chrono::steady_clock::now());
      if (m_stopping || !(fds[0].revents & POLLIN)) continue;
      const ssize_t size = read(m_fuse, buffer.data(), buffer.size());
      if (size < 0 && errno == ENODEV) return;  // unmounted
      if (size >= ssize_t(sizeof(fuse_in_header))) handle(buffer.data());
    }
  }

  void reply(uint64_t unique, int error, const void* data = nullptr, size_t size = 0) {
    fuse_out_header header{};
    header.len = uint32_t(sizeof header + (error ? 0 : size));
    header.error = error;
    header.unique = unique;
    iovec parts[2] = {{&header, sizeof header}, {const_cast<void*>(data), error ? 0 : size}};
    if (writev(m_fuse, parts, 2) < 0) {
      // The reader is gone (interrupted and aborted): nothing to answer.
    }
  }
  template <typename T>
  void reply(uint64_t unique, const T& value) {
    reply(unique, 0, &value, sizeof value);
  }

  fuse_attr attributesOf(uint64_t node) const {
    fuse_attr attr{};
    attr.ino = node;
    attr.uid = getuid();
    attr.gid = getgid();
    attr.blksize = 4096;
    attr.atime = attr.mtime = attr.ctime = uint64_t(time(nullptr));
    if (node == kRootNode) {
      attr.mode = S_IFDIR | 0755;
      attr.nlink = 2;
    } else {
      attr.mode = S_IFREG | 0644;
      attr.nlink = 1;
      attr.size = isGiven(node) ? kFileSize : 0;
      attr.blocks = attr.size / 512;
    }
    return attr;
  }

  bool isGiven(uint64_t node) const {
    std::lock_guard<std::mutex> locker(m_lock);
    const auto file = m_files.find(node);
    return file != m_files.end() && file->second.given;
  }

  // The node of a file in the folder, or 0.
  uint64_t nodeOf(const char* name) const {
    std::lock_guard<std::mutex> locker(m_lock);
    const QString wanted = QFile::decodeName(name);
    for (const auto& file : m_files)
      if (file.second.name == wanted) return file.first;
    return 0;
  }

  fuse_entry_out entryOf(uint64_t node) const {
    fuse_entry_out out{};
    out.nodeid = node;
    out.generation = 1;
    out.attr = attributesOf(node);
    return out;
  }

  void hold(uint64_t unique, bool write) {
    std::lock_guard<std::mutex> locker(m_lock);
    m_held.push_back({unique, std::chrono::steady_clock::now() + m_hold, write});
  }

  void handle(const char* request) {
    const auto* in = reinterpret_cast<const fuse_in_header*>(request);
    const char* body = request + sizeof *in;
    switch (in->opcode) {
      case FUSE_INIT: {
        const auto* init = reinterpret_cast<const fuse_init_in*>(body);
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = std::min<uint32_t>(init->minor, FUSE_KERNEL_MINOR_VERSION);
        out.max_readahead = init->max_readahead;
        out.max_write = 1 << 16;
        out.time_gran = 1;
        // Asked of this server, not kept by the kernel: refused below.
        if (m_locks == Locks::Refused) out.flags = FUSE_FLOCK_LOCKS;
        return reply(in->unique, out);
      }
      case FUSE_LOOKUP: {
        const uint64_t node = in->nodeid == kRootNode ? nodeOf(body) : 0;
        if (!node) return reply(in->unique, -ENOENT);
        return reply(in->unique, entryOf(node));
      }
      case FUSE_CREATE:
        return replyCreate(in->unique, body + sizeof(fuse_create_in));
      case FUSE_UNLINK:
        return reply(in->unique, removeFile(body) ? 0 : -ENOENT);
      case FUSE_RENAME: {
        const char* from = body + sizeof(fuse_rename_in);
        return reply(in->unique, renameFile(from, from + strlen(from) + 1) ? 0 : -ENOENT);
      }
      case FUSE_GETATTR:
      case FUSE_SETATTR: {
        fuse_attr_out out{};
        out.attr = attributesOf(in->nodeid);
        return reply(in->unique, out);
      }
      case FUSE_OPEN:
      case FUSE_OPENDIR: {
        fuse_open_out out{};
        out.fh = in->nodeid;
        // Straight to this server, never from the page cache: every read
        // asks here.
        if (in->opcode == FUSE_OPEN) out.open_flags = FOPEN_DIRECT_IO;
        return reply(in->unique, out);
      }
      case FUSE_READDIR:
        return replyDirectory(in->unique, *reinterpret_cast<const fuse_read_in*>(body));
      case FUSE_READ:
      case FUSE_WRITE:
        return hold(in->unique, in->opcode == FUSE_WRITE);
      case FUSE_INTERRUPT: {
        const uint64_t read = reinterpret_cast<const fuse_interrupt_in*>(body)->unique;
        if (m_interrupts == Interrupts::End && takeHeld(read)) {
          ++m_interrupted;
          reply(read, -EINTR);
        }
        return;  // an interrupt itself is never answered
      }
      case FUSE_GETLK:
      case FUSE_SETLK:
      case FUSE_SETLKW:
        return reply(in->unique, -ENOLCK);
      case FUSE_GETXATTR:
        return replyHiddenMark(in->nodeid, in->unique,
                               *reinterpret_cast<const fuse_getxattr_in*>(body),
                               body + sizeof(fuse_getxattr_in));
      case FUSE_STATFS: {
        fuse_statfs_out out{};
        out.st.bsize = out.st.frsize = 4096;
        out.st.blocks = out.st.bfree = out.st.bavail = 1 << 24;  // 64 GiB, all free
        out.st.files = out.st.ffree = 1 << 20;
        out.st.namelen = 255;
        return reply(in->unique, out);
      }
      case FUSE_FORGET:
      case FUSE_BATCH_FORGET:
        return;  // never answered
      case FUSE_RELEASE:
      case FUSE_RELEASEDIR:
      case FUSE_FLUSH:
      case FUSE_FSYNC:
      case FUSE_ACCESS:
      case FUSE_SETXATTR:
      case FUSE_REMOVEXATTR:
        return reply(in->unique, 0);
      default:
        return reply(in->unique, -ENOSYS);
    }
  }

  void replyCreate(uint64_t unique, const char* name) {
    uint64_t node = 0;
    {
      std::lock_guard<std::mutex> locker(m_lock);
      node = m_nextNode++;
      m_files[node] = {QFile::decodeName(name), false};
    }
    struct {
      fuse_entry_out entry;
      fuse_open_out open;
    } out{};
    out.entry = entryOf(node);
    out.open.fh = node;
    out.open.open_flags = FOPEN_DIRECT_IO;
    reply(unique, out);
  }

  bool removeFile(const char* name) {
    const uint64_t node = nodeOf(name);
    std::lock_guard<std::mutex> locker(m_lock);
    return m_files.erase(node) > 0;
  }

  // Over a file of the new name, as rename(2) does.
  bool renameFile(const char* from, const char* to) {
    const uint64_t node = nodeOf(from);
    const uint64_t replaced = nodeOf(to);
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_files.count(node)) return false;
    if (replaced != node) m_files.erase(replaced);
    m_files[node].name = QFile::decodeName(to);
    return true;
  }

  void replyDirectory(uint64_t unique, const fuse_read_in& request) {
    std::vector<std::pair<uint64_t, QString>> entries = {{kRootNode, QStringLiteral(".")},
                                                         {kRootNode, QStringLiteral("..")}};
    {
      std::lock_guard<std::mutex> locker(m_lock);
      for (const auto& file : m_files) entries.emplace_back(file.first, file.second.name);
    }
    std::vector<char> out;
    for (int index = int(request.offset); index < int(entries.size()); ++index) {
      const QByteArray name = QFile::encodeName(entries[size_t(index)].second);
      const size_t size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + size_t(name.size()));
      if (out.size() + size > request.size) break;
      std::vector<char> entry(size, 0);
      auto* dirent = reinterpret_cast<fuse_dirent*>(entry.data());
      dirent->ino = entries[size_t(index)].first;
      dirent->off = uint64_t(index) + 1;
      dirent->namelen = uint32_t(name.size());
      dirent->type = index < 2 ? DT_DIR : DT_REG;
      memcpy(entry.data() + FUSE_NAME_OFFSET, name.constData(), size_t(name.size()));
      out.insert(out.end(), entry.begin(), entry.end());
    }
    reply(unique, 0, out.data(), out.size());
  }

  void replyHiddenMark(uint64_t node, uint64_t unique, const fuse_getxattr_in& request,
                       const char* name) {
    if (!isGiven(node) || strcmp(name, "user.zelo.hidden") != 0) return reply(unique, -ENODATA);
    if (request.size == 0) {
      fuse_getxattr_out out{};
      out.size = 1;
      return reply(unique, out);
    }
    reply(unique, 0, "1", 1);
  }

  bool takeHeld(uint64_t unique) {
    std::lock_guard<std::mutex> locker(m_lock);
    const auto found = std::find_if(m_held.begin(), m_held.end(),
                                    [unique](const Held& held) { return held.unique == unique; });
    if (found == m_held.end()) return false;
    m_held.erase(found);
    return true;
  }

  void answerHeldPast(std::chrono::steady_clock::time_point now) {
    std::vector<uint64_t> due;
    {
      std::lock_guard<std::mutex> locker(m_lock);
      for (auto read = m_held.begin(); read != m_held.end();) {
        if (read->until > now) {
          ++read;
          continue;
        }
        due.push_back(read->unique);
        read = m_held.erase(read);
      }
    }
    for (uint64_t unique : due) {
      ++m_waitedOut;
      reply(unique, -EIO);
    }
  }

  void answerHeld(int error) {
    std::vector<Held> held;
    {
      std::lock_guard<std::mutex> locker(m_lock);
      held.swap(m_held);
    }
    for (const Held& request : held) reply(request.unique, error);
  }

  QString m_folder;
  std::chrono::milliseconds m_hold;
  Interrupts m_interrupts;
  Locks m_locks;
  QString m_whyNot;
  bool m_mounted = false;
  int m_fuse = -1;
  int m_wake[2] = {-1, -1};
  std::thread m_server;
  std::atomic<bool> m_stopping{false};
  mutable std::mutex m_lock;
  std::vector<Held> m_held;             // guarded by m_lock
  std::map<uint64_t, File> m_files;     // guarded by m_lock
  uint64_t m_nextNode = kRootNode + 1;  // guarded by m_lock
  std::atomic<int> m_waitedOut{0};
  std::atomic<int> m_interrupted{0};
};
