// Pixel conversions of the engine (libswscale underneath): preview images,
// packed DIBs for stills and rescaled YUY2 frames. One converter per thread;
// it keeps its scaler contexts between calls.
#pragma once

#include "Frame.h"

#include <QImage>
#include <QSize>

struct SwsContext;

namespace framewick {

class FrameConverter {
 public:
  FrameConverter() = default;
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // The frame scaled to target (the size after rotation) and turned by
  // rotation degrees clockwise (0, 90, 180, 270); null image on failure.
  QImage toPreview(const Frame& frame, QSize target, int rotation);
  // The frame as a bottom-up 24-bit packed DIB (header, then rows padded to
  // 4 bytes), turned by rotation; empty on failure.
  std::vector<uint8_t> toDib(const Frame& frame, int rotation);
  // in rescaled into out (out sized already).
  bool scale(const Frame& in, Frame& out);

  // Bytes of a bottom-up 24-bit DIB of this size, header included.
  static size_t dibSize(int width, int height);

 private:
  SwsContext* m_preview = nullptr;
  SwsContext* m_still = nullptr;
  SwsContext* m_scale = nullptr;
};

QImage rotated(const QImage& image, int rotation);

}  // namespace framewick
