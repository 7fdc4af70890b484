// Linked into every test of a ThreadSanitizer build. QtCore is not built
// with the sanitizer, so the sanitizer does not see a QMutex being taken or
// released, and every access that a QMutex guards looks like a race. The
// definitions below take the place of QtCore's QMutex and QWaitCondition
// entry points for our code (the executable's symbols come first), tell the
// sanitizer about the lock and call QtCore's own. Recursive mutexes are left
// alone.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMutex>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

namespace {

template <class Fn>
Fn qtCore(const char* symbol) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, symbol));
}

void annotateLock(void* mutex) {
  __tsan_mutex_pre_lock(mutex, 0);
  __tsan_mutex_post_lock(mutex, 0, 0);
}

void annotateUnlock(void* mutex) {
  __tsan_mutex_pre_unlock(mutex, 0);
  __tsan_mutex_post_unlock(mutex, 0);
}

// A wait releases the mutex and takes it again inside QtCore.
template <class Wait>
bool waitUnlocked(QMutex* mutex, Wait wait) {
  const bool plain = mutex && !mutex->isRecursive();
  if (plain) annotateUnlock(mutex);
  const bool woken = wait();
  if (plain) annotateLock(mutex);
  return woken;
}

}  // namespace

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT {
  static const auto next = qtCore<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
  if (isRecursive()) return next(this);
  __tsan_mutex_pre_lock(this, 0);
  next(this);
  __tsan_mutex_post_lock(this, 0, 0);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT {
  static const auto next = qtCore<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
  if (isRecursive()) return next(this, timeout);
  __tsan_mutex_pre_lock(this, __tsan_mutex_try_lock);
  const bool locked = next(this, timeout);
  __tsan_mutex_post_lock(this, __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed),
                         0);
  return locked;
}

void QMutex::unlock() noexcept {
  static const auto next = qtCore<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
  if (isRecursive()) return next(this);
  __tsan_mutex_pre_unlock(this, 0);
  next(this);
  __tsan_mutex_post_unlock(this, 0);
}

bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline) {
  static const auto next = qtCore<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>(
      "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
  return waitUnlocked(mutex, [&] { return next(this, mutex, deadline); });
}

bool QWaitCondition::wait(QMutex* mutex, unsigned long time) {
  static const auto next = qtCore<bool (*)(QWaitCondition*, QMutex*, unsigned long)>(
      "_ZN14QWaitCondition4waitEP6QMutexm");
  return waitUnlocked(mutex, [&] { return next(this, mutex, time); });
}

// An event posted by our code is made on the posting thread and handed over
// through QtCore's event queue: the post releases the event, its delivery
// (QtCore calls the event hook before any handler) acquires it, so what the
// poster wrote before posting is seen as written before the handler reads.
void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority) {
  static const auto next = qtCore<void (*)(QObject*, QEvent*, int)>(
      "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
  __tsan_release(event);
  next(receiver, event, priority);
}

namespace {

bool acquireDeliveredEvent(void** data) {
  __tsan_acquire(data[1]);  // { receiver, event, result }
  return false;             // not handled here: delivery goes on
}

[[maybe_unused]] const bool eventHookRegistered =
    QInternal::registerCallback(QInternal::EventNotifyCallback, acquireDeliveredEvent);

}  // namespace

// A thread's end and the wait() that returns once it has ended meet inside
// QtCore too: the thread releases itself as it emits finished (on its own
// thread, before QtCore wakes the waiters), and a wait that saw it end
// acquires it, so what the thread wrote is seen as written before whatever
// the waiter does next.
void QThread::start(Priority priority) {
  static const auto next = qtCore<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
  if (!property("tsanReleasesAtFinish").toBool()) {
    setProperty("tsanReleasesAtFinish", true);
    connect(
        this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
  }
  next(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline) {
  static const auto next =
      qtCore<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
  const bool ended = next(this, deadline);
  if (ended) __tsan_acquire(this);
  return ended;
}

bool QThread::wait(unsigned long time) {
  static const auto next = qtCore<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
  const bool ended = next(this, time);
  if (ended) __tsan_acquire(this);
  return ended;
}

// Interceptors called from QtCore's own code would report what QtCore's
// unseen locks guard; only our code's accesses count.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
