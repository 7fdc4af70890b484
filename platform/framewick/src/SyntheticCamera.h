// A camera made of code: colour bars over a grey ramp, a band that moves one
// step per frame, a line with the camera number, the frame counter and the
// time of day, and right of it the frame's time code: its steady-clock time
// in milliseconds (low 32 bits) as 32 blocks, most significant first, white
// for 1, so that the timing of a recording can be read from its pictures.
// Any size with an even width can be rendered.
#pragma once

#include "CameraSource.h"

#include <algorithm>
#include <vector>

namespace framewick {

class SyntheticCamera : public CameraSource {
 public:
  explicit SyntheticCamera(int number);

  bool start(QSize size) override;
  void stop() override;
  bool paced() const override { return false; }
  bool read(Frame& frame) override;
  bool renderStill(const Frame& last, QSize size, Frame& out) override;

  // Renders frame number index into frame (sized and stamped already).
  void render(Frame& frame, int64_t index);

  // Where the time code lies in a frame of this size: blocks of
  // blockWidth from x0, in the rows from top to top + rows.
  struct TimeCodePlace {
    int x0, blockWidth, top, rows;
  };
  static constexpr int kTimeCodeBits = 32;
  // In the caption's rows, at the right end: clear of the caption at the
  // sizes a recording is made at (drawn over it at the smallest ones).
  static TimeCodePlace timeCodePlace(int width, int height) {
    const int scale = std::max(1, height / 120);
    const int blockWidth = std::max(2, width / 80) & ~1;
    return {std::max(0, width - kTimeCodeBits * blockWidth), blockWidth, height - 8 * scale,
            7 * scale};
  }

 private:
  const std::vector<uint8_t>& basePattern(int width, int height);
  void drawBand(Frame& frame, int64_t index) const;
  void drawCaption(Frame& frame, int64_t index) const;
  static void drawTimeCode(Frame& frame);

  int m_number;
  int64_t m_index = 0;
  int m_baseWidth = 0;
  int m_baseHeight = 0;
  std::vector<uint8_t> m_base;
};

}  // namespace framewick
