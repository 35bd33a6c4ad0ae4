// A picture pane's view at a zoom other than 100 %: the display pixels of the part of the view
// last on the screen, kept, so that a repaint copies them rather than averaging the picture
// again (a 100-megapixel picture shown whole reads 100 million pixels for a full view).
//
// What the picture changes (a run, column by column or row by row) is made anew for those
// pixels alone, on a thread of the view's own (ZoomedViewWorker) while the window's thread goes
// on. Work is handed over in rounds, a few milliseconds apart while the picture changes (what
// a run just drew is then still in the processor's cache) and at the pane's repaint ticks,
// each round taking back what the last one made; made pixels are painted at the next tick.
// Until then the view shows what it showed. Anything that writes the picture's pixels first
// calls BeforeWrite() with where, and anything that moves or frees its memory WaitForWork(); a
// display pixel made from pixels on both sides of a changed area's right or bottom end (a run's
// next column, row) is left for the next round, so that the work seldom reads where a run
// writes next. A cleared picture fills what is kept with its background. Memory: one 32-bit
// word for each display pixel kept, at most the visible part's.
#pragma once

#include "Color.h"
#include "Geometry.h"
#include "PaneImage.h"
#include "ZoomedPixels.h"
#include "ZoomedViewWorker.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRegion>

#include <functional>

class QPainter;
class QRect;

namespace app {

class ZoomedPaneView {
public:
    // image: the pane's picture; repaint(area): display pixels newly made, to be painted.
    ZoomedPaneView(const PaneImage& image, std::function<void(const platform::Rect& area)> repaint);

    // Lets go of what is kept (a new zoom).
    void Reset();
    // The picture's pixels in area (picture pixels, half-open) changed.
    void PictureChanged(const platform::Rect& area);
    // Every pixel of the picture is background (a pixel value, 0x00BBGGRR) now.
    void PictureCleared(platform::Color background);
    // Before the picture's pixels in area are written: waits for work that reads them.
    void BeforeWrite(const platform::Rect& area);
    // Before the picture's memory is written throughout, moved or freed: waits for any work.
    void WaitForWork();
    // Paints area (display pixels, inside the view of the picture at mapping) from what is
    // kept, made first where it is missing. visible: the part of the view on the screen, kept
    // whole for the repaints to come.
    void Paint(QPainter& painter, const QRect& area, const QRect& visible, const ZoomMapping& mapping);
    // A round, at each of the pane's repaint ticks: takes what the worker made into what is kept
    // (and has it painted), then hands it what changed since, when it is free.
    void Round();
    // Whether the worker is at work: the pane's ticks go on until it is done.
    bool Working() const { return worker_.Busy(); }
    // A round as the picture changes, at most every RoundMs.
    void RoundAsChanged();
    // Whether what is kept shows the picture as it is: nothing changed since, nothing at work.
    bool Settled() const { return stale_.isEmpty() && deferred_.isEmpty() && !worker_.Busy(); }
    // Makes what is kept show the picture as it is, now, on this thread.
    void Settle();

private:
    // Makes the kept pixels of area (display pixels, inside keptArea_) on this thread.
    void Make(const platform::Rect& area);
    // Takes made work into what is kept, and has it painted.
    void Land();
    void StartWork();

    const PaneImage& image_;
    // Measured with bench_app_zoom (100 megapixels at the fitting zoom against 100 %): at 4 ms
    // pattern 1 runs as fast, pattern 2 (every pixel drawn in one pass) 5 to 10 % slower, its
    // drawing sharing the memory's bandwidth with the averaging; 1 or 2 ms cost pattern 2 more
    // in rounds, 16 ms (the ticks alone) cost pattern 1 a few percent.
    static constexpr int RoundMs = 4;
    QElapsedTimer sinceRound_;
    std::function<void(const platform::Rect&)> repaint_;
    ZoomMapping mapping_;
    QImage kept_;
    platform::Rect keptArea_;
    // Picture pixels changed since the kept pixels over them were made, as a few rectangles (a
    // run changes a band of columns, then of rows), their bounding one when they grow many;
    // and the ends left for the next round, made whole then.
    QRegion stale_;
    QRegion deferred_;
    ZoomedViewWorker worker_;
};

} // namespace app
