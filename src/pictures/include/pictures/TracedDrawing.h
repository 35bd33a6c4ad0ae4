// The traced drawing: closed curves of potrace's two kinds of segment, in the bitmap's pixel
// coordinates (origin at the top-left corner, y downwards).
//
// Curves come in potrace's order: each outline is followed by its holes, and together they make
// one shape, to be filled with the nonzero rule (holes run the other way round). A shape inside a
// hole is a shape of its own, further on. Curve c's segments are [First, First + Segments); each
// segment has three points, Points[3 * s] to Points[3 * s + 2]:
//   Bezier: two control points, then the end point;
//   Corner: Points[3 * s] unused, then the corner, then the end point (two straight lines).
// A curve starts at its last segment's end point.
#pragma once

#include <cstdint>
#include <vector>

namespace pictures {

struct TracedPoint {
    float X = 0;
    float Y = 0;
};

enum class SegmentKind : std::uint8_t { Bezier = 0, Corner = 1 };

struct TracedCurve {
    std::uint32_t First = 0; // index of its first segment
    std::uint32_t Segments = 0; // at least 1
    bool Hole = false; // true for a hole in the outline before it
};

struct TracedDrawing {
    int Width = 0; // the traced bitmap's size in pixels
    int Height = 0;
    std::vector<TracedCurve> Curves;
    std::vector<SegmentKind> Kinds; // one per segment
    std::vector<TracedPoint> Points; // three per segment

    const TracedPoint& StartOf(const TracedCurve& curve) const {
        return Points[3 * (static_cast<std::size_t>(curve.First) + curve.Segments - 1) + 2];
    }
    // Appends a curve of `segments` segments: that many kinds, and three points for each.
    void AddCurve(bool hole, const SegmentKind* kinds, const TracedPoint* points, std::uint32_t segments);
};

} // namespace pictures
