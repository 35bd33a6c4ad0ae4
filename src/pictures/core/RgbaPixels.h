// Pixels that a codec library writes as R, G, B, A bytes (WebP's MODE_RGBA, JPEG XL's 8-bit
// RGBA), made into the surface's 0x00BBGGRR values by the shared rule of PixelConversion.h.
// Internal to the picture code.
#pragma once

#include "Color.h"
#include "PlatformNames.h"

#include <cstddef>
#include <cstdint>

namespace pictures {

// Stores count pixels of rgba (bytes R, G, B, A in memory order, not premultiplied) into out
// as 0x00BBGGRR: blended over background when alpha is set, the A byte dropped when not. out
// may be rgba itself, for a library that wrote straight into the surface.
void StoreRgbaPixels(
    const std::uint32_t* rgba, std::uint32_t* out, std::size_t count, bool alpha, Color background);

} // namespace pictures
