// Top-level windows across processes: each process with windows answers
// requests about them on a local socket "<pid>.sock" in the user's runtime
// folder; other processes find them there (FindWindowW) and reach them
// through proxy handles.
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/messages.h"
#include "win32/process.h"
#include "win32/window.h"
#include "window_p.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace win32 {
namespace detail {

namespace {

// Proxy handles carry this tag in the bits kTagMask selects and index + 1 into g_remotes in the
// remaining bits, so they can be told apart from local handles. For example, the first remote
// window registered is at index 0, so its handle is kRemoteTag | 1.
constexpr quint64 kRemoteTag = 0x7A00000000000000ull;
constexpr quint64 kTagMask = 0xFF00000000000000ull;
// A first instance that is busy is waited for as long as a sent message.
constexpr int kFindTimeoutMs = 5000;
// This limit applies to post, state and command requests; send uses the caller's own time-out
// instead.
constexpr int kRequestTimeoutMs = 5000;
// This is the largest payload length either side accepts in a frame's length prefix. A larger
// prefix ends the exchange instead of being buffered.
constexpr quint32 kMaxFrame = 64u * 1024u * 1024u;

// Describes what one proxy handle stands for: the owning process, the window's handle inside that
// process, and the socket that reaches it.
struct RemoteWindow {
  qint64 pid;
  quint64 handle;  // the window's handle in its own process
  QString socketPath;
};

QMutex g_remoteLock;
QVector<RemoteWindow> g_remotes;  // guarded by g_remoteLock; index + 1 is in the proxy handle

// The per-user folder holding every process's socket. It is empty when runtimeFolder finds no
// usable place, which disables both publishing and finding windows.
QString windowsFolder() { return runtimeFolder(QStringLiteral("windows")); }

QString socketPathFor(qint64 pid) {
  return windowsFolder() + QLatin1Char('/') + QString::number(pid) + QStringLiteral(".sock");
}

// Decodes a proxy handle back to its table entry. Untagged values, a zero index part and indexes
// past the table all give false, so local handles are refused. The entry is copied out under the
// lock, so the caller never holds a reference into the vector.
bool lookupRemote(HWND window, RemoteWindow* remote) {
  const auto value = static_cast<quint64>(reinterpret_cast<quintptr>(window));
  if ((value & kTagMask) != kRemoteTag) return false;
  const auto index = static_cast<int>(value & ~kTagMask) - 1;
  QMutexLocker locker(&g_remoteLock);
  if (index < 0 || index >= g_remotes.size()) return false;
  *remote = g_remotes.at(index);
  return true;
}

// Reuses the slot of an earlier proxy with the same pid and handle, so repeated finds of one
// window give equal HWNDs; otherwise a new entry is appended. Entries are never removed, so a
// handle stays decodable for the life of the process. The socket path from the first registration
// is kept.
HWND proxyFor(qint64 pid, quint64 handle, const QString& socketPath) {
  QMutexLocker locker(&g_remoteLock);
  int index = 0;
  for (; index < g_remotes.size(); ++index)
    if (g_remotes.at(index).pid == pid && g_remotes.at(index).handle == handle) break;
  if (index == g_remotes.size()) g_remotes.append({pid, handle, socketPath});
  return reinterpret_cast<HWND>(
      static_cast<quintptr>(kRemoteTag | static_cast<quint64>(index + 1)));
}

// Returns the milliseconds left of timeoutMs since clock started, floored at 0 so that poll
// returns at once when time is spent. -1 passes through as poll's "no limit". For example, a 5000
// ms timeout with 4200 ms elapsed gives 800.
int remainingMs(const QElapsedTimer& clock, int timeoutMs) {
  if (timeoutMs < 0) return -1;
  return qMax(0, timeoutMs - static_cast<int>(clock.elapsed()));
}

// Waits for the socket to become ready; false on time-out or error.
bool waitFor(int fd, short events, const QElapsedTimer& clock, int timeoutMs) {
  // After an interrupted poll, the remaining time is recomputed before retrying, so EINTR never
  // stretches the deadline.
  for (;;) {
    pollfd p{fd, events, 0};
    const int left = remainingMs(clock, timeoutMs);
    const int r = ::poll(&p, 1, left);
    // While waiting to read, a hang-up counts as ready, so the following recv sees end of stream
    // and reports the peer gone instead of waiting out the timeout.
    if (r > 0) return (p.revents & events) != 0 || (p.revents & POLLHUP && events == POLLIN);
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// NoPeer means nobody answered usefully: no socket, a refused or closed connection, or an
// oversized frame. TimedOut means the peer may be alive but busy. findRemoteWindows takes only
// NoPeer as a hint that a process has died.
enum class RequestStatus { Ok, NoPeer, TimedOut };

// One request/reply exchange with a peer, with plain sockets so that it
// works before (or without) a Qt application and never waits past the
// time-out (-1: no limit).
RequestStatus exchange(const QString& socketPath, const QByteArray& payload, int timeoutMs,
                       QByteArray* reply) {
  // A single clock covers connecting, sending and receiving, so the whole exchange shares one
  // deadline.
  QElapsedTimer clock;
  clock.start();
  const QByteArray path = QFile::encodeName(socketPath);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that leaves no room for the terminator in sun_path cannot be reached. The
  // zero-initialised address supplies the NUL.
  if (path.size() >= static_cast<int>(sizeof(address.sun_path))) return RequestStatus::NoPeer;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  // The socket is non-blocking so that no call blocks past the deadline; waitFor does all the
  // waiting.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return RequestStatus::NoPeer;
  // Closes the descriptor on every return path.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Errors other than an interruption or a pending or busy connect give NoPeer. Those two cases
  // wait for writability within the deadline before trying again.
  while (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EINPROGRESS) return RequestStatus::NoPeer;
    if (!waitFor(fd, POLLOUT, clock, timeoutMs)) return RequestStatus::TimedOut;
  }
  // The frame layout is shared with WindowServer::serve: a 4-byte length written by QDataStream
  // (big-endian), then the payload.
  QByteArray frame;
  QDataStream(&frame, QIODevice::WriteOnly) << static_cast<quint32>(payload.size());
  frame += payload;
  qint64 sent = 0;
  while (sent < frame.size()) {
    // With MSG_NOSIGNAL, a peer that closed mid-write produces an error return, which becomes
    // NoPeer, instead of SIGPIPE.
    const ssize_t n = ::send(fd, frame.constData() + sent, static_cast<size_t>(frame.size() - sent),
                             MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!waitFor(fd, POLLOUT, clock, timeoutMs)) return RequestStatus::TimedOut;
    } else {
      return RequestStatus::NoPeer;
    }
  }
  // Any bytes beyond the announced length are dropped when the payload is cut out at the end.
  QByteArray received;
  quint32 expected = 0;
  for (;;) {
    // Once 4 bytes exist, the prefix is read again on each pass. The loop ends when the prefix
    // plus that many bytes have arrived; for example, a prefix of 10 needs 14 bytes.
    if (received.size() >= 4) {
      QDataStream(received) >> expected;
      // The prefix is checked before waiting for more data, so a bad prefix cannot make the loop
      // buffer gigabytes.
      if (expected > kMaxFrame) return RequestStatus::NoPeer;
      if (static_cast<quint32>(received.size()) >= expected + 4) break;
    }
    if (!waitFor(fd, POLLIN, clock, timeoutMs)) return RequestStatus::TimedOut;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n > 0)
      received.append(buffer, static_cast<int>(n));
    else if (n == 0)
      return RequestStatus::NoPeer;  // peer closed early
    else if (errno != EAGAIN && errno != EINTR)
      return RequestStatus::NoPeer;
  }
  *reply = received.mid(4, static_cast<int>(expected));
  return RequestStatus::Ok;
}

// A request to the process owning a proxy handle; sets the last error on
// failure.
bool requestTo(HWND window, const QByteArray& payload, int timeoutMs, QByteArray* reply) {
  // Maps the exchange outcome to a last error. An unknown proxy or an absent peer gives
  // ERROR_INVALID_WINDOW_HANDLE, and a slow peer gives ERROR_TIMEOUT.
  RemoteWindow remote;
  if (!lookupRemote(window, &remote)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  switch (exchange(remote.socketPath, payload, timeoutMs, reply)) {
    case RequestStatus::Ok:
      return true;
    case RequestStatus::TimedOut:
      SetLastError(ERROR_TIMEOUT);
      return false;
    case RequestStatus::NoPeer:
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
  }
  return false;
}

// Returns the window's handle in its owning process, which is what requests name; non-proxies give
// 0.
quint64 remoteHandleOf(HWND window) {
  RemoteWindow remote;
  return lookupRemote(window, &remote) ? remote.handle : 0;
}

// Writes the arguments in order with a pinned stream version, so both processes agree on the
// layout. Readers must extract the same types in the same order.
template <class... Args>
QByteArray encode(const Args&... args) {
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_5_15);
  (out << ... << args);
  return data;
}

// Answers other processes' requests on the GUI thread.
class WindowServer : public QObject {
 public:
  // Publishes this process under socketPathFor(its pid). If the runtime folder is unusable or
  // listen fails, m_path stays empty: the server never answers and the destructor removes nothing.
  WindowServer() {
    if (windowsFolder().isEmpty()) {
      qWarning("win32: no private runtime folder; windows cannot be found by other processes");
      return;
    }
    const QString path = socketPathFor(GetCurrentProcessId());
    // Removes a socket file left behind by an earlier process with the same pid; otherwise listen
    // would fail because the address is in use.
    QLocalServer::removeServer(path);
    // Restricts connections to the current user.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(path)) {
      qWarning("win32: cannot publish windows at %s: %s", qPrintable(path),
               qPrintable(m_server.errorString()));
      return;
    }
    m_path = path;
    connect(&m_server, &QLocalServer::newConnection, this, &WindowServer::accept);
  }
  // Deletes the socket file so that finders do not meet a dead entry.
  ~WindowServer() override {
    m_server.close();
    if (!m_path.isEmpty()) QFile::remove(m_path);
  }

