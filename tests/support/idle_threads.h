// A thread at idle priority gets next to no processor time while other
// work keeps every core busy: on a loaded machine a background scan or add
// of a few hundred files can wait for many minutes. A test that needs such
// a thread's work done, and does not check its priority, keeps the threads
// of its process at the normal policy while it runs.
#pragma once

#include <QDir>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sched.h>

namespace testsupport {

// Gives every thread of this process that runs at idle priority the
// normal policy. Without the right to raise a policy (root, or a nice
// limit that allows it) nothing changes.
inline void unidleThreads() {
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const pid_t thread = task.toInt();
    if (sched_getscheduler(thread) != SCHED_IDLE) continue;
    sched_param normal{};
    sched_setscheduler(thread, SCHED_OTHER, &normal);
  }
}

// While it lives, a thread started at idle priority is moved to the normal
// policy within a few milliseconds of its start.
class NoIdleThreads {
 public:
  NoIdleThreads() : m_watch([this] { watch(); }) {}
  ~NoIdleThreads() {
    {
      std::lock_guard<std::mutex> locker(m_lock);
      m_stopping = true;
    }
    m_stop.notify_one();
    m_watch.join();
  }

 private:
  NoIdleThreads(const NoIdleThreads&) = delete;
  NoIdleThreads& operator=(const NoIdleThreads&) = delete;

  void watch() {
    std::unique_lock<std::mutex> locker(m_lock);
    while (!m_stop.wait_for(locker, std::chrono::milliseconds(20), [this] { return m_stopping; }))
      unidleThreads();
  }

  std::mutex m_lock;
  std::condition_variable m_stop;
  bool m_stopping = false;
  std::thread m_watch;  // last: started once the rest is made
};

}  // namespace testsupport
