// The sketch engine's services over two in-memory surfaces, for runs without a window: the
// source and result panes are surfaces, the effect index is fixed, the buttons and labels
// go nowhere, and the progress percentage goes to an optional callback. Nothing happens
// between the engine's steps, so the engine makes the result whole, on the threads allowed.
#pragma once

#include "SketchServices.h"
#include "Surface.h"

#include <algorithm>
#include <functional>

namespace cli {

class SurfaceSketchServices : public sketch::SketchServices {
public:
    // source and result must outlive the services; ClearResult() gives result the size of
    // source, filled with background (white, the window background).
    SurfaceSketchServices(const platform::Surface& source, platform::Surface& result, int effectIndex,
        platform::Color background = platform::White);
    // The sketch replaces picture, which must outlive the services: no second buffer is made,
    // and the pixels the engine leaves unmarked become background.
    SurfaceSketchServices(
        platform::Surface& picture, int effectIndex, platform::Color background = platform::White);

    // Called with each percentage the engine reports.
    void OnProgress(std::function<void(int)> callback) { progress_ = std::move(callback); }
    // The threads the engine may use for a run (at least 1; 1 by default).
    void SetWorkerThreads(int threads) { threads_ = std::max(threads, 1); }

    platform::Size SourceSize() override;
    std::int32_t SourcePixel(int x, int y) override;
    sketch::SourcePixels SourceBuffer() override;
    void ClearResult() override;
    void SetResultPixel(int x, int y, platform::Color colour) override;
    sketch::ResultPixels ResultBuffer() override;
    int EffectIndex() override { return effectIndex_; }
    void SetPercentCaption(const std::string&) override { }
    void SetProgressValue(int value) override;
    void SetProgressVisible(bool) override { }
    void SetStartEnabled(bool) override { }
    void SetCancelEnabled(bool) override { }
    void SetClearEnabled(bool) override { }
    void Yield() override { }
    bool RunsUninterrupted() const override { return true; }
    int WorkerThreads() const override { return threads_; }
    bool ResultReplacesSource() const override { return replace_; }
    platform::Color ResultBackground() const override { return background_; }

private:
    const platform::Surface& source_;
    platform::Surface& result_;
    int effectIndex_;
    platform::Color background_;
    std::function<void(int)> progress_;
    int threads_ = 1;
    bool replace_ = false;
};

} // namespace cli
