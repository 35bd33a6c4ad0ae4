// The sketch engine's services over the main window: the source and result panes through
// their raw pixels (no per-pixel calls into Qt), the effect index from hsDif, the progress
// display, the three run buttons, and the yield as one pass of the event queue.
#pragma once

#include "SketchServices.h"

#include <QtGlobal>

#include <optional>

namespace app {

class Quillmarrow_m;

class PaneSketchServices : public sketch::SketchServices {
public:
    explicit PaneSketchServices(Quillmarrow_m& window)
        : window_(window) { }

    platform::Size SourceSize() override;
    std::int32_t SourcePixel(int x, int y) override;
    sketch::SourcePixels SourceBuffer() override;
    void ClearResult() override;
    void SetResultPixel(int x, int y, platform::Color colour) override;
    sketch::ResultPixels ResultBuffer() override;
    void ResultChanged(const platform::Rect& area) override;
    // The result pane's zoomed view may be reading those pixels on its own thread.
    void ResultAboutToChange(const platform::Rect& area) override;
    int EffectIndex() override;
    // A copy of hsDif's Value taken now: nothing can move the bar until the next yield.
    const int* EffectIndexValue() override;
    void SetPercentCaption(const std::string& caption) override;
    void SetProgressValue(int value) override;
    void SetProgressVisible(bool visible) override;
    void SetStartEnabled(bool enabled) override;
    void SetCancelEnabled(bool enabled) override;
    void SetClearEnabled(bool enabled) override;
    // One pass of the event queue, at most once a millisecond: a big picture has thousands of
    // steps a second, and a pass costs about as much as a step's sketch work, while input and
    // repaints need far fewer. Events never wait longer than a millisecond for their pass.
    void Yield() override;
    // Whether the next Yield() runs its pass; a test's YieldHook counts as one at every yield.
    bool YieldProcessesEvents() override;

    // The shortest time between two passes of the event queue, in nanoseconds.
    static constexpr qint64 PassIntervalNs = 1'000'000;

private:
    Quillmarrow_m& window_;
    int effectIndex_ = 0;
    // When the last pass ended, on the window's PassClockNs; empty before the first.
    std::optional<qint64> lastPassNs_;
    // The answer YieldProcessesEvents() gave, which the next Yield() keeps to.
    bool passDecided_ = false;
    bool passDue_ = true;

    bool PassDue() const;
};

} // namespace app
