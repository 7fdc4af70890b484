// The message bus: posted and sent messages reach windows on the GUI thread.
#include "win32/messages.h"

#include "win32/errors.h"
#include "win32/process.h"
#include "window_p.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QQueue>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>
#include <QWidget>

#include <atomic>
#include <memory>

#include <unistd.h>

namespace win32 {

namespace {

// Written by bus() each time it runs on the GUI thread; zero until then.
std::atomic<DWORD> g_guiThreadId{0};

// A message sent from another thread, waiting for the GUI thread.
struct PendingSend {
  MSG message;
  COPYDATASTRUCT copyData{0, 0, nullptr};
  QByteArray copyBytes;  // WM_COPYDATA payload owned here, so a caller that
                         // gave up may leave without leaving a dangling pointer
  std::atomic<bool> abandoned{false};
  LRESULT result = 0;
  // The GUI thread releases this after delivering the message, or after skipping it.
  QSemaphore done;
};

class BusEvent : public QEvent {
 public:
  enum Kind { Post, Send, Quit };
  BusEvent(Kind kind, const MSG& message, std::shared_ptr<PendingSend> pending = nullptr)
    : QEvent(type()), kind(kind), message(message), pending(std::move(pending)) {}
  static QEvent::Type type() {
    // Registered on the first call and shared by every BusEvent.
    static const QEvent::Type t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
  }
  Kind kind;
  MSG message;
  std::shared_ptr<PendingSend> pending;
};

// Lives on the GUI thread; every posted or cross-thread message passes it.
class MessageBus : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != BusEvent::type()) return QObject::event(e);
    auto* busEvent = static_cast<BusEvent*>(e);
    switch (busEvent->kind) {
      case BusEvent::Quit:
        // The exit code travels in wParam, where PostThreadMessageW's WM_QUIT put it.
        QCoreApplication::exit(static_cast<int>(busEvent->message.wParam));
        break;
      case BusEvent::Post:
        detail::deliverLocal(busEvent->message);
        break;
      case BusEvent::Send: {
        PendingSend& pending = *busEvent->pending;
        // A sender that timed out has set abandoned, so nothing is delivered; done is still
        // released, and the shared_ptr keeps the record alive on this thread.
        if (!pending.abandoned) pending.result = detail::deliverLocal(pending.message);
        pending.done.release();
        break;
      }
    }
    return true;
  }
};

QMutex g_busLock;
MessageBus* g_bus = nullptr;  // guarded by g_busLock; deleted with the application

// The bus, created on first use in the application's thread; null without
// a Qt application.
MessageBus* bus() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  QMutexLocker locker(&g_busLock);
  if (!g_bus) {
    g_bus = new MessageBus;
    // Moved to the application's thread so its events are handled there, even when bus() first
    // runs on another thread.
    g_bus->moveToThread(app->thread());
    // Parented to the application so that it dies with it; a new
    // application gets a new bus.
    QObject::connect(app, &QObject::destroyed, [] {
      QMutexLocker inner(&g_busLock);
      g_bus = nullptr;
    });
    g_bus->setParent(app);
  }
  // Every call on the GUI thread refreshes the id that guiThreadId() reports.
  if (detail::isGuiThread()) g_guiThreadId = GetCurrentThreadId();
  return g_bus;
}

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The time field is milliseconds since the epoch cut to 32 bits; the point is zero.
  MSG m{window, message, wParam, lParam, static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch()),
        {0, 0}};
  return m;
}

