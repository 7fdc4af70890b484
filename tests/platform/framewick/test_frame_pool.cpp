// The engine's frame pool with frames released on another thread, as the
// recorder and the preview release them. Built with ThreadSanitizer: a
// frame taken again without ordering after its last holder's reads is a
// reported race.
#include <QtTest>

#include <condition_variable>
#include <atomic>
#include <mutex>
#include <thread>

#include "Frame.h"

using framewick::FramePool;
using framewick::FramePtr;

namespace {

// One frame at a time from the producing thread to the consuming one. The
// way back is only the release of the frame: the consumer says it is done
// through a relaxed flag, which orders nothing, as the recorder's encoder
// thread just drops its handle.
class Handover {
 public:
  void give(FramePtr frame) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_frame = std::move(frame);
    }
    m_wake.notify_one();
  }
  FramePtr take() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_frame != nullptr; });
    return std::move(m_frame);
  }
  void markDropped() { m_dropped.store(true, std::memory_order_relaxed); }
  void waitDropped() {
    while (!m_dropped.exchange(false, std::memory_order_relaxed)) std::this_thread::yield();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_wake;
  FramePtr m_frame;
  std::atomic<bool> m_dropped{false};
};

}  // namespace

#if defined(__SANITIZE_THREAD__)
// The test library's watchdog thread synchronises inside Qt, which is not
// built with the sanitizer; only this test's own code is judged.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt5Core.so.5\ncalled_from_lib:libQt5Test.so.5\n";
}
#endif

class TestFramePool : public QObject {
  Q_OBJECT

 private slots:
  void framesReleasedElsewhereAreReusedSafely();
  void frameOutlivesThePool();
};

void TestFramePool::framesReleasedElsewhereAreReusedSafely() {
  const int rounds = 200;
  FramePool pool;
  Handover handover;
  int damaged = 0;
  std::thread consumer([&] {
    for (int i = 0; i < rounds; ++i) {
      FramePtr frame = handover.take();
      const uint8_t mark = static_cast<uint8_t>(frame->index);
      for (uint8_t byte : frame->data) damaged += byte != mark ? 1 : 0;
      damaged += frame->width * frame->height * 2 != int(frame->data.size()) ? 1 : 0;
      frame.reset();
      handover.markDropped();
    }
  });
  const framewick::Frame* first = nullptr;
  for (int i = 0; i < rounds; ++i) {
    FramePtr frame = pool.acquire(32, 4);
    if (!first) first = frame.get();
    QCOMPARE(frame.get(), first);  // the one frame, taken again each round
    frame->index = i;
    std::fill(frame->data.begin(), frame->data.end(), static_cast<uint8_t>(i));
    handover.give(std::move(frame));
    handover.waitDropped();
  }
  consumer.join();
  QCOMPARE(damaged, 0);
}

void TestFramePool::frameOutlivesThePool() {
  FramePtr kept;
  {
    FramePool pool;
    kept = pool.acquire(4, 2);
    FramePtr other = pool.acquire(4, 2);
    QVERIFY(other.get() != kept.get());  // a held frame is never handed out again
  }
  kept->data[0] = 1;
  QCOMPARE(kept->data.size(), size_t(16));
}

QTEST_GUILESS_MAIN(TestFramePool)
#include "test_frame_pool.moc"
