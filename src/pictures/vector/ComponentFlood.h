// Finding the small 8-connected components of a 1-bit plane in linear time, for the despeckle
// filter and the trace's memory estimate.
//
// A flood starts at each pixel not yet settled and stops as soon as its component is known to be
// large: it exceeds the limits, or it touches a pixel already found to belong to a large
// component. Each pixel is thus expanded once, whatever the limits, and the only memory beyond
// the planes is the flood's own list, which never holds more than the limit allows.
#pragma once

#include "pictures/InkBitmap.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pictures {

struct FloodPixel {
    int X = 0;
    int Y = 0;
};

// A component is small while it has at most MaxPixels pixels and its bounding box at most
// MaxBoxArea pixels.
struct FloodLimits {
    std::int64_t MaxPixels = 0;
    std::int64_t MaxBoxArea = INT64_MAX;
};

// Every small component of plane's set pixels is cleared from plane and then handed to onSmall
// with its pixels (in no set order). large must be an all-zero plane of plane's size; afterwards
// it holds the pixels of the large components that a flood reached. Throws std::bad_alloc, with
// plane unchanged, when the flood's list (MaxPixels + 1 pixels at most) cannot be had.
void ClearSmallComponents(InkBitmap& plane, InkBitmap& large, const FloodLimits& limits,
    const std::function<void(const std::vector<FloodPixel>&)>& onSmall);

} // namespace pictures
