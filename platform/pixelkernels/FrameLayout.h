// Frame kinds of the transform filter and the memory layout of each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nim {

enum FrameKind {
  FRAME_RGB24 = 1,
  FRAME_RGB32 = 2,
  FRAME_YV12 = 3,
  FRAME_YUY2 = 4,
  FRAME_I420 = 5,
  FRAME_UYVY = 6,
};

bool IsRgbKind(int kind);
bool IsPackedYuvKind(int kind);  // YUY2, UYVY
bool IsPlanarYuvKind(int kind);  // YV12, I420

// Row stride of a bottom-up or packed frame: rows padded to four bytes.
inline int PaddedStride(int width, int bitsPerPixel) {
  return static_cast<int>((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32 * 4);
}

// Bits per pixel of a kind (12 for the planar kinds), 0 for an unknown one.
int BitsPerPixel(int kind);

// Stride of the first (or only) plane.
int FrameStride(int kind, int width);

// Bytes of a whole frame, 0 for an unknown kind or a non-positive size.
size_t FrameSize(int kind, int width, int height);

// Byte positions of the two packed 4:2:2 orders inside a macropixel.
struct PackedYuvOrder {
  int y0, u, y1, v;
};
constexpr PackedYuvOrder kYuy2Order{0, 1, 2, 3};
constexpr PackedYuvOrder kUyvyOrder{1, 0, 3, 2};

// The three planes of a 4:2:0 frame (one chroma sample per 2x2 block).
template <typename Byte>
struct Planes420 {
  Byte* y;
  Byte* u;
  Byte* v;
  int yStride;
  int chromaStride;
  int chromaWidth;   // width / 2
  int chromaHeight;  // height / 2
};

// Planes of a YV12 or I420 frame starting at p.
Planes420<uint8_t> PlanarLayout(int kind, uint8_t* p, int width, int height);
Planes420<const uint8_t> PlanarLayout(int kind, const uint8_t* p, int width, int height);

}  // namespace nim
