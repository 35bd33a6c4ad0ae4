#include "Region.h"

#include <algorithm>
#include <cstdint>

namespace platform {

Region::Region(Rect bounds) {
    if (bounds.IsEmpty())
        return;
    spans_.reserve(static_cast<std::size_t>(bounds.Height()));
    for (int y = bounds.Top; y < bounds.Bottom; ++y)
        spans_.push_back({ y, bounds.Left, bounds.Right });
}

Region Region::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    Region region;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // The platform's region stops one pixel short of right and bottom.
    const Rect box { left, top, right - 1, bottom - 1 };
    if (box.IsEmpty())
        return region;
    // Corners beyond 16383 pixels are clamped too, so the products below fit in 64 bits.
    const std::int64_t ew = std::clamp(ellipseWidth, 0, std::min(box.Width(), 16383));
    const std::int64_t eh = std::clamp(ellipseHeight, 0, std::min(box.Height(), 16383));
    if (ew < 2 || eh < 2)
        return Region(box);

    // The corner ellipse is centred on pixel centres, (ew - 1) / 2 from the box's sides, with
    // half-axes a quarter pixel longer than that distance: the quarter keeps a pixel on the
    // middle of each flat side for even sizes and still cuts the corner pixel of a 3 x 3
    // ellipse. In quadrupled coordinates the half-axes are A = 2 ew - 1 and B = 2 eh - 1,
    // and a pixel at offsets (dx, dy) is inside when dx^2 B^2 + dy^2 A^2 <= A^2 B^2; integer
    // arithmetic keeps the shape exact.
    const std::int64_t a = 2 * ew - 1;
    const std::int64_t b = 2 * eh - 1;
    const std::int64_t limit = a * a * b * b;
    region.spans_.reserve(static_cast<std::size_t>(box.Height()));
    for (int y = box.Top; y < box.Bottom; ++y) {
        // Rows nearer the top or bottom than the ellipse's centre lie in the curve.
        const std::int64_t nearest = std::min(y - box.Top, box.Bottom - 1 - y);
        int inset = 0;
        if (2 * nearest < eh - 1) {
            const std::int64_t dy = 2 * (2 * nearest - (eh - 1));
            while (true) {
                const std::int64_t dx = 2 * (2LL * inset - (ew - 1));
                if (dx >= 0 || dx * dx * b * b + dy * dy * a * a <= limit)
                    break;
                ++inset;
            }
        }
        if (box.Left + inset < box.Right - inset)
            region.spans_.push_back({ y, box.Left + inset, box.Right - inset });
    }
    return region;
}

bool Region::Contains(int x, int y) const {
    auto it
        = std::lower_bound(spans_.begin(), spans_.end(), y, [](const Span& s, int row) { return s.Y < row; });
    for (; it != spans_.end() && it->Y == y; ++it)
        if (x >= it->Left && x < it->Right)
            return true;
    return false;
}

bool Region::IsEmpty() const {
    return spans_.empty();
}

Rect Region::Bounds() const {
    if (spans_.empty())
        return {};
    Rect r { spans_.front().Left, spans_.front().Y, spans_.front().Right, spans_.back().Y + 1 };
    for (const Span& s : spans_) {
        r.Left = std::min(r.Left, s.Left);
        r.Right = std::max(r.Right, s.Right);
    }
    return r;
}

std::vector<Rect> Region::Rectangles() const {
    std::vector<Rect> out;
    std::size_t i = 0;
    while (i < spans_.size()) {
        const Span& first = spans_[i];
        std::size_t j = i + 1;
        while (j < spans_.size() && spans_[j].Y == spans_[j - 1].Y + 1 && spans_[j].Left == first.Left
            && spans_[j].Right == first.Right)
            ++j;
        out.push_back({ first.Left, first.Y, first.Right, first.Y + static_cast<int>(j - i) });
        i = j;
    }
    return out;
}

} // namespace platform
