// Clamping of intermediate pixel values to 0..255 by table lookup.
#pragma once

#include <cstdint>

namespace nim {

constexpr int kClipTableSize = 768;
constexpr int kClipTableOffset = 256;

// 768 entries: 0 for 0..255, the index minus 256 for 256..511, 255 above.
// Built once when the module loads.
const uint8_t* ClipTable();

// Clamps v to 0..255 through the table. Values outside -256..511 (possible
// with full-range input) are first pinned to the table's ends.
inline uint8_t Clip(int v) {
  if (v < -kClipTableOffset) v = -kClipTableOffset;
  if (v > kClipTableSize - kClipTableOffset - 1) v = kClipTableSize - kClipTableOffset - 1;
  return ClipTable()[v + kClipTableOffset];
}

}  // namespace nim
