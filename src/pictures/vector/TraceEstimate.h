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

// The features of every path that a turdsize of turdSize may keep. With leaveOutDropped, the
// edges and starts of the 8-connected groups (of ink, or of paper) that potrace drops whole are
// left out (a flood over the bitmap, about a tenth of a second on 12 MP); without, only the
// shortest outline of a kept path bounds their number (a few milliseconds).
TraceFeatures CountTraceFeatures(const InkBitmap& bitmap, int turdSize, bool leaveOutDropped);

// EstimateTraceBytes from the features without leaving out the dropped groups: never below it,
// and enough where it already fits.
std::uint64_t QuickTraceBytesBound(const InkBitmap& bitmap, const TraceParameters& parameters);

} // namespace pictures
