// A camera made of code: colour bars over a grey ramp, a band that moves one
// step per frame and a line with the camera number, the frame counter and
// the time of day. Any size with an even width can be rendered.
#pragma once

#include "CameraSource.h"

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

  // Renders frame number index into frame (sized already).
  void render(Frame& frame, int64_t index);

 private:
  const std::vector<uint8_t>& basePattern(int width, int height);
  void drawBand(Frame& frame, int64_t index) const;
  void drawCaption(Frame& frame, int64_t index) const;

  int m_number;
  int64_t m_index = 0;
  int m_baseWidth = 0;
  int m_baseHeight = 0;
  std::vector<uint8_t> m_base;
};

}  // namespace framewick
