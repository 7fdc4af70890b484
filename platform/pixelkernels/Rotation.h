// Rotation of YUY2 frames by a quarter, half or three-quarter turn.
#pragma once

#include <cstdint>

namespace nim {

// A frame made by RotateYuy2: 16-byte aligned, rows top-down with the
// padded stride of its width. Free it with FreeRotatedFrame.
struct RotatedFrame {
  uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// Rotates a YUY2 frame by 90 (counter-clockwise), 180 or 270 degrees into a
// new frame. Output pixel (x, y) is source pixel (W-1-y, x) for 90,
// (y, H-1-x) for 270 and (W-1-x, H-1-y) for 180. The chroma of an output
// macropixel comes from the macropixel of one of its source pixels: for 90
// the left pixel's in even output rows and the right pixel's in odd ones,
// for 270 the other way round; for 180 each row of an output row pair takes
// the chroma of the other row's source. Any size: a missing right pixel or
// partner row repeats the last one. Returns false for a bad argument or when
// the frame cannot be allocated.
bool RotateYuy2(const uint8_t* src, int width, int height, int srcStride, int degrees,
                RotatedFrame* out);

void FreeRotatedFrame(RotatedFrame* frame);

}  // namespace nim
