// Window shapes. A region is a set of pixels, kept as one list of half-open spans per row.
#pragma once

#include "Geometry.h"

#include <vector>

namespace platform {

class Region {
public:
    Region() = default;
    // Every pixel of a half-open rectangle; an empty rectangle gives an empty region.
    explicit Region(Rect bounds);

    // The rounded-rectangle window region (CreateRoundRectRgn): the pixels of the half-open
    // box (left, top)-(right - 1, bottom - 1) - the platform leaves out the right and bottom
    // coordinates once more - with each corner rounded by an ellipse of ellipseWidth x
    // ellipseHeight (each clamped to the box). A corner pixel belongs to the region when its
    // centre lies on or inside the ellipse centred (ew - 1) / 2, (eh - 1) / 2 pixels in from
    // the corner's sides with half-axes a quarter pixel longer than those distances. An
    // ellipse dimension under 2 keeps the corners square. So (0, 0, w + 1, h + 1, 3, 3)
    // covers a w x h window less exactly its four corner pixels.
    static Region RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

    bool Contains(int x, int y) const;
    bool IsEmpty() const;
    Rect Bounds() const;

    struct Span {
        int Y;
        int Left; // inclusive
        int Right; // exclusive
        friend bool operator==(const Span&, const Span&) = default;
    };
    // Spans in row order; at most one span per row for the shapes built here.
    const std::vector<Span>& Spans() const { return spans_; }
    // The same pixels as rectangles: runs of consecutive rows with equal spans become one
    // rectangle, in row order (what a host needs to build its own region type).
    std::vector<Rect> Rectangles() const;

    friend bool operator==(const Region&, const Region&) = default;

private:
    std::vector<Span> spans_;
};

} // namespace platform
