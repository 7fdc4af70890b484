// A manual-reset event: stays signalled until reset, wakes every waiter.
#pragma once

#include <QMutex>
#include <QWaitCondition>

class ManualResetEvent {
 public:
  void set() {
    QMutexLocker lock(&m_mutex);
    m_signalled = true;
    m_changed.wakeAll();
  }
  void reset() {
    QMutexLocker lock(&m_mutex);
    m_signalled = false;
  }
  // Blocks until signalled; true.
  bool wait() {
    QMutexLocker lock(&m_mutex);
    while (!m_signalled) m_changed.wait(&m_mutex);
    return true;
  }

 private:
  QMutex m_mutex;
  QWaitCondition m_changed;
  bool m_signalled = false;  // guarded by m_mutex
};
