// Undoing a PNG row's filter (None, Sub, Up, Average, Paeth) on whole-byte pixels, as the PNG
// format defines it. Internal to the PNG readers.
#pragma once

#include <cstddef>

namespace pictures {

// Unfilters one row of rowBytes bytes whose pixels are pixelBytes (1, 2, 3, 4, 6 or 8) bytes:
// filtered is the row after its filter byte, previous the row before it unfiltered (zeros for
// the first row), out the row unfiltered. False when filter is not one of the five (or the
// pixel size is another).
bool UnfilterPngRow(int filter, const unsigned char* filtered, const unsigned char* previous,
    unsigned char* out, std::size_t rowBytes, std::size_t pixelBytes);

} // namespace pictures
