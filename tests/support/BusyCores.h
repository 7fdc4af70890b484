// Every processor this process may run on kept busy, for the life of the
// object, by a CPU-bound thread of normal priority pinned to it: the
// machine of a user whose cores are all taken by a long compile or export.
#pragma once

#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

class BusyCores {
 public:
  BusyCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &allowed)) continue;
      m_threads.emplace_back([this, cpu] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        ++m_running;
        while (!m_stop.load(std::memory_order_relaxed)) {
        }
      });
    }
    while (m_running < int(m_threads.size())) std::this_thread::yield();
  }
  ~BusyCores() {
    m_stop = true;
    for (std::thread& thread : m_threads) thread.join();
  }
  int count() const { return int(m_threads.size()); }

 private:
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

  std::atomic_bool m_stop{false};
  std::atomic_int m_running{0};
  std::vector<std::thread> m_threads;
};
