// The window's display reduction for a picture held in memory: the same size rounding and
// the same point-sampling shrink, from the rules in ReductionRules.h.
#pragma once

#include "Geometry.h"
#include "Surface.h"

namespace cli {

// The reduced size of a width x height picture at percent, each side by platform::ReducedSide,
// the window's rule: 1001 x 667 at 33 gives 330 x 220; 5 x 5 at 10 gives 0 x 0. The row or
// column each reduced one shows is platform::SampledIndex, as the ColorOnColor stretch takes.
platform::Size ReducedSize(int width, int height, int percent);

// The picture as the source pane holds it after a reduction to percent: at 100 the picture
// itself, unresampled; otherwise a surface of ReducedSize, cleared to background and then
// given a point-sampled (ColorOnColor) stretch of the whole picture.
platform::Surface ReduceForDisplay(const platform::Surface& full, int percent, platform::Color background);

} // namespace cli
