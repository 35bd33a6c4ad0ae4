// mGradient: a two-colour linear gradient fill through a 32-bit device-independent pixel
// buffer, with integer steps so that both end colours come out exactly.
#pragma once

#include "Surface.h"

#include <cstdint>

namespace controls {

// Fills the width x height rectangle at (x, y) of surface with a gradient from colour1 to
// colour2 (plain RGB, 0x00BBGGRR; the top byte is ignored). Direction 0: left to right;
// 1: top to bottom; 2: top-left to bottom-right; 3: bottom-left to top-right; any other
// direction fills black. Entry i of the n-entry ramp is c1 + (c2 - c1) * i / (n - 1) per
// channel, truncated; a single entry is c1 / 2 + c2 / 2. A width or height below 1 draws
// nothing; parts outside the surface are clipped.
void GradientFill(platform::Surface& surface, std::int32_t x, std::int32_t y, std::int32_t width,
    std::int32_t height, platform::Color colour1, platform::Color colour2, std::int32_t direction);

} // namespace controls
