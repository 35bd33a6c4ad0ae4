// ucScrollbar's geometry: the arrows, track segments, thumb and gap from the client size
// and the value model, and the mapping between thumb position and value. All rectangles
// span the whole client size across the bar.
#include "ucScrollbar.h"

#include "Numbers.h"

namespace controls {

using namespace platform;

void ucScrollbar::RecalcLayout() {
    LayoutButtons();
    thumbLength_ = ThumbLength();
    thumbPos_ = ThumbPosFromValue();
    PlaceThumb();
    Repaint();
}

void ucScrollbar::LayoutButtons() {
    Size client = host_.ClientSize();
    const int length = Horizontal() ? client.Width : client.Height;
    const int m = showButtons_ ? host_.ScrollArrowSize() : 0;
    // An interval [from, to) along the bar as a rectangle across the whole client.
    auto span = [&](int from, int to) {
        return Horizontal() ? Rect { from, 0, to, client.Height } : Rect { 0, from, client.Width, to };
    };

    trackShown_ = false;
    gapShown_ = false;
    gap_ = {};
    if (length >= 2 * m + 8) {
        trackShown_ = true;
        firstArrow_ = span(0, m);
        secondArrow_ = span(length - m, length);
    } else if (length > 2 * m) {
        firstArrow_ = span(0, m);
        secondArrow_ = span(length - m, length);
        gapShown_ = true;
        gap_ = span(m, length - m);
    } else {
        // Too short for full arrows: two halves, with the odd pixel as a gap between them.
        const int half = length / 2;
        const int odd = length % 2;
        firstArrow_ = span(0, half);
        secondArrow_ = span(half + odd, length);
        if (odd) {
            gapShown_ = true;
            gap_ = span(half, half + 1);
        }
    }

    const Rect clientRect { 0, 0, client.Width, client.Height };
    keepZone_ = Horizontal() ? clientRect.Inflated(KeepZoneAlong, KeepZoneAcross)
                             : clientRect.Inflated(KeepZoneAcross, KeepZoneAlong);

    if (!trackShown_) {
        firstTrack_ = {};
        secondTrack_ = {};
        thumb_ = {};
    }
}

std::int32_t ucScrollbar::TrackStart() const {
    return Horizontal() ? firstArrow_.Right : firstArrow_.Bottom;
}

std::int32_t ucScrollbar::TrackEnd() const {
    return Horizontal() ? secondArrow_.Left : secondArrow_.Top;
}

std::int32_t ucScrollbar::ThumbLength() const {
    const std::int64_t track = static_cast<std::int64_t>(TrackEnd()) - TrackStart();
    // A zero divisor comes only from stored data (LargeChange 0, or a negative range of
    // exactly one page); the thumb then takes its minimum length.
    auto pages = TruncDiv(range_, largeChange_);
    if (!pages)
        return MinThumbLength;
    auto length = TruncDiv(track, *pages + 1);
    if (!length || *length < MinThumbLength)
        return MinThumbLength;
    return static_cast<std::int32_t>(*length);
}

std::int32_t ucScrollbar::ThumbPosFromValue() const {
    const std::int32_t trackStart = TrackStart();
    if (range_ == 0)
        return trackStart; // the thumb fills the track
    const double travel = static_cast<double>(TrackEnd()) - trackStart - thumbLength_;
    const double p = travel / static_cast<double>(range_) * (static_cast<double>(value_) - min_) + trackStart;
    return ToInt32(p).value_or(trackStart);
}

std::int32_t ucScrollbar::ValueFromThumbPos() const {
    const std::int32_t trackStart = TrackStart();
    const std::int64_t travel = static_cast<std::int64_t>(TrackEnd()) - trackStart - thumbLength_;
    if (travel == 0)
        return min_;
    const double v = (static_cast<double>(thumbPos_) - trackStart) / static_cast<double>(travel)
            * static_cast<double>(range_)
        + min_;
    return ToInt32(v).value_or(min_);
}

void ucScrollbar::PlaceThumb() {
    if (!trackShown_)
        return;
    const int start = TrackStart();
    const int end = TrackEnd();
    const int thumbEnd = thumbPos_ + thumbLength_;
    if (Horizontal()) {
        firstTrack_ = { start, 0, thumbPos_, firstArrow_.Bottom };
        secondTrack_ = { thumbEnd, 0, end, secondArrow_.Bottom };
        thumb_ = { thumbPos_, 0, thumbEnd, secondArrow_.Bottom };
    } else {
        firstTrack_ = { 0, start, firstArrow_.Right, thumbPos_ };
        secondTrack_ = { 0, thumbEnd, secondArrow_.Right, end };
        thumb_ = { 0, thumbPos_, secondArrow_.Right, thumbEnd };
    }
}

ucScrollbar::Part ucScrollbar::HitTest(int x, int y) const {
    if (firstArrow_.Contains(x, y))
        return PartFirstArrow;
    if (secondArrow_.Contains(x, y))
        return PartSecondArrow;
    if (firstTrack_.Contains(x, y))
        return PartFirstTrack;
    if (secondTrack_.Contains(x, y))
        return PartSecondTrack;
    if (thumb_.Contains(x, y))
        return PartThumb;
    return PartNone;
}

const Rect& ucScrollbar::PartRect(Part part) const {
    static const Rect none {};
    switch (part) {
    case PartFirstArrow:
        return firstArrow_;
    case PartSecondArrow:
        return secondArrow_;
    case PartFirstTrack:
        return firstTrack_;
    case PartSecondTrack:
        return secondTrack_;
    case PartThumb:
        return thumb_;
    default:
        return none;
    }
}

} // namespace controls
