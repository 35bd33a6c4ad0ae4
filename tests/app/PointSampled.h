// The display reduction's point sampling written out plainly: the reference the window's
// reduced pictures are checked against.
#pragma once

#include "Surface.h"

namespace apptest {

// src shrunk to width x height: pixel (x, y) takes source column floor((2x + 1) * W / 2w), and
// rows alike.
inline platform::Surface PointSampled(const platform::Surface& src, int width, int height) {
    platform::Surface out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>((2LL * x + 1) * src.Width() / (2LL * width));
            const int sy = static_cast<int>((2LL * y + 1) * src.Height() / (2LL * height));
            out.SetPixel(x, y, static_cast<platform::Color>(src.GetPixel(sx, sy)));
        }
    return out;
}

} // namespace apptest
