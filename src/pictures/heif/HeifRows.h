// The one pass from the planes libheif decodes a picture into (R, G, B and perhaps alpha, each
// of its own depth) to the surface's 0x00BBGGRR values: samples deeper than 8 bits reduced to
// the nearest (EightBitsOf), transparency blended over the background (BlendOver, or
// BlendPremultipliedOver for premultiplied alpha). Internal to the picture code.
#pragma once

#include "Color.h"
#include "PlatformNames.h"

#include <cstdint>

namespace pictures {

struct HeifPlanes {
    // R, G, B and alpha; Data[3] is null when the picture has no alpha. Strides are in bytes;
    // a sample takes 1 byte when its plane has at most 8 bits, else 2 (the machine's order).
    const std::uint8_t* Data[4] = {};
    int Stride[4] = {};
    int Bits[4] = {};
    bool Premultiplied = false;
};

// Writes width x height pixels to out (width values a row, rows top-down). Samples above their
// depth's largest value (damaged data) count as that value.
void StoreHeifRows(const HeifPlanes& planes, int width, int height, Color background, std::uint32_t* out);

} // namespace pictures
