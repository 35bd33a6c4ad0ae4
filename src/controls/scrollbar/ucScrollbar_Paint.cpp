// ucScrollbar's painting: the classic, flat, visual-style and user-drawn looks, the flat
// arrow painter, the track's checker pattern and the visual-style detection. Painting
// reads the part rectangles and flags and never changes state.
#include "ucScrollbar.h"

#include "Color.h"

namespace controls {

using namespace platform;

namespace {
constexpr const char* ScrollbarClass = "Scrollbar";

// Visual-style scroll-bar parts and states, with the platform's numbers.
enum ThemePart : int {
    SBP_ARROWBTN = 1,
    SBP_THUMBBTNHORZ = 2,
    SBP_THUMBBTNVERT = 3,
    SBP_LOWERTRACKHORZ = 4,
    SBP_UPPERTRACKHORZ = 5,
    SBP_LOWERTRACKVERT = 6,
    SBP_UPPERTRACKVERT = 7,
    SBP_GRIPPERHORZ = 8,
    SBP_GRIPPERVERT = 9,
};
enum ThemeState : int { SCRBS_NORMAL = 1, SCRBS_HOT = 2, SCRBS_PRESSED = 3, SCRBS_DISABLED = 4 };
// Arrow-button states come in groups of four (normal, hot, pressed, disabled) in the order
// up, down, left, right: ABS_UPNORMAL is 1, ABS_DOWNNORMAL 5, ABS_LEFTNORMAL 9, ABS_RIGHTNORMAL 13.
constexpr int ArrowStateBase(unsigned direction) {
    return static_cast<int>(direction) * 4;
}

// A thumb of at least this length carries a gripper in the visual style.
constexpr int GripperMinThumb = 16;

Color Sys(int index) {
    return SystemColor(index).value_or(Black);
}
} // namespace

PatternBrush ucScrollbar::CheckerBrush() {
    PatternBrush brush;
    for (std::size_t row = 0; row < brush.Rows.size(); ++row)
        brush.Rows[row] = row % 2 == 0 ? 0xAA : 0x55;
    return brush;
}

unsigned ucScrollbar::FirstArrowDirection() const {
    return Horizontal() ? DFCS_SCROLLLEFT : DFCS_SCROLLUP;
}

unsigned ucScrollbar::SecondArrowDirection() const {
    return Horizontal() ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN;
}

void ucScrollbar::DrawBar(Surface& surface) {
    const bool enabled = Enabled();
    switch (style_) {
    case 0:
        DrawClassic(surface, enabled);
        break;
    case 1:
        DrawFlat(surface, enabled);
        break;
    case 2:
        if (isThemed_)
            DrawThemed(surface, enabled);
        else
            DrawClassic(surface, enabled);
        break;
    case 3:
        DrawUser(surface);
        break;
    default:
        break; // only stored data can hold another style; it paints nothing
    }
}

// The track's unpressed look: the checker pattern in button highlight (1 bits) over button
// face (0 bits), the classic track's pair. A pressed segment is solid black.
void ucScrollbar::FillTrack(Surface& surface, const Rect& r, bool pressed) const {
    if (pressed) {
        surface.FillRect(r, Black);
        return;
    }
    Color text = surface.SetTextColor(Sys(COLOR_BTNFACE));
    Color back = surface.SetBkColor(Sys(COLOR_BTNHIGHLIGHT));
    surface.FillRect(r, checker_);
    surface.SetTextColor(text);
    surface.SetBkColor(back);
}

void ucScrollbar::DrawClassic(Surface& surface, bool enabled) {
    auto arrowFlags = [&](Part part, unsigned direction) {
        if (!enabled)
            return direction | DFCS_INACTIVE;
        return IsPressed(part) ? direction | DFCS_PUSHED | DFCS_FLAT : direction;
    };
    surface.DrawScrollArrow(firstArrow_, arrowFlags(PartFirstArrow, FirstArrowDirection()));
    surface.DrawScrollArrow(secondArrow_, arrowFlags(PartSecondArrow, SecondArrowDirection()));
    if (trackShown_) {
        FillTrack(surface, firstTrack_, enabled && IsPressed(PartFirstTrack));
        FillTrack(surface, secondTrack_, enabled && IsPressed(PartSecondTrack));
        // A plain raised button face, enabled or not.
        surface.FillRect(thumb_, Sys(COLOR_BTNFACE));
        surface.DrawEdge(thumb_, EDGE_RAISED, BF_RECT);
    }
    if (gapShown_)
        FillTrack(surface, gap_, false);
}

void ucScrollbar::DrawFlat(Surface& surface, bool enabled) {
    auto arrow = [&](const Rect& r, Part part, unsigned direction) {
        if (!enabled)
            surface.DrawScrollArrow(r, direction | DFCS_FLAT | DFCS_INACTIVE);
        else
            DrawFlatArrow(surface, r, direction, IsHot(part) ? 2 : IsPressed(part) ? 1 : 0);
    };
    arrow(firstArrow_, PartFirstArrow, FirstArrowDirection());
    arrow(secondArrow_, PartSecondArrow, SecondArrowDirection());
    if (trackShown_) {
        FillTrack(surface, firstTrack_, enabled && IsPressed(PartFirstTrack));
        FillTrack(surface, secondTrack_, enabled && IsPressed(PartSecondTrack));
        if (enabled && (IsHot(PartThumb) || IsPressed(PartThumb))) {
            surface.FillRect(thumb_, Sys(COLOR_BTNSHADOW));
        } else {
            // The resting and disabled thumb: a flat face in a one-pixel shadow frame.
            surface.FillRect(thumb_, Sys(COLOR_BTNFACE));
            surface.FrameRect(thumb_, Sys(COLOR_BTNSHADOW));
        }
    }
    if (gapShown_)
        FillTrack(surface, gap_, false);
}

void ucScrollbar::DrawFlatArrow(Surface& surface, const Rect& r, unsigned direction, int mode) {
    const int w = r.Width();
    const int h = r.Height();
    if (w <= 0 || h <= 0)
        return;
    // Both bitmaps live only for this arrow; they are released on every path.
    Surface mono(w, h, true);
    Surface colour(w, h);
    colour.DrawScrollArrow({ 0, 0, w, h }, direction | DFCS_FLAT);
    switch (mode) {
    case 1:
        colour.InvertRect(colour.Bounds());
        surface.BitBlt(r.Left, r.Top, w, h, colour, 0, 0);
        break;
    case 2: {
        // The glyph (button-text pixels) becomes 1 in the mask, everything else 0; the mask
        // then paints the glyph in highlight on a button all in shadow.
        colour.SetBkColor(Sys(COLOR_BTNTEXT));
        mono.BitBlt(0, 0, w, h, colour, 0, 0);
        Color back = surface.SetBkColor(Sys(COLOR_BTNHIGHLIGHT));
        Color text = surface.SetTextColor(Sys(COLOR_BTNSHADOW));
        surface.BitBlt(r.Left, r.Top, w, h, mono, 0, 0);
        surface.SetBkColor(back);
        surface.SetTextColor(text);
        break;
    }
    default:
        surface.BitBlt(r.Left, r.Top, w, h, colour, 0, 0);
        break;
    }
}

bool ucScrollbar::DrawThemePart(
    Surface& surface, const std::string& className, int part, int state, const Rect& r) {
    if (!visualStyles_)
        return false;
    return visualStyles_->DrawThemeBackground(surface, hWnd(), className, part, state, r);
}

void ucScrollbar::DrawThemed(Surface& surface, bool enabled) {
    // Hot is tested before pressed throughout.
    auto arrowState = [&](Part part, unsigned direction) {
        const int base = ArrowStateBase(direction);
        if (!enabled)
            return base + SCRBS_DISABLED;
        if (IsHot(part))
            return base + SCRBS_HOT;
        if (IsPressed(part))
            return base + SCRBS_PRESSED;
        return base + SCRBS_NORMAL;
    };
    auto trackState = [&](Part part) {
        if (!enabled)
            return static_cast<int>(SCRBS_DISABLED);
        return static_cast<int>(IsPressed(part) ? SCRBS_PRESSED : SCRBS_NORMAL);
    };
    const bool horizontal = Horizontal();
    const int upperTrack = horizontal ? SBP_UPPERTRACKHORZ : SBP_UPPERTRACKVERT;
    const int lowerTrack = horizontal ? SBP_LOWERTRACKHORZ : SBP_LOWERTRACKVERT;

    DrawThemePart(surface, ScrollbarClass, SBP_ARROWBTN, arrowState(PartFirstArrow, FirstArrowDirection()),
        firstArrow_);
    DrawThemePart(surface, ScrollbarClass, SBP_ARROWBTN, arrowState(PartSecondArrow, SecondArrowDirection()),
        secondArrow_);
    if (trackShown_) {
        DrawThemePart(surface, ScrollbarClass, upperTrack, trackState(PartFirstTrack), firstTrack_);
        DrawThemePart(surface, ScrollbarClass, lowerTrack, trackState(PartSecondTrack), secondTrack_);
        int thumbState = SCRBS_DISABLED;
        if (enabled)
            thumbState = IsHot(PartThumb) ? SCRBS_HOT : IsPressed(PartThumb) ? SCRBS_PRESSED : SCRBS_NORMAL;
        DrawThemePart(
            surface, ScrollbarClass, horizontal ? SBP_THUMBBTNHORZ : SBP_THUMBBTNVERT, thumbState, thumb_);
        if (thumbLength_ >= GripperMinThumb)
            DrawThemePart(
                surface, ScrollbarClass, horizontal ? SBP_GRIPPERHORZ : SBP_GRIPPERVERT, thumbState, thumb_);
    }
    if (gapShown_)
        DrawThemePart(surface, ScrollbarClass, upperTrack, enabled ? SCRBS_NORMAL : SCRBS_DISABLED, gap_);
}

void ucScrollbar::DrawUser(Surface& surface) {
    auto handler = OnPaint;
    if (!handler)
        return;
    auto raise = [&](const Rect& r, PaintPart part, PaintState state) {
        handler(surface, r.Left, r.Top, r.Right, r.Bottom, part, state);
    };
    auto state = [&](Part part, bool canBeHot) {
        if (canBeHot && IsHot(part))
            return StateHot;
        return IsPressed(part) ? StatePressed : StateNormal;
    };
    raise(firstArrow_, PaintFirstArrow, state(PartFirstArrow, true));
    raise(secondArrow_, PaintSecondArrow, state(PartSecondArrow, true));
    if (trackShown_) {
        raise(firstTrack_, PaintFirstTrack, state(PartFirstTrack, false));
        raise(secondTrack_, PaintSecondTrack, state(PartSecondTrack, false));
        raise(thumb_, PaintThumb, state(PartThumb, true));
    }
    if (gapShown_)
        raise(gap_, PaintGap, StateNormal);
}

void ucScrollbar::DetectVisualStyles() {
    isXP_ = false;
    isThemed_ = false;
    // This platform announces every change of style to its windows (the host turns it into
    // WM_THEMECHANGED), which is what the version test stood for; whether a style is
    // active is the visual-style service's to say.
    isXP_ = true;
    isThemed_ = VisualStyleActive();
}

bool ucScrollbar::VisualStyleActive() const {
    if (!visualStyles_)
        return false; // no visual-style library on this platform
    auto beforeNul = [](std::string text) {
        if (auto nul = text.find('\0'); nul != std::string::npos)
            text.resize(nul);
        return text;
    };
    const std::string themeFile = beforeNul(visualStyles_->CurrentThemeName());
    if (themeFile.empty())
        return false;
    return !beforeNul(visualStyles_->ThemeDisplayName(themeFile)).empty();
}

} // namespace controls
