// Window shapes. A region is a set of pixels, kept as one list of half-open spans per row.
#pragma once

#include "Geometry.h"

#include <vector>

namespace platform {

class Region {
public:
    Region() = default;
    explicit Region(Rect bounds);

    // A rectangle with rounded corners from (left, top) to (right, bottom), right and bottom
    // excluded, with corner ellipses of ellipseWidth x ellipseHeight; the rounded-rectangle
    // window region of the desktop platform, pixel for pixel.
    static Region RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

    bool Contains(int x, int y) const;
    bool IsEmpty() const;
    Rect Bounds() const;

    struct Span {
        int Y;
        int Left; // inclusive
        int Right; // exclusive
    };
    // Spans in row order; at most one span per row for the shapes built here.
    const std::vector<Span>& Spans() const { return spans_; }

    friend bool operator==(const Region&, const Region&) = default;

private:
    std::vector<Span> spans_;
};

} // namespace platform
