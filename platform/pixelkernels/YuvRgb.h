// Conversions between YUV (BT.601, limited range) and RGB. Every kernel
// takes signed strides: a negative stride walks the rows upward, which is
// how bottom-up RGB frames are read and written top to bottom.
#pragma once

#include <cstdint>

#include "FrameLayout.h"

namespace nim {

// One pixel, B, G, R written to out[0..2].
void YuvToRgbPixel(int y, int u, int v, uint8_t* out);
uint8_t RgbToLuma(int b, int g, int r);
// Chroma of a pair (shift 17) or of a 2x2 block (shift 18) from channel sums.
uint8_t RgbSumsToU(int sumB, int sumG, int sumR, int shift);
uint8_t RgbSumsToV(int sumB, int sumG, int sumR, int shift);

// rgbBytes is 3 (B, G, R) or 4 (B, G, R, A; A is written as 0xFF and
// ignored when read). To RGB, the SSE4.1 and AVX2 paths (taken when the
// kernels' mask has no AVX-512) give each channel within 1 of
// YuvToRgbPixel; the others give its values.
void Packed422ToRgb(const uint8_t* src, int srcStride, PackedYuvOrder order, uint8_t* dst,
                    int dstStride, int rgbBytes, int width, int height);
void Planar420ToRgb(const Planes420<const uint8_t>& src, uint8_t* dst, int dstStride, int rgbBytes,
                    int width, int height);
// An odd width fills the last macropixel from the last pixel twice.
void RgbToPacked422(const uint8_t* src, int srcStride, int rgbBytes, uint8_t* dst, int dstStride,
                    PackedYuvOrder order, int width, int height);
// An odd last column or row gets luma only (the chroma planes hold whole
// 2x2 blocks).
void RgbToPlanar420(const uint8_t* src, int srcStride, int rgbBytes, const Planes420<uint8_t>& dst,
                    int width, int height);

}  // namespace nim
