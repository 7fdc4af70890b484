/*
 * Converts one whole frame between the RGB, packed 4:2:2 and planar 4:2:0 kinds. ConvertFrame
 * rejects bad arguments, wraps both buffers in Frame records and clips the work to the smaller
 * width and height. Pairs of RGB with YV12, YUY2 or I420 try the outside library first when its
 * conversion function is given. Otherwise, or when the library's aligned input copy fails, one of
 * four local routines does the work, chosen by which sides are RGB, and it calls the row or plane
 * kernels.
 */
#include "FrameConverter.h"

#include <algorithm>
#include <cstdlib>

#include "AlignedBuffer.h"
#include "FrameLayout.h"
#include "RgbRows.h"
#include "YuvResample.h"
#include "YuvRgb.h"

namespace nim {
namespace {

// rows is the absolute stored height and stride the first-plane stride from FrameStride; the
// chroma planes of planar kinds are located only through PlanarLayout.
struct Frame {
  int kind;
  uint8_t* data;
  int width;
  int rows;    // stored rows
  int stride;  // of the first plane
};

PackedYuvOrder orderOf(int kind) { return kind == FRAME_UYVY ? kUyvyOrder : kYuy2Order; }
int rgbBytesOf(int kind) { return kind == FRAME_RGB32 ? 4 : 3; }

// Start and signed stride that walk an RGB frame from the top of the
// picture: bottom-up frames start at their last stored row.
uint8_t* rgbTop(const Frame& f, bool bottomUp, int* stride) {
  *stride = bottomUp ? -f.stride : f.stride;
  return bottomUp ? f.data + static_cast<ptrdiff_t>(f.rows - 1) * f.stride : f.data;
}

// Source row i goes to stored row i, or with outTopDown to stored row
// out.rows-1-i. The latter walks the source from its last row, so that
// the destination is written upward in memory either way (writing
// downward measured up to 1.4x slower on frames larger than the cache).
void rgbToRgb(const Frame& in, const Frame& out, bool outTopDown, int w, int h) {
  const uint8_t* s = in.data;
  int sStride = in.stride;
  uint8_t* d = out.data;
  if (outTopDown) {
    s += static_cast<ptrdiff_t>(h - 1) * in.stride;
    sStride = -in.stride;
    // E.g. h = 4 into 6 stored rows: source row 3 goes to stored row 2 and source row 0 to stored
    // row 5, leaving stored rows 0 and 1 unwritten.
    d += static_cast<ptrdiff_t>(out.rows - h) * out.stride;
  }
  if (in.kind == out.kind) {
    // Same kind: both strides come from one PaddedStride formula, so the smaller stride covers the
    // narrower width and its padding.
    RowCopy(s, sStride, d, out.stride, std::min(in.stride, out.stride), h);
    return;
  }
  for (int row = 0; row < h; ++row) {
    const uint8_t* sp = s + static_cast<ptrdiff_t>(row) * sStride;
    uint8_t* dp = d + static_cast<ptrdiff_t>(row) * out.stride;
    if (out.kind == FRAME_RGB32)
      Rgb24RowToRgb32(sp, dp, w);
    else
      Rgb32RowToRgb24(sp, dp, w);
  }
}

void yuvToRgb(const Frame& in, const Frame& out, bool outBottomUp, int w, int h) {
  int dStride = 0;
  // rgbTop uses out.rows, not h: for a bottom-up output taller than the input, writing starts at
  // its last stored row, which is the top of the picture.
  uint8_t* d = rgbTop(out, outBottomUp, &dStride);
  if (IsPackedYuvKind(in.kind))
    Packed422ToRgb(in.data, in.stride, orderOf(in.kind), d, dStride, rgbBytesOf(out.kind), w, h);
  else
    Planar420ToRgb(PlanarLayout(in.kind, static_cast<const uint8_t*>(in.data), in.width, in.rows),
                   d, dStride, rgbBytesOf(out.kind), w, h);
}

void rgbToYuv(const Frame& in, const Frame& out, int w, int h) {
  int sStride = 0;
  const uint8_t* s = rgbTop(in, true, &sStride);
  if (IsPackedYuvKind(out.kind))
    RgbToPacked422(s, sStride, rgbBytesOf(in.kind), out.data, out.stride, orderOf(out.kind), w, h);
  else
    RgbToPlanar420(s, sStride, rgbBytesOf(in.kind),
                   PlanarLayout(out.kind, out.data, out.width, out.rows), w, h);
}

void yuvToYuv(const Frame& in, const Frame& out, int w, int h) {
  const bool inPacked = IsPackedYuvKind(in.kind), outPacked = IsPackedYuvKind(out.kind);
  const auto inPlanes =
      PlanarLayout(in.kind, static_cast<const uint8_t*>(in.data), in.width, in.rows);
  const auto outPlanes = PlanarLayout(out.kind, out.data, out.width, out.rows);
  if (inPacked && outPacked) {
    const int rowBytes = std::min(in.stride, out.stride);
    if (in.kind == out.kind)
      RowCopy(in.data, in.stride, out.data, out.stride, rowBytes, h);
    else
      ByteSwap16(in.data, in.stride, out.data, out.stride, rowBytes, h);
  } else if (inPacked) {
    Packed422ToPlanar420(in.data, in.stride, orderOf(in.kind), outPlanes, w, h);
  } else if (outPacked) {
    Planar420ToPacked422(inPlanes, out.data, out.stride, orderOf(out.kind), w, h);
  } else {
    // PlanarLayout already placed u and v by kind, so copying plane by plane also converts between
    // YV12 and I420.
    PlaneCopy(inPlanes, outPlanes, h);
  }
}

bool isVexloPair(int inKind, int outKind) {
  auto vexloYuv = [](int kind) {
    return kind == FRAME_YV12 || kind == FRAME_YUY2 || kind == FRAME_I420;
  };
  return (IsRgbKind(inKind) && vexloYuv(outKind)) || (vexloYuv(inKind) && IsRgbKind(outKind));
}

// Hands the conversion to the outside library; false when the aligned
// input copy cannot be made (the own kernels then do the work).
bool convertWithVexlo(const VexloHandOver& vexlo, const Frame& in, int inBits, int inHeight,
                      const Frame& out, int outBits, int outHeight) {
  // Returning false before the library is called lets ConvertFrame fall back to the local kernels.
  if (!vexlo.conversionBuffer || !vexlo.conversionBuffer->assign(in.data, vexlo.inputLength))
    return false;
  VexloImage input{vexlo.conversionBuffer->data(),
                   inBits,
                   in.stride,
                   in.width,
                   IsRgbKind(in.kind) ? -inHeight : inHeight,
                   in.kind,
                   0};
  VexloImage output{out.data,
                    outBits,
                    out.stride,
                    out.width,
                    IsRgbKind(out.kind) ? -outHeight : std::abs(outHeight),
                    out.kind,
                    0};
  vexlo.convert(&output, &input);
  return true;
}

}  // namespace

bool ConvertFrame(int inKind, int outKind, const uint8_t* in, uint8_t* out, int inWidth,
                  int inHeight, int inBitsPerPixel, int outWidth, int outHeight,
                  int outBitsPerPixel, const VexloHandOver* vexlo) {
  if (!in || !out || BitsPerPixel(inKind) == 0 || BitsPerPixel(outKind) == 0) return false;
  if (inWidth <= 0 || inHeight <= 0 || outWidth <= 0 || outHeight == 0) return false;
  const Frame src{inKind, const_cast<uint8_t*>(in), inWidth, inHeight,
                  FrameStride(inKind, inWidth)};
  const Frame dst{outKind, out, outWidth, std::abs(outHeight), FrameStride(outKind, outWidth)};
  // E.g. 640x480 in and 320x-240 out give w = 320 and h = 240. The local kernels work on w x h;
  // the library path gets each frame's full size instead.
  const int w = std::min(inWidth, outWidth);
  const int h = std::min(inHeight, std::abs(outHeight));

  if (vexlo && vexlo->convert && isVexloPair(inKind, outKind) &&
      convertWithVexlo(*vexlo, src, inBitsPerPixel, inHeight, dst, outBitsPerPixel, outHeight))
    return true;

  const bool inRgb = IsRgbKind(inKind), outRgb = IsRgbKind(outKind);
  // The flag's sense differs: rgbToRgb takes top-down (outHeight < 0), while yuvToRgb takes
  // bottom-up (outHeight > 0).
  if (inRgb && outRgb)
    rgbToRgb(src, dst, outHeight < 0, w, h);
  else if (outRgb)
    yuvToRgb(src, dst, outHeight > 0, w, h);
  else if (inRgb)
    rgbToYuv(src, dst, w, h);
  else
    yuvToYuv(src, dst, w, h);
  return true;
}

}  // namespace nim
