// What a picture looks like at a zoom, pixel by pixel. A Width x Height picture is shown as
// ShownWidth x ShownHeight display pixels. Along each axis, display pixel X stands for the
// picture's pixels from floor(X * Width / ShownWidth) up to (not including) the first one of
// display pixel X + 1, and for that first pixel at least:
//   - shrinking, every picture pixel belongs to exactly one display pixel, which shows the
//     average of its pixels (an area average, as viewers show photographs);
//   - enlarging, a display pixel shows the one picture pixel it stands for (nearest neighbour),
//     so that the sketch's pixels stay sharp.
// Averages round to the nearest value, halves to even (platform::DivideHalfEven).
//
// Our own code rather than QImage::scaled or a resampling library: the window renders parts of
// the view only (what is visible, what a run has just changed), each of which must come out
// exactly as in the whole view, which a scale of a cut-out does not promise; and it must keep
// up with a run over a 100-megapixel picture (bench/app/ZoomedRunBench.cpp).
#pragma once

#include "Geometry.h"
#include "Surface.h"

#include <QImage>

namespace app {

struct ZoomMapping {
    int Width = 0;
    int Height = 0;
    int ShownWidth = 0;
    int ShownHeight = 0;

    // The picture pixels a display column (row) stands for, half-open.
    struct Span {
        int First = 0;
        int End = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    Span Column(int x) const { return SpanOf(x, ShownWidth, Width); }
    Span Row(int y) const { return SpanOf(y, ShownHeight, Height); }

    // The display pixels that stand for any picture pixel in area, clipped to the view.
    platform::Rect ShownArea(const platform::Rect& area) const;

    friend bool operator==(const ZoomMapping&, const ZoomMapping&) = default;

private:
    static Span SpanOf(int shown, int shownSide, int side);
    static int FirstShown(int picture, int shownSide, int side);
    static int LastShown(int picture, int shownSide, int side);
};

// Writes the display pixels of area (inside the view) of picture, whose size is the mapping's
// Width x Height, into out with area's top-left at at, as 0xFFRRGGBB words
// (QImage::Format_RGB32; out must hold them). A large area is shared out between threads, at
// most threads of them (the calling one included). False, out partly written, when there was
// not enough memory for the work (a few rows' sums).
bool RenderZoomed(const platform::Surface& picture, const ZoomMapping& mapping, const platform::Rect& area,
    QImage& out, platform::Point at, int threads = 8);

} // namespace app
