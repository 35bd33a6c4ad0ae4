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
    // no view or x is outside it (then use Pixel()). Valid until the next call.
    const std::uint8_t* LuminanceColumn(int x, int& rows);

    // Grey levels of row y, left to right, and how many there are; null as for LuminanceColumn.
    // Valid until the next call.
    const std::uint8_t* LuminanceRow(int y, int& width);

    // Whether making a picture's column levels whole should keep the row levels it passes
    // through (for a pattern that needs both).
    void KeepRows(bool keep) { keepRows_ = keep; }

private:
    // Forgets the levels made for another view.
    void Follow();
    // Each returns false, having made nothing usable, when the pixels hold values outside 0..255.
    // With keepRows, the columns are those of the whole picture, and the rows are made too.
    bool BuildColumns(int firstColumn, int columns, bool keepRows);
    bool BuildRows(int firstRow, int rows);

    SketchServices& services_;
    GreyColumns& grey_;
    SourcePixels view_;
    bool keepRows_ = false;
};

// What a staged bit means when it is written to the result view.
enum class StagedMeaning {
    WhiteOrBlack, // set white, clear black
    BlackOrKeep, // set black, clear leaves the pixel as it is
};

// Where the results of one staged column go: bit Bit of Words[y] for row y, all clear to start.
struct StagedColumn {
    std::uint32_t* Words = nullptr;
    std::uint32_t Bit = 0;
    explicit operator bool() const { return Words != nullptr; }
};

class ResultWriter {
public:
    // Staged columns are written to the view in blocks of this many, one bit of a word each.
    static constexpr int StageWidth = 32;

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
        services_.ResultAboutToChange({ x, y, x + 1, y + 1 });
        view_.Pixels[y * view_.Stride + x] = colour;
        wrote_ = true;
    }

    // Room for the results of column x's first `rows` pixels, one bit each with the given
    // meaning, written to the view by a later Flush(). rows is cut to the view's height; empty
    // (rows 0) when there is no view or x lies outside it, and then the caller uses Set().
    //
    // A column of a row-major picture spans one cache line per row; holding a block of columns
    // back and writing them row by row touches each line once instead of once per column.
    StagedColumn StageColumn(int x, int& rows, StagedMeaning meaning);

    // Row y of the view for direct writes, and the pixels it holds; null (width 0) when there
    // is no view or y lies outside it. The caller then calls StepArea as after Set().
    std::uint32_t* Row(int y, int& width) {
        width = 0;
        if (view_.Pixels == nullptr || y < 0 || y >= view_.Height)
            return nullptr;
        width = view_.Width;
        wrote_ = true;
        services_.ResultAboutToChange({ 0, y, view_.Width, y + 1 });
        return view_.Pixels + y * view_.Stride;
    }

    bool HasStaged() const { return stagedColumns_ > 0; }
    bool StageFull() const { return stagedColumns_ == StageWidth; }

    // Called after each column or row with the area it may have written through Set().
    void StepArea(const platform::Rect& area) {
        if (!wrote_)
            return;
        wrote_ = false;
        AddChanged(area);
    }

    // Writes the staged columns to the view and reports all that was written since the last
    // report.
    void Flush();

private:
    void WriteStaged();
    void AddChanged(const platform::Rect& area);

    SketchServices& services_;
    ResultPixels view_;
    bool wrote_ = false;
    platform::Rect changed_;

    // One word per row; bit j is the staged column stagedFirstX_ + j.
    std::vector<std::uint32_t> stage_;
    int stagedFirstX_ = 0;
    int stagedColumns_ = 0;
    int stagedRows_[StageWidth] = {};
    StagedMeaning meaning_ = StagedMeaning::WhiteOrBlack;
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

// One outer step's bookkeeping: write and report the results (unless the yield is one that
// processes no events and the stage has room), count, show the percentage, yield, take the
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
        if (!OuterStep(services, state, access)) {
            access.Result.Flush();
            return SketchResult { SketchOutcome::Cancelled, {} };
        }
        const auto extent = ScanDimension(extentOf(services.SourceSize()));
        if (!extent) {
            access.Result.Flush();
            return TooLargeResult();
        }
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
