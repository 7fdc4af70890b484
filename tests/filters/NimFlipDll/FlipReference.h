// Frames and the expected mirror/flip result, shared by the effect's tests
// and the module's tests.
#pragma once

#include <QRandomGenerator>

#include <cstdint>
#include <vector>

namespace flipref {

using Bytes = std::vector<uint8_t>;

// A w x h YUY2 frame of seeded random bytes.
inline Bytes randomFrame(int w, int h, quint32 seed) {
  QRandomGenerator gen(seed);
  Bytes b(static_cast<size_t>(w) * h * 2);
  for (auto& v : b) v = static_cast<uint8_t>(gen.bounded(256));
  return b;
}

// The expected YUY2 frame (even width), built pixel by pixel: luma of pixel
// x in byte 2x taken from the mirrored column; chroma stays with its
// macropixel, the odd bytes taken from the mirrored macropixel.
inline Bytes reference(const Bytes& in, int w, int h, bool mirror, bool flip) {
  Bytes out(in.size());
  for (int y = 0; y < h; ++y) {
    const int sy = flip ? h - 1 - y : y;
    for (int x = 0; x < w; ++x) {
      const int sx = mirror ? w - 1 - x : x;
      out[y * 2 * w + 2 * x] = in[sy * 2 * w + 2 * sx];
      const int sourceMacropixel = mirror ? (w / 2 - 1 - x / 2) : x / 2;
      out[y * 2 * w + 2 * x + 1] = in[sy * 2 * w + 4 * sourceMacropixel + ((x & 1) ? 3 : 1)];
    }
  }
  return out;
}

}  // namespace flipref
