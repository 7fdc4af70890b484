/*
 * Maps each frame kind to its bits per pixel, first-plane stride and whole-frame size, and for
 * YV12 and I420 to the positions and strides of their three planes. Everything is arithmetic on
 * kind, width and height; no memory is read or written.
 */
#include "FrameLayout.h"

namespace nim {

bool IsRgbKind(int kind) { return kind == FRAME_RGB24 || kind == FRAME_RGB32; }
bool IsPackedYuvKind(int kind) { return kind == FRAME_YUY2 || kind == FRAME_UYVY; }
bool IsPlanarYuvKind(int kind) { return kind == FRAME_YV12 || kind == FRAME_I420; }

int BitsPerPixel(int kind) {
  switch (kind) {
    case FRAME_RGB24:
      return 24;
    case FRAME_RGB32:
      return 32;
    case FRAME_YUY2:
    case FRAME_UYVY:
      return 16;
    case FRAME_YV12:
    case FRAME_I420:
      return 12;
    default:
      return 0;
  }
}

// Planar luma rows are width bytes with no padding; the other kinds pad to four bytes, e.g. RGB24
// of width 5 gives (120 + 31) / 32 * 4 = 16.
int FrameStride(int kind, int width) {
  if (IsPlanarYuvKind(kind)) return width;
  return PaddedStride(width, BitsPerPixel(kind));
}

size_t FrameSize(int kind, int width, int height) {
  if (width <= 0 || height <= 0 || BitsPerPixel(kind) == 0) return 0;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  // The second chroma plane starts at 5/4 of the luma size, which for odd
  // sizes leaves a gap after the first one.
  if (IsPlanarYuvKind(kind)) return w * h * 5 / 4 + (w / 2) * (h / 2);
  return static_cast<size_t>(FrameStride(kind, width)) * h;
}

namespace {

template <typename Byte>
Planes420<Byte> layout(int kind, Byte* p, int width, int height) {
  const size_t lumaSize = static_cast<size_t>(width) * static_cast<size_t>(height);
  Byte* first = p + lumaSize;
  Byte* second = p + lumaSize * 5 / 4;
  Planes420<Byte> planes;
  planes.y = p;
  // YV12 stores V first, at lumaSize, and U at 5/4 of it; any other kind gets I420's U-then-V
  // order. Chroma rows are width/2 bytes and unpadded.
  planes.u = kind == FRAME_YV12 ? second : first;
  planes.v = kind == FRAME_YV12 ? first : second;
  planes.yStride = width;
  planes.chromaStride = width / 2;
  planes.chromaWidth = width / 2;
  planes.chromaHeight = height / 2;
  return planes;
}

}  // namespace

Planes420<uint8_t> PlanarLayout(int kind, uint8_t* p, int width, int height) {
  return layout(kind, p, width, height);
}

Planes420<const uint8_t> PlanarLayout(int kind, const uint8_t* p, int width, int height) {
  return layout(kind, p, width, height);
}

}  // namespace nim
