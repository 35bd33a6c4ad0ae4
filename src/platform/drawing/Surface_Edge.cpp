// 3D edges in the classic desktop look: up to two one-pixel rings, outside in.
#include "Surface.h"

namespace platform {

namespace {

Color Sys(int index) {
    return SystemColor(index).value_or(Black);
}

struct RingColors {
    Color TopLeft;
    Color BottomRight;
};

// The colours of one ring, or nothing when its two bits are both set or both clear.
bool RingFor(unsigned bits, bool outer, unsigned flags, RingColors& out) {
    bool raised = bits == 1;
    bool sunken = bits == 2;
    if (!raised && !sunken)
        return false;
    if (flags & BF_MONO) {
        Color c = Sys(outer ? COLOR_WINDOWFRAME : COLOR_WINDOW);
        out = { c, c };
        return true;
    }
    if (flags & BF_FLAT) {
        Color c = Sys(outer ? COLOR_BTNSHADOW : COLOR_BTNFACE);
        out = { c, c };
        return true;
    }
    bool soft = (flags & BF_SOFT) != 0;
    if (raised) {
        if (outer)
            out = { Sys(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW) };
        else
            out = { Sys(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW) };
    } else {
        if (outer)
            out = { Sys(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT) };
        else
            out = { Sys(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT) };
    }
    return true;
}

} // namespace

Rect Surface::DrawEdge(Rect r, unsigned edge, unsigned flags) {
    const Rect original = r;
    RingColors rings[2];
    int ringCount = 0;
    // Outer ring first; with no outer ring the inner one, in its own colours, takes the
    // outermost position.
    if (RingFor(edge & 0x3u, true, flags, rings[ringCount]))
        ++ringCount;
    if (RingFor((edge >> 2) & 0x3u, false, flags, rings[ringCount]))
        ++ringCount;

    for (int i = 0; i < ringCount && !r.IsEmpty(); ++i) {
        const RingColors& c = rings[i];
        if (flags & BF_TOP)
            FillRect({ r.Left, r.Top, r.Right, r.Top + 1 }, c.TopLeft);
        if (flags & BF_LEFT)
            FillRect({ r.Left, r.Top, r.Left + 1, r.Bottom }, c.TopLeft);
        if (flags & BF_BOTTOM)
            FillRect({ r.Left, r.Bottom - 1, r.Right, r.Bottom }, c.BottomRight);
        if (flags & BF_RIGHT)
            FillRect({ r.Right - 1, r.Top, r.Right, r.Bottom }, c.BottomRight);
        r = { r.Left + ((flags & BF_LEFT) ? 1 : 0), r.Top + ((flags & BF_TOP) ? 1 : 0),
            r.Right - ((flags & BF_RIGHT) ? 1 : 0), r.Bottom - ((flags & BF_BOTTOM) ? 1 : 0) };
    }
    if ((flags & BF_MIDDLE) && !r.IsEmpty())
        FillRect(r, Sys((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    return (flags & BF_ADJUST) ? r : original;
}

} // namespace platform
