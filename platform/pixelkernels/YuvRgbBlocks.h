// The wide blocks of the YUV <-> RGB conversions (internal header): a table
// of functions for each instruction set, each with the plain path's integer
// results, several blocks of a row per call.
#pragma once

#include <algorithm>
#include <cstdint>

namespace nim {

struct YuvRgbBlocks {
  // Pixels per block.
  int pixels;
  // Pixels that must follow the blocks in an RGB24 row, which they read or
  // write a few bytes past.
  int rgb24Room;
  // Blocks of one packed 4:2:2 row to RGB32 (rgbBytes 4) or RGB24 (3).
  void (*packed422ToRgb)(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy, int rgbBytes);
  // Blocks of rows (1 or 2) of a 4:2:0 frame that share the chroma row u, v,
  // to RGB as above.
  void (*planar420RowsToRgb)(const uint8_t* const y[2], const uint8_t* u, const uint8_t* v,
                             uint8_t* const d[2], int rows, int blocks, int rgbBytes);
  void (*rgb32ToPacked422)(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy);
  // Blocks of a row pair of RGB32 (rgbBytes 4) or RGB24 (3) to 4:2:0: a luma
  // per pixel of each row, a U and a V per two pixels.
  void (*rgbRowPairTo420)(const uint8_t* top, const uint8_t* bottom, int rgbBytes, uint8_t* yTop,
                          uint8_t* yBottom, uint8_t* u, uint8_t* v, int blocks);
  // Blocks of one RGB24 row to packed 4:2:2, where the set has them (else
  // null: RGB24 goes through a 32-bit row).
  void (*rgb24ToPacked422)(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy);
  // True when the conversions to RGB give each channel within 1 of
  // YuvToRgbPixel rather than exactly (the same values in every such set);
  // such blocks run only when the widest set is such, so that a wider exact
  // set's rows stay exact to their last pixel.
  bool rgbWithinOne;

  // The blocks that fit in `available` pixels of a row of rgbBytes pixels.
  int fitting(int available, int rgbBytes) const {
    return (rgbBytes == 3 ? std::max(0, available - rgb24Room) : available) / pixels;
  }
};

namespace sse41 {
// 8 pixels a block; no block reads or writes outside its own pixels.
// YUV to RGB within 1 of the formula.
extern const YuvRgbBlocks kBlocks;
}  // namespace sse41

namespace avx2 {
// 16 pixels a block; RGB24 blocks read or write 4 bytes past their end.
// YUV to RGB within 1 of the formula.
extern const YuvRgbBlocks kBlocks;
}  // namespace avx2

namespace avx512 {
// 32 pixels a block; no block reads or writes outside its own pixels.
extern const YuvRgbBlocks kBlocks;
}  // namespace avx512

}  // namespace nim
