// The classic scroll-arrow frame control: face, border and a solid triangle glyph.
#include "Surface.h"

#include <algorithm>

namespace platform {

namespace {

Color Sys(int index) {
    return SystemColor(index).value_or(Black);
}

// Draws the triangle of depth t with its bounding box's top-left at (x, y). Up and down
// boxes are (2t - 1) x t, left and right boxes t x (2t - 1); row or column k from the tip
// is 2k + 1 pixels long.
void DrawTriangle(Surface& s, int x, int y, int t, unsigned direction, Color c) {
    for (int k = 0; k < t; ++k) {
        int length = 2 * k + 1;
        int offset = t - 1 - k;
        switch (direction) {
        case DFCS_SCROLLUP:
            s.FillRect({ x + offset, y + k, x + offset + length, y + k + 1 }, c);
            break;
        case DFCS_SCROLLDOWN:
            s.FillRect({ x + offset, y + t - 1 - k, x + offset + length, y + t - k }, c);
            break;
        case DFCS_SCROLLLEFT:
            s.FillRect({ x + k, y + offset, x + k + 1, y + offset + length }, c);
            break;
        default:
            s.FillRect({ x + t - 1 - k, y + offset, x + t - k, y + offset + length }, c);
            break;
        }
    }
}

} // namespace

void Surface::DrawScrollArrow(const Rect& r, unsigned flags) {
    if (r.IsEmpty())
        return;
    const unsigned direction = flags & 0x3u;
    const bool pushed = (flags & DFCS_PUSHED) != 0;

    FillRect(r, Sys(COLOR_BTNFACE));
    if (pushed || (flags & DFCS_FLAT))
        FrameRect(r, Sys(COLOR_BTNSHADOW));
    else
        DrawEdge(r, EDGE_RAISED, BF_RECT);

    const int t = (std::min(r.Width(), r.Height()) - 4) / 3;
    if (t < 1)
        return;
    const bool vertical = direction == DFCS_SCROLLUP || direction == DFCS_SCROLLDOWN;
    const int boxWidth = vertical ? 2 * t - 1 : t;
    const int boxHeight = vertical ? t : 2 * t - 1;
    int x = r.Left + (r.Width() - boxWidth) / 2;
    int y = r.Top + (r.Height() - boxHeight) / 2;
    if (pushed) {
        ++x;
        ++y;
    }
    if (flags & DFCS_INACTIVE) {
        DrawTriangle(*this, x + 1, y + 1, t, direction, Sys(COLOR_BTNHIGHLIGHT));
        DrawTriangle(*this, x, y, t, direction, Sys(COLOR_BTNSHADOW));
    } else {
        DrawTriangle(*this, x, y, t, direction, Sys(COLOR_BTNTEXT));
    }
}

} // namespace platform
