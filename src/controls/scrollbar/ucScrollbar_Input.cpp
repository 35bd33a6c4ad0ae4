// ucScrollbar's input: the hook's message table, presses, pointer moves, thumb dragging with
// its keep zone, release and cancel-mode, the delay, repeat and hover timers, and stepping.
#include "ucScrollbar.h"

#include "Messages.h"

#include <algorithm>
#include <limits>

namespace controls {

using namespace platform;

namespace {
// StepUp bounds its result only by max_ and StepDown only by min_, so a 64-bit value can still
// reach StepTo outside 32 bits on the other side; clamping keeps the narrowing from wrapping.
std::int32_t ClampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
// What a disabled window never receives on the desktop platform.
bool IsInputMessage(std::uint32_t msg) {
    return msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK
        || msg == WM_KEYDOWN || msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL;
}
} // namespace

// Runs once ahead of the host's handling and once after it, told apart by bBefore. The first pass
// consumes size and paint; everything else is acted on in the second.
void ucScrollbar::zSubclass_Proc(bool bBefore, bool& bHandled, LRESULT& lReturn, HWND lHWnd,
    std::uint32_t& uMsg, WPARAM& wParam, LPARAM& lParam) {
    if (lHWnd != hWnd())
        return;

    if (bBefore) {
        // Size and paint are the control's alone; the host never sees them.
        if (uMsg == WM_SIZE)
            RecalcLayout();
        else if (uMsg == WM_PAINT)
            DrawBar(host_.PaintSurface());
        else
            return;
        bHandled = true;
        lReturn = 0;
        return;
    }

    // A disabled window gets no pointer or key input on the desktop platform; a host that
    // still passes some on (the test host does) must not move a disabled bar.
    if (IsInputMessage(uMsg) && !Enabled())
        return;

    const int x = GetXLParam(lParam);
    const int y = GetYLParam(lParam);
    switch (uMsg) {
    case WM_SYSCOLORCHANGE:
        Repaint();
        break;
    // A cancelled drag ends like a released one: it keeps the value it reached and raises Change
    // if that differs from the start.
    case WM_CANCELMODE:
    case WM_LBUTTONUP:
        OnRelease();
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_MOUSEMOVE:
        OnPointerMove(wParam, x, y);
        break;
    case WM_LBUTTONDOWN:
        OnPress(wParam, x, y);
        break;
    case WM_LBUTTONDBLCLK:
        // The second click of a double click arrives as this message instead of a press;
        // a synthesised press makes it step like the first one.
        host_.InjectLeftButtonDown();
        break;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        break;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        OnWheel(GetWheelDelta(wParam), uMsg == WM_MOUSEHWHEEL);
        break;
    case WM_THEMECHANGED:
        DetectVisualStyles();
        // A copy is called, so the handler may replace ThemeChanged while it runs. Detection comes
        // first so that the handler finds the new style state.
        if (auto handler = ThemeChanged)
            handler();
        Repaint();
        break;
    default:
        break;
    }
}

void ucScrollbar::OnPress(WPARAM keyState, int x, int y) {
    if (keyState == 0)
        return;
    lastX_ = x;
    lastY_ = y;
    // Stays set until OnRelease, even while the pointer is off the part; moves and repeat ticks
    // act on this, not on what lies under the pointer.
    pressedPart_ = HitTest(x, y);
    switch (pressedPart_) {
    case PartFirstArrow:
        PressedFlag(PartFirstArrow) = true;
        hotFirstArrow_ = false;
        // Forced, so that the pressed arrow is painted even when the value already stands at its
        // limit.
        StepDown(smallChange_, true);
        break;
    case PartSecondArrow:
        PressedFlag(PartSecondArrow) = true;
        hotSecondArrow_ = false;
        StepUp(smallChange_, true);
        break;
    case PartFirstTrack:
        PressedFlag(PartFirstTrack) = true;
        StepDown(largeChange_, false);
        break;
    case PartSecondTrack:
        PressedFlag(PartSecondTrack) = true;
        StepUp(largeChange_, false);
        break;
    case PartThumb:
        // The distance from pointer to thumb edge, zero or negative: a thumb at 40 pressed at 47
        // gives -7, so a pointer at 60 puts the thumb at 53 and it doesn't jump.
        dragOffset_ = (Horizontal() ? thumb_.Left : thumb_.Top) - Along(x, y);
        dragStartValue_ = value_;
        PressedFlag(PartThumb) = true;
        hotThumb_ = false;
        Repaint();
        return;
    default:
        return;
    }
    // The press has already made one step; the repeat timer takes over once this delay has run
    // out. A thumb press returns earlier and starts no timer.
    RestartTimer(DelayTimerId, changeDelay_);
}

void ucScrollbar::OnPointerMove(WPARAM keyState, int x, int y) {
    lastX_ = x;
    lastY_ = y;

    if (keyState != 0) {
        switch (pressedPart_) {
        case PartFirstArrow:
        case PartSecondArrow: {
            // Leaving the arrow only lifts its pressed look. pressedPart_ is kept, so coming back
            // presses it again.
            bool inside = PartRect(pressedPart_).Contains(x, y);
            bool& flag = PressedFlag(pressedPart_);
            if (flag != inside) {
                flag = inside;
                Repaint();
            }
            break;
        }
        case PartThumb:
            DragStep();
            break;
        default:
            break;
        }
        return;
    }

    Part part = HitTest(x, y);
    bool* hot = HotFlag(part);
    if (!hot || *hot)
        return;
    // At most one part is hot at a time; OnHoverTick relies on this when it stops at the first hot
    // flag.
    hotFirstArrow_ = hotSecondArrow_ = hotThumb_ = false;
    *hot = true;
    Repaint();
    RestartTimer(HoverTimerId, HoverPeriod);
}

// Turns the pointer position into a thumb position, then a value. With a track from 16 to 116, a
// thumb of 20 and values 0 to 200, position 56 gives (56 - 16) / 80 * 200 = 100; position 110 is
// first limited to 96, which gives 200.
void ucScrollbar::DragStep() {
    const std::int32_t oldValue = value_;
    const std::int32_t oldPos = thumbPos_;

    if (keepZone_.Contains(lastX_, lastY_)) {
        std::int32_t pos = dragOffset_ + Along(lastX_, lastY_);
        if (pos < TrackStart())
            pos = TrackStart();
        if (pos + thumbLength_ > TrackEnd())
            pos = TrackEnd() - thumbLength_;
        thumbPos_ = pos;
        value_ = ValueFromThumbPos();
    } else {
        // Strayed too far: the thumb goes back to where the drag began.
        value_ = dragStartValue_;
        thumbPos_ = ThumbPosFromValue();
    }

    if (thumbPos_ == oldPos)
        return;
    PlaceThumb();
    Repaint();
    // Several thumb positions can share one value, so the thumb may move without a Scroll. Change
    // waits for OnRelease.
    if (value_ != oldValue)
        RaiseScroll();
}

void ucScrollbar::OnRelease() {
    StopTimer(HoverTimerId);
    StopTimer(DelayTimerId);
    StopTimer(RepeatTimerId);
    // Must run before pressedPart_ is cleared. Arrow and track steps raised their Change in
    // StepTo, so only a drag still owes one.
    if (pressedPart_ == PartThumb && value_ != dragStartValue_)
        RaiseChange();
    pressedPart_ = PartNone;
    pressed_.fill(false);
    // A drag leaves the thumb at the pointer's pixel; this moves it to the position its value maps
    // to.
    thumbPos_ = ThumbPosFromValue();
    PlaceThumb();
    Repaint();
}

void ucScrollbar::OnTimer(std::uintptr_t id) {
    switch (id) {
    case DelayTimerId:
        // Window timers keep firing until killed, so the delay is ended by hand. changeFrequency_
        // is used as a period in milliseconds.
        StopTimer(DelayTimerId);
        RestartTimer(RepeatTimerId, changeFrequency_);
        break;
    case RepeatTimerId:
        OnRepeatTick();
        break;
    case HoverTimerId:
        OnHoverTick();
        break;
    default:
        break;
    }
}

void ucScrollbar::OnRepeatTick() {
    const int along = Along(lastX_, lastY_);
    switch (pressedPart_) {
    case PartFirstArrow:
        // Outside the arrow the repeat waits for the pointer to come back.
        if (firstArrow_.Contains(lastX_, lastY_) && !StepDown(smallChange_, false))
            StopTimer(RepeatTimerId);
        break;
    case PartSecondArrow:
        if (secondArrow_.Contains(lastX_, lastY_) && !StepUp(smallChange_, false))
            StopTimer(RepeatTimerId);
        break;
    case PartFirstTrack:
        // Paging stops where the thumb reaches the pointer and resumes if it moves on.
        if (along < thumbPos_) {
            PressedFlag(PartFirstTrack) = true;
            StepDown(largeChange_, false);
        } else {
            PressedFlag(PartFirstTrack) = false;
            Repaint();
        }
        break;
    case PartSecondTrack:
        // Compares the thumb's far edge: at 40 with length 20 and the pointer at 75, 60 < 75 pages
        // on; at 56 the edge is 76 and paging pauses. The timer keeps running.
        if (thumbPos_ + thumbLength_ < along) {
            PressedFlag(PartSecondTrack) = true;
            StepUp(largeChange_, false);
        } else {
            PressedFlag(PartSecondTrack) = false;
            Repaint();
        }
        break;
    default:
        break;
    }
}

void ucScrollbar::OnHoverTick() {
    // Asks for the live cursor, because a pointer that has left the window may send no more moves
    // to update lastX_ and lastY_.
    const Point p = host_.ScreenToClient(host_.CursorPos());
    for (Part part : { PartFirstArrow, PartSecondArrow, PartThumb }) {
        bool* hot = HotFlag(part);
        if (!*hot)
            continue;
        if (!PartRect(part).Contains(p)) {
            *hot = false;
            StopTimer(HoverTimerId);
            Repaint();
        }
        return;
    }
}

bool ucScrollbar::StepDown(std::int32_t amount, bool force) {
    // Subtracts in 64 bits so that a value near the 32-bit minimum can't overflow before min_
    // limits it.
    return StepTo(std::max<std::int64_t>(static_cast<std::int64_t>(value_) - amount, min_), force);
}

bool ucScrollbar::StepUp(std::int32_t amount, bool force) {
    return StepTo(std::min<std::int64_t>(static_cast<std::int64_t>(value_) + amount, max_), force);
}

// Returns whether the value moved, which the arrow repeat uses to stop at a limit. The thumb is
// placed before Change is raised, so a handler finds value and geometry in step; force adds a
// repaint but never a Change.
bool ucScrollbar::StepTo(std::int64_t next, bool force) {
    const std::int32_t old = value_;
    value_ = ClampToInt32(next);
    if (value_ == old && !force)
        return false;
    const bool changed = value_ != old;
    if (changed) {
        thumbPos_ = ThumbPosFromValue();
        PlaceThumb();
    }
    Repaint();
    if (changed)
        RaiseChange();
    return changed;
}

void ucScrollbar::RestartTimer(std::uintptr_t id, std::int32_t milliseconds) {
    Window& window = host_.OwnWindow();
    window.KillTimer(id);
    // A negative interval becomes 0; cast directly, -1 would turn into 4294967295 milliseconds.
    window.SetTimer(id, static_cast<std::uint32_t>(std::max(milliseconds, 0)));
}

void ucScrollbar::StopTimer(std::uintptr_t id) {
    host_.OwnWindow().KillTimer(id);
}

bool& ucScrollbar::PressedFlag(Part part) {
    return pressed_[static_cast<std::size_t>(part)];
}

// Null for parts with no hot look, such as the tracks. OnPointerMove tests for it; OnHoverTick
// asks only for the three parts that have a flag.
bool* ucScrollbar::HotFlag(Part part) {
    switch (part) {
    case PartFirstArrow:
        return &hotFirstArrow_;
    case PartSecondArrow:
        return &hotSecondArrow_;
    case PartThumb:
        return &hotThumb_;
    default:
        return nullptr;
    }
}

} // namespace controls
