// The engine's own access to the panes and the steps both patterns share. Internal to the
// engine.
//
// Source and result are reached through the windows' fast views when offered, else pixel by
// pixel through the services. Both are asked for afresh after every yield, so a pane resized or
// replaced meanwhile is never read or written out of its bounds.
#pragma once

#include "SketchEngine.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace sketch::detail {

class SourceReader {
public:
    SourceReader(SketchServices& services, GreyColumns& grey)
        : services_(services)
        , grey_(grey) { }

    // Takes the source view again; call at the start and after every yield.
    void Refresh();

    // The colour at (x, y); -1 outside.
    std::int32_t Pixel(int x, int y) const {
        if (view_.Pixels == nullptr)
            return services_.SourcePixel(x, y);
        if (x < 0 || y < 0 || x >= view_.Width || y >= view_.Height)
            return -1;
        return static_cast<std::int32_t>(view_.Pixels[y * view_.Stride + x]);
    }

    // Grey levels of column x, top to bottom, and how many there are; null when the source offers
    // no view or x is outside it (then use Pixel()).
    const std::uint8_t* LuminanceColumn(int x, int& rows);

    // Grey levels of row y, left to right, and how many there are; null as for LuminanceColumn.
    const std::uint8_t* LuminanceRow(int y, int& width);

private:
    // Makes grey_ for the current view unless it is already for it; false when unusable.
    bool EnsureGrey();
    bool BuildColumns();

    SketchServices& services_;
    GreyColumns& grey_;
    SourcePixels view_;
};

class ResultWriter {
public:
    explicit ResultWriter(SketchServices& services)
        : services_(services) { }

    // Takes the result view again; call at the start and after every yield.
    void Refresh() { view_ = services_.ResultBuffer(); }

    void Set(int x, int y, platform::Color colour) {
        if (view_.Pixels == nullptr) {
            services_.SetResultPixel(x, y, colour);
            return;
        }
        if (x < 0 || y < 0 || x >= view_.Width || y >= view_.Height)
            return;
        view_.Pixels[y * view_.Stride + x] = colour;
        wrote_ = true;
    }

    // Column x of the result view for direct writes: its first pixel, the rows it holds and
    // the step between rows. Null when there is no view; rows is 0 when x lies outside it.
    // The caller writes the rows it covers and then calls StepArea as after Set.
    std::uint32_t* Column(int x, int& rows, std::ptrdiff_t& stride) {
        rows = 0;
        stride = view_.Stride;
        if (view_.Pixels == nullptr)
            return nullptr;
        if (x < 0 || x >= view_.Width || view_.Height <= 0)
            return view_.Pixels;
        rows = view_.Height;
        wrote_ = true;
        return view_.Pixels + x;
    }

    // Called after each column or row with the area it may have written.
    void StepArea(const platform::Rect& area) {
        if (!wrote_)
            return;
        wrote_ = false;
        if (changed_.Right <= changed_.Left) {
            changed_ = area;
            return;
        }
        changed_.Left = std::min(changed_.Left, area.Left);
        changed_.Top = std::min(changed_.Top, area.Top);
        changed_.Right = std::max(changed_.Right, area.Right);
        changed_.Bottom = std::max(changed_.Bottom, area.Bottom);
    }

    // Reports what was written through the view since the last report.
    void Flush();

private:
    SketchServices& services_;
    ResultPixels view_;
    bool wrote_ = false;
    platform::Rect changed_;
};

// The effect index, through the window's variable when it offers one.
class EffectReader {
public:
    explicit EffectReader(SketchServices& services)
        : services_(services) { }
    // Takes the variable's address again; call at the start and after every yield.
    void Refresh() { value_ = services_.EffectIndexValue(); }
    int Read() const { return value_ ? *value_ : services_.EffectIndex(); }
    // The window's variable, or null when D must be asked for through the services.
    const int* Variable() const { return value_; }

private:
    SketchServices& services_;
    const int* value_ = nullptr;
};

// What a pattern works with: the panes and the effect index.
struct Access {
    SourceReader Source;
    ResultWriter Result;
    EffectReader Effect;

    Access(SketchServices& services, GreyColumns& grey)
        : Source(services, grey)
        , Result(services)
        , Effect(services) { }
    void Refresh() {
        Source.Refresh();
        Result.Refresh();
        Effect.Refresh();
    }
};

// A checked dimension: the value when it fits the scan coordinates, else empty. A negative size
// counts as 0.
std::optional<int> ScanDimension(int value);

SketchResult TooLargeResult();

// The common start: buttons, progress bar, cleared result, progress figures.
void CommonStart(SketchServices& services, SketchRunState& state, std::int32_t progressTotal);

// One outer step's bookkeeping: report the writes, count, show the percentage, yield, take the
// views again. Returns false when the run is to end because of a cancel.
bool OuterStep(SketchServices& services, SketchRunState& state, Access& access);

// One outer loop, steps 0 to last: each step records its index in coordinate, takes the step's
// bookkeeping (a cancel ends the run), then runs pass(index, extent) over the extent the source
// has after that yield (extentOf picks width or height). Empty when the loop ran to its end.
template <class ExtentOf, class Pass>
std::optional<SketchResult> OuterLoop(SketchServices& services, SketchRunState& state, Access& access,
    int last, std::int16_t& coordinate, ExtentOf extentOf, Pass pass) {
    for (int i = 0; i <= last; ++i) {
        coordinate = static_cast<std::int16_t>(i);
        if (!OuterStep(services, state, access))
            return SketchResult { SketchOutcome::Cancelled, {} };
        const auto extent = ScanDimension(extentOf(services.SourceSize()));
        if (!extent)
            return TooLargeResult();
        pass(i, *extent);
    }
    return std::nullopt;
}

// Pattern 1 or 2 made whole, for services that RunsUninterrupted(): call after CommonStart().
// False, having done nothing, when either fast view is missing or the source view is not of
// width x height; then the pattern runs step by step.
bool Pattern1Uninterrupted(SketchServices& services, SketchRunState& state, int width, int height);
bool Pattern2Uninterrupted(SketchServices& services, SketchRunState& state, int width, int height);

} // namespace sketch::detail
