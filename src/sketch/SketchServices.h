// Everything the sketch engine needs from the window, and the only way it reaches it: the
// source pane P(0), the result pane P(1), the effect index, the progress display, three
// buttons and the event loop.
//
// Coordinates are pixels, origin top-left. Colours are 0x00BBGGRR. Between two calls of
// Yield() nothing but the engine touches the panes; during Yield() anything may change them,
// so the engine asks again for every size and view afterwards.
#pragma once

#include "Color.h"
#include "Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sketch {

// The source's own pixels: Height rows of Width pixels, row y starting at Pixels + y * Stride.
// Valid until the next Yield(). Pixels is null when the window does not offer them.
struct SourcePixels {
    const std::uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    std::ptrdiff_t Stride = 0;
    // Changes whenever the picture's content changes (a new image, a reduction), so that the
    // engine can tell when a luminance copy it keeps must be made afresh.
    std::uint64_t Generation = 0;
};

// The result's own pixels, laid out as SourcePixels and valid until the next Yield(). After
// writing through them the engine reports an area holding every pixel it wrote with
// ResultChanged() before it returns and before any yield that processes events.
struct ResultPixels {
    std::uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    std::ptrdiff_t Stride = 0;
};

class SketchServices {
public:
    virtual ~SketchServices() = default;

    // P(0)'s size in whole pixels.
    virtual platform::Size SourceSize() = 0;
    // P(0)'s pixel at (x, y); -1 outside the image.
    virtual std::int32_t SourcePixel(int x, int y) = 0;
    // Optional fast access to P(0)'s pixels; the default offers none.
    virtual SourcePixels SourceBuffer() { return {}; }

    // Clears P(1) to its background colour.
    virtual void ClearResult() = 0;
    // Sets P(1)'s pixel at (x, y); a point outside the image is ignored.
    virtual void SetResultPixel(int x, int y, platform::Color colour) = 0;
    // Optional fast access to P(1)'s pixels; the default offers none.
    virtual ResultPixels ResultBuffer() { return {}; }
    // A half-open area of P(1) holding every pixel written through ResultBuffer() since the last
    // report (one column or row per outer step).
    virtual void ResultChanged(const platform::Rect& area) { (void)area; }
    // Optional: called before the engine writes through ResultBuffer() inside area (a block of
    // staged columns, a row, a pixel), so that services that read the result on another thread
    // meanwhile can wait for it to be done with those pixels. The default does nothing.
    virtual void ResultAboutToChange(const platform::Rect& area) { (void)area; }

    // hsDif's current Value, read at every comparison.
    virtual int EffectIndex() = 0;
    // Optional: the address of a variable that always holds hsDif's current Value, valid until
    // the next Yield(); the engine then reads it there at every comparison instead of calling
    // EffectIndex(). The default offers none.
    virtual const int* EffectIndexValue() { return nullptr; }

    // lblPercent's caption.
    virtual void SetPercentCaption(const std::string& caption) = 0;
    // GradientProgressBar1's Value and Visible.
    virtual void SetProgressValue(int value) = 0;
    virtual void SetProgressVisible(bool visible) = 0;
    // Enabled of cmd_Start, cmd_Can and cmd_Clear.
    virtual void SetStartEnabled(bool enabled) = 0;
    virtual void SetCancelEnabled(bool enabled) = 0;
    virtual void SetClearEnabled(bool enabled) = 0;

    // True when nothing observes or changes a run between its steps: Yield() does nothing, no
    // cancel can come, the panes, their views and the effect index stay as they are for the
    // whole run. The engine may then make the result in any order, on several threads, and
    // report progress only now and then; the pixels are those of the step-by-step run. The
    // default is false: a window runs step by step.
    virtual bool RunsUninterrupted() const { return false; }
    // The threads a run that RunsUninterrupted() may use, the calling one included (at least 1).
    virtual int WorkerThreads() const { return 1; }
    // Optional, with RunsUninterrupted(): true when the result view is the source view itself
    // (the same pixels, size and stride), so that the sketch replaces the picture and no second
    // buffer is needed. Such services offer both views; ClearResult() leaves the pixels alone,
    // and the engine writes every pixel, those it leaves unmarked in ResultBackground().
    virtual bool ResultReplacesSource() const { return false; }
    virtual platform::Color ResultBackground() const { return platform::White; }

    // Optional: false when the next Yield() will process no events, so that nothing but the
    // engine can see or change the panes, the effect index or CancelRequested across it; that
    // Yield() then keeps to the answer. The engine may hold results back across such a yield
    // and write them to the result view later in a cheaper order; it writes all it holds before
    // any yield for which this says true, and before it returns. The default is true.
    virtual bool YieldProcessesEvents() { return true; }

    // Processes all pending user-interface events. Other handlers run here; they may set
    // CancelRequested, move hsDif, and resize or replace either pane.
    virtual void Yield() = 0;
};

} // namespace sketch
