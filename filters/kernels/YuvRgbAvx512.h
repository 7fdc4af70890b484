// AVX-512 blocks of the YUV <-> RGB conversions (internal header): the same
// integer results as the plain path, 32 pixels a block. No block reads or
// writes a byte outside its own pixels.
#pragma once

#include <cstdint>

namespace nim {
namespace avx512 {

// blocks x 32 pixels of one packed 4:2:2 row to RGB32 (rgbBytes 4) or RGB24 (3).
void Packed422ToRgb(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy, int rgbBytes);
// blocks x 32 pixels of rows (1 or 2) of a 4:2:0 frame that share the chroma
// row u, v, to RGB as above.
void Planar420RowsToRgb(const uint8_t* const y[2], const uint8_t* u, const uint8_t* v,
                        uint8_t* const d[2], int rows, int blocks, int rgbBytes);
void Rgb32ToPacked422(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy);
// blocks x 32 pixels of a row pair of RGB32 (rgbBytes 4) or RGB24 (3) to
// 4:2:0: 32 lumas of each row, 16 U and 16 V per block.
void RgbRowPairTo420(const uint8_t* top, const uint8_t* bottom, int rgbBytes, uint8_t* yTop, uint8_t* yBottom,
                     uint8_t* u, uint8_t* v, int blocks);

}  // namespace avx512
}  // namespace nim
