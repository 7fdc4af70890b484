// The start-up state of one of the imaging platform's user-interface
// modules (KelUIImage, KelUIEngine, KelUIInter): each is a library of its
// own that the program loads by name and initialises in a fixed order.
#pragma once

#include <atomic>

class KelUIModuleState {
 public:
  int Init() {
    ++m_count;
    return 0;
  }
  // Never below zero: an extra uninitialisation is harmless.
  int Uninit() {
    int current = m_count.load();
    while (current > 0 && !m_count.compare_exchange_weak(current, current - 1)) {
    }
    return 0;
  }
  int Count() const { return m_count.load(); }

 private:
  std::atomic<int> m_count{0};
};

#define KEL_UI_EXPORT extern "C" __attribute__((visibility("default")))
