// The window's display reduction for a picture held in memory: the same size rounding and
// the same point-sampling shrink.
#pragma once

#include "Geometry.h"
#include "Surface.h"

namespace cli {

// The reduced size of a width x height picture at percent: each side times percent, to the
// nearest whole number (halves to even), integer-divided by 100. 1001 x 667 at 33 gives
// 330 x 220; 5 x 5 at 10 gives 0 x 0.
platform::Size ReducedSize(int width, int height, int percent);

// The row (or column) of the full picture that row (or column) `index` of the reduced one
// shows, as the ColorOnColor stretch samples: floor((2 index + 1) full / (2 reduced)), for
// 0 <= index < reduced <= full.
int SampledIndex(int index, int reduced, int full);

// The picture as the source pane holds it after a reduction to percent: at 100 the picture
// itself, unresampled; otherwise a surface of ReducedSize, cleared to background and then
// given a point-sampled (ColorOnColor) stretch of the whole picture.
platform::Surface ReduceForDisplay(const platform::Surface& full, int percent, platform::Color background);

} // namespace cli
