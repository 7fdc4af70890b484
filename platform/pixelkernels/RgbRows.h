// Rows of 24-bit and 32-bit RGB into each other (internal header). The
// wider conversions go through a 32-bit row kept in a scratch buffer, as
// their blocks work on whole 32-bit pixels.
#pragma once

#include <cstdint>

namespace nim {

// B, G, R of each pixel; A is dropped.
void Rgb32RowToRgb24(const uint8_t* src, uint8_t* dst, int width);
// B, G, R of each pixel, A = 0xFF.
void Rgb24RowToRgb32(const uint8_t* src, uint8_t* dst, int width);

// A per-thread scratch row of at least bytes bytes (index 0 or 1: two rows
// can be in use at once), kept between calls.
uint8_t* ScratchRow(int index, int bytes);

}  // namespace nim
