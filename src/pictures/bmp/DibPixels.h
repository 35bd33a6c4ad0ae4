// A bitmap's pixels decoded straight into a surface at the header's size, every pixel set.
// dib and size are the bytes from the header's first byte on; pixelsAt is DibPixelsAt's offset
// and palette ReadDibPalette's. Internal to the picture code.
#pragma once

#include "DibHeader.h"
#include "PlatformNames.h"
#include "Surface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

// Uncompressed rows. Masked channels are scaled to 8 bits to the nearest; alpha, when the
// header has it, is blended over background. EndsEarly, with the surface untouched, when the
// rows do not all fit in size.
DibVerdict DecodeDibRows(const DibHeader& header, const std::vector<Color>& palette, const unsigned char* dib,
    std::size_t size, std::uint64_t pixelsAt, Color background, Surface& surface);

// RLE8, RLE4 or RLE24 codes from pixelsAt on. The pixels the codes skip (by a move, or by
// ending a row or the picture early) are background. EndsEarly when the codes stop before
// the end-of-picture code and the last row; Damaged when a run or a move leaves the picture.
DibVerdict DecodeDibRunLength(const DibHeader& header, const std::vector<Color>& palette,
    const unsigned char* dib, std::size_t size, std::uint64_t pixelsAt, Color background, Surface& surface);

} // namespace pictures
