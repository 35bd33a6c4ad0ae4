// A row of black and white colours as one bit per pixel, as a 1-bit PNG and the held-back rows
// of a BMP on a pipe store it.
#pragma once

#include <cstdint>

namespace pictures {

// Writes (width + 7) / 8 bytes to bits: pixel x in bit 7 - x % 8 of byte x / 8, 1 where the
// colour is White (each colour is Black or White), and 0 in the bits past the last pixel.
void PackWhiteBits(const std::uint32_t* colours, int width, unsigned char* bits);

} // namespace pictures
