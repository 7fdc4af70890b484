// Conversions between the YUV layouts and plain row and plane copies.
#pragma once

#include <cstdint>

#include "FrameLayout.h"

namespace nim {

// Both rows of a row pair take the block's chroma; Y is copied. Rows past
// the last chroma row (odd height) reuse it; a frame without chroma (width
// or height below 2) gets grey chroma.
void Planar420ToPacked422(const Planes420<const uint8_t>& src, uint8_t* dst, int dstStride,
                          PackedYuvOrder order, int width, int height);

// Chroma of a block is the truncated mean of the two rows' samples; Y is
// copied. An odd last row contributes luma only.
void Packed422ToPlanar420(const uint8_t* src, int srcStride, PackedYuvOrder order,
                          const Planes420<uint8_t>& dst, int width, int height);

// Copies each plane row by row (length: the smaller stride), so that YV12
// and I420 convert into each other by their plane pointers.
void PlaneCopy(const Planes420<const uint8_t>& src, const Planes420<uint8_t>& dst, int height);

// Exchanges the two bytes of every 16-bit word (YUY2 <-> UYVY).
void ByteSwap16(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int rowBytes,
                int height);

// Copies rowBytes of each row with the block copy.
void RowCopy(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int rowBytes,
             int height);

}  // namespace nim
