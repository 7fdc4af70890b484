// A camera as the stream thread sees it: opened at a size, read frame by
// frame. Implementations: SyntheticCamera and V4l2Camera.
#pragma once

#include "Frame.h"

#include <QSize>

namespace framewick {

class CameraSource {
 public:
  virtual ~CameraSource() = default;

  // Starts delivering frames of this size; false when the device refuses.
  virtual bool start(QSize size) = 0;
  virtual void stop() = 0;
  // True when read() waits for the device's own frame clock; false when the
  // stream thread must pace the reads itself.
  virtual bool paced() const = 0;
  // Fills frame (already sized to the started size) with the next picture;
  // false when the device is gone.
  virtual bool read(Frame& frame) = 0;
  // A picture at another size for a still image; the default scales the
  // last frame read.
  virtual bool renderStill(const Frame& last, QSize size, Frame& out);
};

}  // namespace framewick
