// GradientProgressBar drawing: the frame image, the full-length bar image, and the value's
// share of the bar copied over the frame onto the control.
#include "GradientProgressBar.h"

#include "Numbers.h"
#include "mGradient.h"

#include <algorithm>
#include <cmath>

namespace controls {

namespace {

using platform::Color;
using platform::Rect;

Color Translate(Color c) {
    return platform::TranslateColorOrBlack(c);
}

// A one-pixel outline just inside r in the translated colour.
void FrameRectColor(platform::Surface& surface, const Rect& r, Color c) {
    surface.FrameRect(r, Translate(c));
}

// Depth of each gradient band along the bar's long edges, and the block pattern.
constexpr int BandDepth = 6;
constexpr int BlockLength = 6;
constexpr int GapLength = 2;
constexpr int BlockPitch = BlockLength + GapLength;

struct BarGeometry {
    int Left;
    int Top;
    int Width;
    int Height;
};

} // namespace

Color GradientProgressBar::BlendColors(Color a, Color b, std::uint8_t amount) {
    const Color ca = Translate(a);
    const Color cb = Translate(b);
    auto channel = [amount](int from, int to) {
        return static_cast<int>(platform::RoundHalfEven((to - from) / 255.0 * amount + from));
    };
    return platform::Rgb(channel(platform::RedOf(ca), platform::RedOf(cb)),
        channel(platform::GreenOf(ca), platform::GreenOf(cb)),
        channel(platform::BlueOf(ca), platform::BlueOf(cb)));
}

void GradientProgressBar::DrawFrameImage() {
    shownLength_ = -1;
    ++counters_.FrameImages;
    const platform::Size size = host_.ClientSize();
    const int w = size.Width;
    const int h = size.Height;
    frameSurface_.Resize(w, h);
    clientRect_ = { 0, 0, w, h };
    frameSurface_.FillRect(clientRect_, Translate(backColor_));

    using namespace platform;
    switch (borderStyle_) {
    case 1:
        frameSurface_.DrawEdge(clientRect_, BDR_RAISEDOUTER, BF_SOFT | BF_RECT);
        break;
    case 2:
        frameSurface_.DrawEdge(clientRect_, EDGE_RAISED, BF_SOFT | BF_RECT);
        break;
    case 3:
        frameSurface_.DrawEdge(clientRect_, BDR_SUNKENOUTER, BF_SOFT | BF_RECT);
        break;
    case 4:
        frameSurface_.DrawEdge(clientRect_, EDGE_SUNKEN, BF_SOFT | BF_RECT);
        break;
    case 5:
        frameSurface_.DrawEdge(clientRect_, EDGE_BUMP, BF_SOFT | BF_RECT);
        break;
    case 6:
        frameSurface_.DrawEdge(clientRect_, EDGE_ETCHED, BF_RECT);
        break;
    case 7:
        FrameRectColor(frameSurface_, clientRect_, borderColor_);
        break;
    case 8:
        // Three outlines, each over the previous: a soft inner ring of two blends towards
        // the background inside a ring in the border colour.
        FrameRectColor(frameSurface_, { 2, 2, w - 1, h - 1 }, BlendColors(borderColor_, backColor_, 228));
        FrameRectColor(frameSurface_, { 1, 1, w, h }, BlendColors(borderColor_, backColor_, 147));
        FrameRectColor(frameSurface_, clientRect_, borderColor_);
        break;
    default:
        break;
    }
}

void GradientProgressBar::DrawBarImage() {
    shownLength_ = -1;
    ++counters_.BarImages;
    const platform::Size size = host_.ClientSize();
    const int w = size.Width;
    const int h = size.Height;
    const int s = space_;
    const bool horizontal = IsHorizontal();

    // The bar's place inside the frame of each style; any other style keeps the last one.
    BarGeometry g { barLeft_, barTop_, BarWidth(), BarHeight() };
    switch (borderStyle_) {
    case 0:
        g = { s, s, w - 2 * s, h - 2 * s };
        break;
    case 1:
    case 3:
    case 7:
        g = { s + 1, s + 1, w - 2 - 2 * s, h - 2 - 2 * s };
        break;
    case 2:
    case 4:
    case 5:
        g = { s + 2, s + 2, w - 4 - 2 * s, h - 4 - 2 * s };
        break;
    case 6:
        g = { s + 1, s + 1, w - 3 - 2 * s, h - 3 - 2 * s };
        break;
    case 8:
        if (horizontal)
            g = { s + 3, s + 3, w - 5 - 2 * s, h - 6 - 2 * s };
        else
            g = { s + 3, s + 2, w - 5 - 2 * s, h - 5 - 2 * s };
        break;
    default:
        break;
    }
    barLeft_ = g.Left;
    barTop_ = g.Top;
    barRect_ = { 0, 0, g.Width, g.Height };

    const int barW = g.Width;
    const int barH = g.Height;
    const Color back = Translate(backColor_);
    const Color body = Translate(barColor_);
    barSurface_.Resize(barW, barH);
    barSurface_.FillRect(barRect_, body);

    // The second band is drawn over the first where a shallow bar makes them overlap.
    if (horizontal) {
        GradientFill(barSurface_, 0, 0, barW, BandDepth, Translate(barColorTop_), body, 1);
        GradientFill(barSurface_, 0, barH - BandDepth, barW, BandDepth, body, Translate(barColorBottom_), 1);
    } else {
        GradientFill(barSurface_, 0, 0, BandDepth, barH, Translate(barColorTop_), body, 0);
        GradientFill(barSurface_, barW - BandDepth, 0, BandDepth, barH, body, Translate(barColorBottom_), 0);
    }

    // Blocks of 6 pixels with 2-pixel gaps, counted from the bar's start (its bottom when
    // vertical).
    if (style_ == 0 || style_ == 1) {
        if (horizontal) {
            for (std::int64_t x = BlockLength; x <= barW; x += BlockPitch)
                barSurface_.FillRect({ static_cast<int>(x), 0, static_cast<int>(x) + GapLength, barH }, back);
        } else {
            for (std::int64_t y = std::int64_t { barH } - BlockLength; y >= 0; y -= BlockPitch)
                barSurface_.FillRect({ 0, static_cast<int>(y) - GapLength, barW, static_cast<int>(y) }, back);
        }
    }
}

int GradientProgressBar::PaintedLength() const {
    const std::int64_t length = IsHorizontal() ? BarWidth() : BarHeight();
    const std::int64_t range = std::int64_t { maxValue_ } - minValue_;
    // An empty range shows an empty bar; so does a value below the range (only the mouse
    // path stores one), which would give a negative length.
    if (length <= 0 || range == 0)
        return 0;
    const double share
        = static_cast<double>(std::int64_t { value_ } - minValue_) / static_cast<double>(range);
    const double len = platform::RoundHalfEven(share * static_cast<double>(length));
    if (!(len > 0))
        return 0;
    // Rounding up to whole blocks only lengthens the bar, so a length at or past the end is
    // the whole bar either way.
    if (len >= static_cast<double>(length))
        return static_cast<int>(length);
    std::int64_t n = static_cast<std::int64_t>(len);
    // Style 0 always ends after a whole block and its gap.
    if (style_ == 0 && n % BlockPitch != 0)
        n = (n / BlockPitch + 1) * BlockPitch;
    return static_cast<int>(std::min(n, length));
}

void GradientProgressBar::CopyImagesToControl() {
    platform::Surface& target = host_.PaintSurface();
    target.BitBlt(0, 0, frameSurface_.Width(), frameSurface_.Height(), frameSurface_, 0, 0);
    ++counters_.BlockCopies;

    const int len = PaintedLength();
    shownLength_ = len;
    if (len == 0)
        return;
    if (IsHorizontal()) {
        target.BitBlt(barLeft_, barTop_, len, BarHeight(), barSurface_, 0, 0);
    } else {
        // A vertical bar grows upward from the bottom, anchored at the control's height.
        const int h = host_.ClientSize().Height;
        target.BitBlt(barLeft_, h - len - barTop_, BarWidth(), len, barSurface_, 0, BarHeight() - len);
    }
    ++counters_.BlockCopies;
}

void GradientProgressBar::CopyChangedLength(int len) {
    platform::Surface& target = host_.PaintSurface();
    const int shorter = std::min(len, shownLength_);
    const int longer = std::max(len, shownLength_);
    if (IsHorizontal()) {
        if (len < shownLength_)
            target.BitBlt(barLeft_ + len, barTop_, longer - shorter, BarHeight(), frameSurface_,
                barLeft_ + len, barTop_);
        ++counters_.BlockCopies;
        if (len > shownLength_)
            target.BitBlt(
                barLeft_ + shorter, barTop_, longer - shorter, BarHeight(), barSurface_, shorter, 0);
    } else {
        // Rows counted from the bottom: the bar's row k from its foot sits at h - barTop_ - 1 - k.
        const int h = host_.ClientSize().Height;
        const int top = h - barTop_ - longer;
        if (len < shownLength_)
            target.BitBlt(barLeft_, top, BarWidth(), longer - shorter, frameSurface_, barLeft_, top);
        ++counters_.BlockCopies;
        if (len > shownLength_)
            target.BitBlt(barLeft_, top, BarWidth(), longer - shorter, barSurface_, 0, BarHeight() - longer);
    }
    if (len > 0)
        ++counters_.BlockCopies;
}

void GradientProgressBar::PaintValue() {
    if (!initialized_)
        return;
    const int len = PaintedLength();
    if (shownLength_ >= 0)
        CopyChangedLength(len);
    else
        CopyImagesToControl();
    shownLength_ = len;
    host_.Invalidate();
}

} // namespace controls
