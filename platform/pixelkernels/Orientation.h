// In-place flip and mirror of packed 4:2:2 frames.
#pragma once

#include <cstdint>

#include "FrameLayout.h"

// Exchanges row i with row rows-1-i for every i below rows/2; an odd middle
// row stays. Rows are stride bytes long.
void FlipRows(uint8_t* buffer, int stride, int rows);

// Mirrors every row of a YUY2 frame left to right: macropixels exchange end
// for end and the two lumas of each exchange places. Takes the AVX2 path
// (32-byte blocks from both ends, any alignment, the middle by narrower
// blocks) when the mask has CPU_FEATURE_KERNEL_AVX2, else the SSE2 path
// when the mask has SSE2, the width is a multiple of 32 and buffer and
// stride are 16-byte aligned, else the 64-bit path when the mask has MMX and
// the width is a multiple of 8, else the byte path. An odd width is left as
// it is.
void MirrorYuy2(uint8_t* buffer, int stride, int width, int rows);

namespace nim {

enum OrientationMode {
  ORIENT_NONE = 0,
  ORIENT_FLIP = 1,    // top to bottom
  ORIENT_MIRROR = 2,  // left to right
  ORIENT_BOTH = 3,    // a half turn
};

// Applies mode to a YUY2 (kYuy2Order) or UYVY (kUyvyOrder) frame in place.
// Any width and height: with an odd width every luma sample comes from the
// mirrored column and the chroma pairs exchange end for end.
void OrientPacked422(uint8_t* buffer, int stride, int width, int height, int mode,
                     PackedYuvOrder order);

}  // namespace nim
