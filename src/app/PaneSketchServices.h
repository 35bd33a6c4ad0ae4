// The sketch engine's services over the main window: the source and result panes through
// their raw pixels (no per-pixel calls into Qt), the effect index from hsDif, the progress
// display, the three run buttons, and the yield as one pass of the event queue.
#pragma once

#include "SketchServices.h"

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
    int EffectIndex() override;
    // A copy of hsDif's Value taken now: nothing can move the bar until the next yield.
    const int* EffectIndexValue() override;
    void SetPercentCaption(const std::string& caption) override;
    void SetProgressValue(int value) override;
    void SetProgressVisible(bool visible) override;
    void SetStartEnabled(bool enabled) override;
    void SetCancelEnabled(bool enabled) override;
    void SetClearEnabled(bool enabled) override;
    void Yield() override;

private:
    Quillmarrow_m& window_;
    int effectIndex_ = 0;
};

} // namespace app
