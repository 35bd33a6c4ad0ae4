// Points, sizes and rectangles in pixels. Rectangles are half-open: a point lies inside when
// Left <= x < Right and Top <= y < Bottom.
#pragma once

#include <algorithm>

namespace platform {

struct Point {
    int X = 0;
    int Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    // Crossed edges count as empty just like equal ones, so a rectangle with a negative Width or
    // Height is caught here too.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    constexpr bool Contains(Point p) const { return Contains(p.X, p.Y); }
    constexpr Rect Intersected(const Rect& o) const {
        Rect r { std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
            std::min(Bottom, o.Bottom) };
        // Rectangles that do not overlap give crossed or equal edges: spans 0 to 4 and 6 to 9
        // yield Left 6 and Right 4. Returning all zeros makes every empty result equal under
        // operator==.
        if (r.IsEmpty())
            return {};
        return r;
    }
    // Negative amounts shrink, unchecked: a width of 4 with dx -3 becomes -2, which IsEmpty
    // reports.
    constexpr Rect Inflated(int dx, int dy) const { return { Left - dx, Top - dy, Right + dx, Bottom + dy }; }
    constexpr Rect Offset(int dx, int dy) const { return { Left + dx, Top + dy, Right + dx, Bottom + dy }; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace platform
