/*
 * Appends curves to shared arrays; each curve's start index is taken before its kinds go in, with
 * three points added per kind.
 */
#include "pictures/TracedDrawing.h"

namespace pictures {

void TracedDrawing::AddCurve(
    bool hole, const SegmentKind* kinds, const TracedPoint* points, std::uint32_t segments) {
    Curves.push_back({ static_cast<std::uint32_t>(Kinds.size()), segments, hole });
    Kinds.insert(Kinds.end(), kinds, kinds + segments);
    Points.insert(Points.end(), points, points + 3 * static_cast<std::size_t>(segments));
}

} // namespace pictures
