// What the trace's memory estimate reads from the bitmap: the boundary that potrace will follow
// and the number of its paths, less what the turdsize is sure to drop.
#pragma once

#include "pictures/InkBitmap.h"

#include <cstdint>

namespace pictures {

struct TraceFeatures {
    // Unit edges between ink and paper (the picture's outside counts as paper): the points of
    // potrace's paths.
    std::uint64_t Edges = 0;
    // Pixels where a path can start: ink with paper to the left and above, and paper with ink
    // to the left and above (a hole). At least the number of potrace's paths.
    std::uint64_t Starts = 0;
    // At most the number of paths kept: no more than Starts, and no more than Edges over the
    // shortest outline a kept path can have.
    std::uint64_t Paths = 0;
};

// The features of every path that a turdsize of turdSize may keep: the edges and starts of
// 8-connected groups (of ink, or of paper) whose bounding box holds at most turdSize pixels are
// left out, as potrace drops all of their paths.
TraceFeatures CountTraceFeatures(const InkBitmap& bitmap, int turdSize);

} // namespace pictures