// Sends from a thread other than the GUI thread; false on time-out.
bool sendAcrossThreads(const MSG& message, DWORD timeout, LRESULT* result) {
  MessageBus* target = bus();
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  auto pending = std::make_shared<PendingSend>();
  pending->message = message;
  // The caller's COPYDATASTRUCT and payload may be gone after it times out, so both are copied
  // into the pending record and lParam is pointed at the copy.
  if (message.message == WM_COPYDATA && message.lParam) {
    const auto* source = reinterpret_cast<const COPYDATASTRUCT*>(message.lParam);
    pending->copyBytes =
        QByteArray(static_cast<const char*>(source->lpData), static_cast<int>(source->cbData));
    pending->copyData = {source->dwData, source->cbData, pending->copyBytes.data()};
    pending->message.lParam = reinterpret_cast<LPARAM>(&pending->copyData);
  }
  QCoreApplication::postEvent(target, new BusEvent(BusEvent::Send, pending->message, pending));
  // INFINITE waits with no limit; any other timeout is clamped to INT32_MAX milliseconds because
  // tryAcquire takes an int.
  const bool answered =
      timeout == INFINITE
          ? (pending->done.acquire(), true)
          : pending->done.tryAcquire(1, static_cast<int>(qMin<DWORD>(timeout, INT32_MAX)));
  if (!answered) {
    // Marks the send so that the GUI thread skips delivery if it has not reached it yet.
    pending->abandoned = true;
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  *result = pending->result;
  return true;
}

// Message queues of threads other than the GUI thread.
struct ThreadQueue {
  QMutex lock;
  QWaitCondition arrived;
  QQueue<MSG> messages;  // guarded by lock
};

QMutex g_queueLock;
QHash<DWORD, std::shared_ptr<ThreadQueue>> g_queues;  // guarded by g_queueLock

// Removes the thread's queue when the thread ends.
struct QueueOwner {
  // Zero until ownQueue() runs on this thread, so a thread that never took a queue leaves the
  // table alone.
  DWORD threadId = 0;
  ~QueueOwner() {
    if (!threadId) return;
    QMutexLocker locker(&g_queueLock);
    g_queues.remove(threadId);
  }
};

// One per thread: its destructor runs at thread exit and drops the queue from the table, while a
// poster still holding the shared_ptr keeps the queue object alive.
thread_local QueueOwner t_queueOwner;

std::shared_ptr<ThreadQueue> ownQueue() {
  const DWORD id = GetCurrentThreadId();
  QMutexLocker locker(&g_queueLock);
  // The queue is created on the thread's first GetMessageW or PeekMessageW call; until then
  // PostThreadMessageW finds no queue for it.
  auto& queue = g_queues[id];
  if (!queue) queue = std::make_shared<ThreadQueue>();
  t_queueOwner.threadId = id;
  return queue;
}

bool matches(const MSG& m, HWND window, UINT filterMin, UINT filterMax) {
  // A null window accepts any window; zero for both bounds accepts every message number.
  if (window && m.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

// Takes the first matching message; false when none.
bool takeMessage(ThreadQueue& queue, MSG* out, HWND window, UINT filterMin, UINT filterMax,
                 bool remove) {
  // Scans in arrival order, so the oldest matching message is taken; messages that do not match
  // stay where they are.
  for (int i = 0; i < queue.messages.size(); ++i) {
    if (!matches(queue.messages.at(i), window, filterMin, filterMax)) continue;
    *out = queue.messages.at(i);
    if (remove) queue.messages.removeAt(i);
    return true;
  }
  return false;
}

}  // namespace

MessageEvent::MessageEvent(const MSG& message) : QEvent(eventType()), m_message(message) {}

QEvent::Type MessageEvent::eventType() {
  static const QEvent::Type t = static_cast<QEvent::Type>(QEvent::registerEventType());
  return t;
}

void ensureMessageBus() {
  // The window server is started only from the GUI thread; on other threads this only makes sure
  // the bus exists.
  if (bus() && detail::isGuiThread()) detail::startWindowServer();
}

namespace detail {

bool isGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

DWORD guiThreadId() {
  const DWORD id = g_guiThreadId;
  // Falls back to the process id until bus() has run on the GUI thread.
  return id ? id : static_cast<DWORD>(::getpid());
}

}  // namespace detail

}  // namespace win32

using win32::detail::isGuiThread;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Remote windows go to remotePost; local ones are queued on the bus and delivered later on the
  // GUI thread, so TRUE only means the message was posted.
  if (win32::detail::isRemoteHandle(window))
    return win32::detail::remotePost(window, message, wParam, lParam) ? TRUE : FALSE;
  win32::MessageBus* target = win32::bus();
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  QCoreApplication::postEvent(
      target, new win32::BusEvent(win32::BusEvent::Post,
                                  win32::makeMessage(window, message, wParam, lParam)));
  return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  // The flags are ignored and the wait has no limit.
  SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return static_cast<LRESULT>(result);
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT,
                            UINT timeout, PDWORD_PTR result) {
  // Zeroed first so that every failure path leaves the output at 0.
  if (result) *result = 0;
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT value = 0;
  const MSG m = win32::makeMessage(window, message, wParam, lParam);
  // Three routes: remote handles go to remoteSend, the GUI thread delivers directly, and any other
  // thread hands the message to the bus and waits.
  if (win32::detail::isRemoteHandle(window)) {
    if (!win32::detail::remoteSend(window, message, wParam, lParam, timeout, &value)) return 0;
  } else if (isGuiThread()) {
    value = win32::detail::deliverLocal(m);
  } else if (!win32::sendAcrossThreads(m, timeout, &value)) {
    return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(value);
  return 1;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  const MSG m = win32::makeMessage(nullptr, message, wParam, lParam);
  {
    // A thread with its own queue gets the message there; this includes the GUI thread once it has
    // called GetMessageW or PeekMessageW.
    QMutexLocker locker(&win32::g_queueLock);
    auto queue = win32::g_queues.value(threadId);
    if (queue) {
      QMutexLocker queueLocker(&queue->lock);
      queue->messages.enqueue(m);
      queue->arrived.wakeAll();
      return TRUE;
    }
  }
  win32::MessageBus* target = win32::bus();
  // Without such a queue, only the GUI thread id is accepted. WM_QUIT becomes a Quit event that
  // ends the Qt event loop, and any other message is accepted but not delivered.
  if (target && threadId == win32::detail::guiThreadId()) {
    if (message == WM_QUIT)
      QCoreApplication::postEvent(target, new win32::BusEvent(win32::BusEvent::Quit, m));
    return TRUE;
  }
  SetLastError(ERROR_INVALID_THREAD_ID);
  return FALSE;
}

void PostQuitMessage(int exitCode) {
  PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
  if (!message) return FALSE;
  auto queue = win32::ownQueue();
  QMutexLocker locker(&queue->lock);
  // Blocks until a matching message arrives; the wait releases the queue lock so that posters can
  // enqueue.
  while (!win32::takeMessage(*queue, message, window, filterMin, filterMax, true))
    queue->arrived.wait(&queue->lock);
  // WM_QUIT is removed like any other message and is reported by returning FALSE.
  return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
  if (!message) return FALSE;
  auto queue = win32::ownQueue();
  QMutexLocker locker(&queue->lock);
  return win32::takeMessage(*queue, message, window, filterMin, filterMax,
                            (removeMessage & PM_REMOVE) != 0)
             ? TRUE
             : FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
  if (!message || !message->hwnd) return 0;
  // Thread messages with no window are not dispatched. Others go through SendMessageW, so off the
  // GUI thread this blocks until the GUI thread handles them.
  return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL TranslateMessage(const MSG*) { return FALSE; }
