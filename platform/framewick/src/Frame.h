// One video frame as it travels through the engine: YUY2 (Y0 U Y1 V), rows
// top to bottom, stride 2 * width (widths are even).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace framewick {

struct Frame {
  int width = 0;
  int height = 0;
  int64_t index = 0;          // frames since the stream started
  int64_t timestampUs = 0;    // steady clock, microseconds
  std::vector<uint8_t> data;  // width * height * 2 bytes

  int stride() const { return width * 2; }
  void resize(int w, int h) {
    width = w;
    height = h;
    data.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 2);
  }
};

using FramePtr = std::shared_ptr<Frame>;

// Reuses frames that nobody holds any more, so a running stream does not
// allocate a few megabytes per frame. Used by the stream thread only; the
// frames it hands out may be released on any thread.
//
// A frame's slot is marked free by the release of its last handle
// (release store) and taken again only after an acquire load has seen that,
// so whatever the last holder did with the pixels happens before the pool
// writes into them again. The count of a shared_ptr is no such fence: it
// is read relaxed.
class FramePool {
 public:
  FramePtr acquire(int width, int height) {
    for (const std::shared_ptr<Slot>& slot : m_slots) {
      if (!slot->busy.load(std::memory_order_acquire)) return handOut(slot, width, height);
    }
    m_slots.push_back(std::make_shared<Slot>());
    return handOut(m_slots.back(), width, height);
  }
  void clear() { m_slots.clear(); }

 private:
  struct Slot {
    Frame frame;
    std::atomic<bool> busy{false};
  };

  // The handle keeps its slot alive, also past the pool's end.
  static FramePtr handOut(const std::shared_ptr<Slot>& slot, int width, int height) {
    slot->busy.store(true, std::memory_order_relaxed);
    slot->frame.resize(width, height);
    std::shared_ptr<Slot> keep = slot;
    return FramePtr(&slot->frame,
                    [keep](Frame*) { keep->busy.store(false, std::memory_order_release); });
  }

  std::vector<std::shared_ptr<Slot>> m_slots;
};

}  // namespace framewick