 private:
  // Each connection is owned by the server and deletes itself on disconnect. Requests are handled
  // as data arrives on the socket.
  void accept() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
      socket->setParent(this);
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
    }
  }

  // Waits for a whole frame: on partial data it returns and tries again on the next readyRead.
  // Each call handles at most one frame.
  void serve(QLocalSocket* socket) {
    if (socket->bytesAvailable() < 4) return;
    quint32 size = 0;
    QDataStream(socket->peek(4)) >> size;
    // An oversized prefix aborts the connection, which the client sees as end of stream and
    // reports as NoPeer.
    if (size > kMaxFrame) {
      socket->abort();
      return;
    }
    if (socket->bytesAvailable() < static_cast<qint64>(size) + 4) return;
    // Discards the length prefix that was only peeked above.
    socket->read(4);
    const QByteArray reply = handle(socket->read(size));
    QByteArray frame;
    QDataStream(&frame, QIODevice::WriteOnly) << static_cast<quint32>(reply.size());
    socket->write(frame + reply);
    socket->flush();
  }

  // A request is an op name followed by op-specific fields in encode order. "find" answers with
  // matching top-level handles. Every other op first names the target by its local handle, and
  // those replies begin with a found flag.
  QByteArray handle(const QByteArray& request) {
    QDataStream in(request);
    in.setVersion(QDataStream::Qt_5_15);
    QString op;
    in >> op;
    if (op == QLatin1String("find")) {
      QString className, title;
      in >> className >> title;
      QList<quint64> handles;
      for (QWidget* w : topLevelWindows()) {
        // A null class name or title matches anything; comparisons ignore case. An empty but
        // non-null string matches only an empty value.
        if (!className.isNull() && windowClassName(w).compare(className, Qt::CaseInsensitive) != 0)
          continue;
        if (!title.isNull() && w->windowTitle().compare(title, Qt::CaseInsensitive) != 0) continue;
        handles.append(static_cast<quint64>(reinterpret_cast<quintptr>(handleOf(w))));
      }
      return encode(handles);
    }
    quint64 raw = 0;
    in >> raw;
    const HWND window = reinterpret_cast<HWND>(static_cast<quintptr>(raw));
    QWidget* w = widgetForHandle(window);
    // State is answered even for an unknown handle (exists false), so the caller can tell a
    // vanished window from a failed request.
    if (op == QLatin1String("state")) return encodeState(w);
    // For an unknown window the reply is found=false with a zero result; remoteSend turns that
    // into ERROR_INVALID_WINDOW_HANDLE.
    if (!w) return encode(false, qint64(0));
    if (op == QLatin1String("send") || op == QLatin1String("post")) {
      quint32 message = 0;
      quint64 wParam = 0, dwData = 0;
      qint64 lParam = 0;
      bool isCopyData = false;
      QByteArray bytes;
      in >> message >> wParam >> lParam >> isCopyData >> dwData >> bytes;
      // WM_COPYDATA content arrives as bytes, and the struct is rebuilt here to point at this
      // process's copy.
      COPYDATASTRUCT copyData{static_cast<ULONG_PTR>(dwData), static_cast<DWORD>(bytes.size()),
                              bytes.isEmpty() ? nullptr : bytes.data()};
      if (isCopyData) lParam = reinterpret_cast<qint64>(&copyData);
      // A post answers only whether the message was queued; its result slot is 0.
      if (op == QLatin1String("post"))
        return encode(PostMessageW(window, message, static_cast<WPARAM>(wParam),
                                   static_cast<LPARAM>(lParam)) != FALSE,
                      qint64(0));
      // A send is delivered synchronously through deliverLocal, and its LRESULT is returned.
      const MSG m{window, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam),
                  0,      {0, 0}};
      return encode(true, static_cast<qint64>(deliverLocal(m)));
    }
    // Every remaining op is read as a command with one integer argument.
    QString command;
    qint32 argument = 0;
    in >> command >> argument;
    return encode(true, static_cast<qint64>(runCommand(window, command, argument)));
  }

  // Unknown command names give FALSE, which remoteCommand reports as failure.
  static BOOL runCommand(HWND window, const QString& command, int argument) {
    if (command == QLatin1String("show")) return ShowWindow(window, argument);
    if (command == QLatin1String("foreground")) return SetForegroundWindow(window);
    if (command == QLatin1String("raise")) return BringWindowToTop(window);
    if (command == QLatin1String("enable")) return EnableWindow(window, argument);
    if (command == QLatin1String("update")) return InvalidateRect(window, nullptr, TRUE);
    if (command == QLatin1String("repaint")) return UpdateWindow(window);
    return FALSE;
  }

  // remoteState reads this reply field by field, so both sides must change together. The frame
  // comes from GetWindowRect; the client size is the widget's width and height.
  static QByteArray encodeState(QWidget* w) {
    if (!w) return encode(false);
    RECT frame{0, 0, 0, 0};
    GetWindowRect(handleOf(w), &frame);
    return encode(true, w->isVisible(), w->isMinimized(), w->isMaximized(), w->isEnabled(),
                  qint32(frame.left), qint32(frame.top), qint32(frame.right), qint32(frame.bottom),
                  qint32(w->width()), qint32(w->height()), w->windowTitle(), windowClassName(w),
                  quint32(guiThreadId()), quint32(GetCurrentProcessId()));
  }

  QLocalServer m_server;
  QString m_path;
};

