#include "RgbaPixels.h"

#include "PixelConversion.h"

#include <bit>

namespace pictures {

// Four bytes R, G, B, A read as one word put A in the top byte, as the surface's layout wants.
static_assert(std::endian::native == std::endian::little);

void StoreRgbaPixels(
    const std::uint32_t* rgba, std::uint32_t* out, std::size_t count, bool alpha, Color background) {
    if (!alpha) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = rgba[i] & 0x00FFFFFFu;
        return;
    }
    const Color plainBackground = background & 0x00FFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t v = rgba[i];
        const int a = static_cast<int>(v >> 24);
        // Most pixels of a picture with transparency are fully opaque or fully transparent.
        if (a == 255)
            out[i] = v & 0x00FFFFFFu;
        else if (a == 0)
            out[i] = plainBackground;
        else
            out[i] = BlendOver(RedOf(v), GreenOf(v), BlueOf(v), a, background);
    }
}

} // namespace pictures
