/*
 * Shrinks a picture held in memory by taking single source pixels, with no blending, so each pixel
 * the stretch gives is a colour of the original.
 */
#include "DisplayReduction.h"

#include "ReductionRules.h"

namespace cli {

platform::Size ReducedSize(int width, int height, int percent) {
    return { platform::ReducedSide(width, percent), platform::ReducedSide(height, percent) };
}

platform::Surface ReduceForDisplay(const platform::Surface& full, int percent, platform::Color background) {
    if (percent == 100)
        return full;
    const platform::Size size = ReducedSize(full.Width(), full.Height(), percent);
    platform::Surface reduced(size.Width, size.Height);
    reduced.Clear(background);
    // Set before the stretch, which uses the mode the surface has at that moment.
    reduced.SetStretchMode(platform::StretchMode::ColorOnColor);
    reduced.StretchBlt(0, 0, size.Width, size.Height, full, 0, 0, full.Width(), full.Height());
    return reduced;
}

} // namespace cli
