// Rows of the surface's 0x00BBGGRR values from the planes libheif decodes a picture into (R, G,
// B and perhaps alpha, each of its own depth): samples deeper than 8 bits reduced to the
// nearest (EightBitsOf), transparency blended over the background (BlendOver, or
// BlendPremultipliedOver for premultiplied alpha). Internal to the picture library.
#pragma once

#include "Color.h"
#include "PlatformNames.h"

#include <cstdint>
#include <vector>

namespace pictures {

struct HeifPlanes {
    // R, G, B and alpha; Data[3] is null when the picture has no alpha. Strides are in bytes;
    // a sample takes 1 byte when its plane has at most 8 bits, else 2 (the machine's order).
    const std::uint8_t* Data[4] = {};
    int Stride[4] = {};
    int Bits[4] = {};
    bool Premultiplied = false;
};

// Writes rows of planes, which must outlive it, width pixels each. Samples above their depth's
// largest value (damaged data) count as that value.
class HeifRowWriter {
public:
    HeifRowWriter(const HeifPlanes& planes, int width, Color background);

    // Row y of the planes into out.
    void Store(int y, std::uint32_t* out);

private:
    HeifPlanes planes_;
    int width_;
    Color background_;
    int channels_;
    bool plain_; // opaque, 8 bits: three bytes into one value
    std::vector<std::uint8_t> tables_[4]; // every value of a deeper or shallower plane, as 8 bits
    std::vector<std::uint8_t> eight_; // a row of each plane as 8-bit samples
};

} // namespace pictures
