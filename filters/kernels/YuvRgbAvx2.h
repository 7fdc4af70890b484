// AVX2 blocks of the packed 4:2:2 <-> RGB32 conversions (internal header):
// the same integer results as the plain and SSE2 paths, 16 pixels a block.
#pragma once

#include <cstdint>

namespace nim {
namespace avx2 {

// blocks x 16 pixels of one row to RGB32 (rgbBytes 4) or RGB24 (3). RGB24
// writes 4 bytes past the last block: the row must have room for them.
void Packed422ToRgb(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy, int rgbBytes);
// blocks x 16 pixels of rows (1 or 2) of a 4:2:0 frame that share the chroma
// row u, v, to RGB as above.
void Planar420RowsToRgb(const uint8_t* const y[2], const uint8_t* u, const uint8_t* v,
                        uint8_t* const d[2], int rows, int blocks, int rgbBytes);
void Rgb32ToPacked422(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy);
// blocks x 16 pixels of a row pair of RGB32 (rgbBytes 4) or RGB24 (3) to
// 4:2:0: 16 lumas of each row, 8 U and 8 V per block. RGB24 reads 4 bytes
// past the last block: the rows must have them.
void RgbRowPairTo420(const uint8_t* top, const uint8_t* bottom, int rgbBytes, uint8_t* yTop, uint8_t* yBottom,
                     uint8_t* u, uint8_t* v, int blocks);

}  // namespace avx2
}  // namespace nim
