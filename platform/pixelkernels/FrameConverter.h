// Conversion of a whole frame between any two frame kinds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nim {

class AlignedBuffer;

// Image record of the outside image library's colour-space conversion.
struct VexloImage {
  void* data;
  int32_t bitsPerPixel;
  int32_t stride;  // of the first plane (the Y plane of a planar frame)
  int32_t width;
  int32_t height;  // negative for a bottom-up RGB image
  int32_t kind;    // FrameKind
  int32_t reserved;
};

extern "C" typedef int (*VxColorSpaceConvFn)(VexloImage* output, VexloImage* input);

// What the transform filter hands over when the outside library is loaded:
// its conversion function and the buffer that receives an aligned copy of
// the input frame (inputLength bytes, the frame's actual data length).
struct VexloHandOver {
  VxColorSpaceConvFn convert;
  AlignedBuffer* conversionBuffer;
  size_t inputLength;
};

// Converts a frame of inKind into outKind. RGB input is bottom-up; a
// positive outHeight makes RGB output bottom-up, a negative one top-down.
// For quarter turns the caller passes the input size already exchanged.
// The twelve pairs between RGB and the YUY2/YV12/I420 kinds go through
// vexlo when it is given, every other pair (and those without it) through
// the own kernels. Works on the smaller of the two sizes. Returns false for
// an unknown kind, a non-positive size or a null buffer.
bool ConvertFrame(int inKind, int outKind, const uint8_t* in, uint8_t* out, int inWidth,
                  int inHeight, int inBitsPerPixel, int outWidth, int outHeight,
                  int outBitsPerPixel, const VexloHandOver* vexlo = nullptr);

}  // namespace nim
