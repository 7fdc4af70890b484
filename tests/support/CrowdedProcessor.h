// One processor kept busy by threads of this process for the life of the
// object, while the other processors stay free for everyone else: a thread
// or process put on it waits for its turn most of the time, as on a loaded
// machine.
#pragma once

#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

class CrowdedProcessor {
 public:
  // pinCaller puts the calling thread on the crowded processor as well.
  explicit CrowdedProcessor(int crowd, bool pinCaller = true) {
    CPU_ZERO(&m_saved);
    sched_getaffinity(0, sizeof m_saved, &m_saved);
    CPU_ZERO(&m_one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &m_saved)) {
        CPU_SET(cpu, &m_one);
        break;
      }
    }
    m_pinned = !pinCaller || sched_setaffinity(0, sizeof m_one, &m_one) == 0;
    m_restore = pinCaller;
    for (int i = 0; i < crowd; ++i) {
      m_threads.emplace_back([this] {
        sched_setaffinity(0, sizeof m_one, &m_one);
        ++m_running;
        while (!m_stop.load(std::memory_order_relaxed)) {
        }
      });
    }
    while (m_running < crowd) std::this_thread::yield();
  }
  ~CrowdedProcessor() {
    m_stop = true;
    for (std::thread& thread : m_threads) thread.join();
    if (m_restore) sched_setaffinity(0, sizeof m_saved, &m_saved);
  }
  bool pinned() const { return m_pinned; }
  // Puts another thread or process (by id) on the crowded processor.
  bool pin(pid_t id) const { return sched_setaffinity(id, sizeof m_one, &m_one) == 0; }

 private:
  cpu_set_t m_saved;
  cpu_set_t m_one;
  bool m_pinned = false;
  bool m_restore = false;
  std::atomic_bool m_stop{false};
  std::atomic_int m_running{0};
  std::vector<std::thread> m_threads;
};
