// One video frame as it travels through the engine: YUY2 (Y0 U Y1 V), rows
// top to bottom, stride 2 * width (widths are even).
#pragma once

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
// allocate a few megabytes per frame. Used by the stream thread only.
class FramePool {
 public:
  FramePtr acquire(int width, int height) {
    for (const FramePtr& f : m_frames) {
      if (f.use_count() == 1) {
        f->resize(width, height);
        return f;
      }
    }
    auto f = std::make_shared<Frame>();
    f->resize(width, height);
    m_frames.push_back(f);
    return f;
  }
  void clear() { m_frames.clear(); }

 private:
  std::vector<FramePtr> m_frames;
};

}  // namespace framewick