// Being a QPointer, it reads null once the application deletes the server as its child.
QPointer<WindowServer> g_server;  // GUI thread only

}  // namespace

namespace {

// The atomic exchange lets exactly one caller, even among concurrent ones, log the message.
void warnOnce(std::atomic_bool& warned, const char* message) {
  if (!warned.exchange(true)) qWarning("win32: %s", message);
}

// The session runtime folder when it is the user's own and closed to others.
QString sessionRuntimeFolder() {
  static std::atomic_bool warned{false};
  const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (base.isEmpty()) return QString();
  struct stat st {};
  if (::stat(QFile::encodeName(base).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
    return QString();
  // The folder must belong to this user with no group or other permission bits. Otherwise it is
  // skipped with a one-time warning, and runtimeFolder tries the next place.
  if (st.st_uid != getuid() || (st.st_mode & 077) != 0) {
    warnOnce(warned, "XDG_RUNTIME_DIR belongs to another user or is open to others; not used");
    return QString();
  }
  return base;
}

// Last resort: a folder of the user's own under the cache folder, one per
// machine (a home folder may be shared between machines).
QString cacheRuntimeFolder() {
  // Creates the cache folder if needed. The host-name suffix keeps machines that share a home
  // folder apart, and ownPrivateFolder applies the same ownership and mode checks.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cache.isEmpty() || !QDir().mkpath(cache)) return QString();
  const QString host = QSysInfo::machineHostName();
  return ownPrivateFolder(cache + QStringLiteral("/zelo-runtime") +
                          (host.isEmpty() ? QString() : QLatin1Char('-') + host));
}

}  // namespace

// Tries the session folder, then the per-user temp folder, then the cache folder. It returns
// "<place>/zelo-<sub>" from the first place whose sub-folder passes ownPrivateFolder, or empty
// when none does.
QString runtimeFolder(const QString& sub) {
  static std::atomic_bool warned{false};
  // A folder someone else made or opened up in a shared place could carry
  // planted guard files or sockets: each place and its sub-folder must be
  // ours and closed to others, else the next place is tried.
  using Place = QString (*)();
  for (Place place : {&sessionRuntimeFolder, &privateTempFolder, &cacheRuntimeFolder}) {
    const QString base = place();
    if (base.isEmpty()) continue;
    const QString folder = ownPrivateFolder(base + QStringLiteral("/zelo-") + sub);
    if (!folder.isEmpty()) return folder;
    warnOnce(warned, "a runtime sub-folder belongs to another user or is open to others; not used");
  }
  return QString();
}

bool isRemoteHandle(HWND window) {
  RemoteWindow remote;
  return lookupRemote(window, &remote);
}

// Sends no copy-data payload and uses the fixed time-out. The result is that of requestTo: true
// once the owner has replied.
bool remotePost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QByteArray reply;
  return requestTo(window,
                   encode(QStringLiteral("post"), remoteHandleOf(window), quint32(message),
                          quint64(wParam), qint64(lParam), false, quint64(0), QByteArray()),
                   kRequestTimeoutMs, &reply);
}

bool remoteSend(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout,
                LRESULT* result) {
  bool isCopyData = false;
  quint64 dwData = 0;
  QByteArray bytes;
  // A WM_COPYDATA pointer cannot cross processes. dwData and the pointed-to bytes travel by value,
  // lParam goes as 0, and the server rebuilds the struct.
  if (message == WM_COPYDATA && lParam) {
    const auto* copyData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    isCopyData = true;
    dwData = copyData->dwData;
    bytes =
        QByteArray(static_cast<const char*>(copyData->lpData), static_cast<int>(copyData->cbData));
  }
  // INFINITE becomes -1 (no limit); other values are clamped to INT32_MAX so the int stays
  // non-negative.
  const int timeoutMs =
      timeout == INFINITE ? -1 : static_cast<int>(qMin<DWORD>(timeout, INT32_MAX));
  QByteArray reply;
  if (!requestTo(
          window,
          encode(QStringLiteral("send"), remoteHandleOf(window), quint32(message), quint64(wParam),
                 qint64(isCopyData ? 0 : lParam), isCopyData, dwData, bytes),
          timeoutMs, &reply))
    return false;
  QDataStream in(reply);
  bool found = false;
  qint64 value = 0;
  in >> found >> value;
  // found false means the owner no longer has that window.
  if (!found) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  *result = static_cast<LRESULT>(value);
  return true;
}

// exists false is a successful answer about a vanished window. Otherwise true comes back only if
// the whole reply decoded. The client rectangle is rebuilt at the origin from the width and
// height.
bool remoteState(HWND window, RemoteWindowState* state) {
  QByteArray reply;
  if (!requestTo(window, encode(QStringLiteral("state"), remoteHandleOf(window)), kRequestTimeoutMs,
                 &reply))
    return false;
  QDataStream in(reply);
  in.setVersion(QDataStream::Qt_5_15);
  in >> state->exists;
  if (!state->exists) return true;
  qint32 l, t, r, b, w, h;
  in >> state->visible >> state->minimized >> state->maximized >> state->enabled >> l >> t >> r >>
      b >> w >> h >> state->title >> state->className >> state->threadId >> state->processId;
  state->frame = RECT{l, t, r, b};
  state->client = RECT{0, 0, w, h};
  return in.status() == QDataStream::Ok;
}

// Returns true only when the owner knew the window and the command returned nonzero.
bool remoteCommand(HWND window, const QString& command, int argument) {
  QByteArray reply;
  if (!requestTo(window,
                 encode(QStringLiteral("cmd"), remoteHandleOf(window), command, qint32(argument)),
                 kRequestTimeoutMs, &reply))
    return false;
  QDataStream in(reply);
  bool found = false;
  qint64 value = 0;
  in >> found >> value;
  return found && value != 0;
}

// Asks every other process with a socket in the folder, one at a time with up to kFindTimeoutMs
// each, and collects proxies for the handles each one returns. The pid comes from the file name;
// names not starting with a number are skipped.
QList<HWND> findRemoteWindows(const QString& className, const QString& title) {
  QList<HWND> found;
  if (windowsFolder().isEmpty()) return found;
  const QDir folder(windowsFolder());
  const qint64 self = GetCurrentProcessId();
  for (const QString& entry :
       folder.entryList({QStringLiteral("*.sock")}, QDir::System | QDir::Files)) {
    bool ok = false;
    const qint64 pid = entry.section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
    if (!ok || pid == self) continue;
    const QString path = folder.filePath(entry);
    QByteArray reply;
    const RequestStatus status =
        exchange(path, encode(QStringLiteral("find"), className, title), kFindTimeoutMs, &reply);
    // A socket whose peer gives NoPeer and whose pid no longer exists (signal 0 fails) is deleted.
    // A live but busy process keeps its file.
    if (status == RequestStatus::NoPeer && ::kill(static_cast<pid_t>(pid), 0) != 0) {
      QFile::remove(path);  // left behind by a process that died
      continue;
    }
    if (status != RequestStatus::Ok) continue;
    QList<quint64> handles;
    QDataStream in(reply);
    in.setVersion(QDataStream::Qt_5_15);
    in >> handles;
    for (quint64 handle : handles) found.append(proxyFor(pid, handle, path));
  }
  return found;
}

// Creates the server once, and only on the GUI thread. It is parented to the application whenever
// one exists, possibly on a later call, so it dies with the application.
void startWindowServer() {
  if (!g_server && isGuiThread()) g_server = new WindowServer;
  if (g_server && !g_server->parent()) g_server->setParent(QCoreApplication::instance());
}

}  // namespace detail
}  // namespace win32
