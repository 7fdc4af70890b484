// AVX2 blocks of the packed 4:2:2 <-> RGB32 conversions (internal header):
// the same integer results as the plain and SSE2 paths, 16 pixels a block.
#pragma once

#include <cstdint>

namespace nim {
namespace avx2 {

// blocks x 16 pixels of one row.
void Packed422ToRgb32(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy);
void Rgb32ToPacked422(const uint8_t* src, uint8_t* dst, int blocks, bool uyvy);
// blocks x 16 pixels of a row pair of RGB32 to 4:2:0: 16 lumas of each row,
// 8 U and 8 V per block.
void Rgb32RowPairTo420(const uint8_t* top, const uint8_t* bottom, uint8_t* yTop, uint8_t* yBottom,
                       uint8_t* u, uint8_t* v, int blocks);

}  // namespace avx2
}  // namespace nim
