/*
 * Serves grey levels of the source picture by column or row, and does the bookkeeping between a
 * pattern's outer steps. Refresh takes the current view; the luminance calls drop levels made for
 * a different view, build what is lacking and return a pointer into the shared cache. OuterStep
 * yields and then takes the views again, so pointers obtained before a step must not be used after
 * it.
 */
#include "SketchAccess.h"

#include <cmath>

namespace sketch::detail {

namespace {

// Generation is compared too, so a buffer with the same address and size but a new generation has
// its levels rebuilt.
bool SameView(const SourcePixels& a, const SourcePixels& b) {
    return a.Pixels == b.Pixels && a.Width == b.Width && a.Height == b.Height && a.Stride == b.Stride
        && a.Generation == b.Generation;
}

bool UsableView(const SourcePixels& view) {
    return view.Pixels != nullptr && view.Width > 0 && view.Height > 0 && view.Stride >= view.Width;
}

bool KeptWhole(const SourcePixels& view, const GreyColumns& grey) {
    // Widening before the multiplication matters: 65536 x 65536 would overflow an int.
    return static_cast<std::int64_t>(view.Width) * view.Height <= grey.WholePixels;
}

} // namespace

void SourceReader::Refresh() {
    view_ = services_.SourceBuffer();
    // An empty view makes Pixel() ask the services and the luminance calls return null.
    if (!UsableView(view_))
        view_ = {};
}

void SourceReader::Follow() {
    if (SameView(view_, grey_.Of))
        return;
    grey_.Of = view_;
    // Zero counts make the range tests in both luminance calls fail, which forces a rebuild
    // whatever the first indexes still say.
    grey_.Columns = 0;
    grey_.Rows = 0;
}

const std::uint8_t* SourceReader::LuminanceColumn(int x, int& rows) {
    rows = 0;
    if (view_.Pixels == nullptr || x < 0 || x >= view_.Width)
        return nullptr;
    Follow();
    if (x < grey_.FirstColumn || x >= grey_.FirstColumn + grey_.Columns) {
        // A block starts at x: both patterns go through the columns left to right.
        const bool whole = KeptWhole(view_, grey_);
        const bool rowsToo = whole && keepRows_ && grey_.Rows == 0;
        grey_.FirstColumn = whole ? 0 : x;
        // The last block is cut at the right edge: width 100, x = 96 and blocks of 32 give 4
        // columns. x is below the width here, so the upper bound is at least 1.
        grey_.Columns = whole ? view_.Width : std::clamp(grey_.BlockColumns, 1, view_.Width - x);
        grey_.ColumnsUsable = BuildColumns(grey_.FirstColumn, grey_.Columns, rowsToo);
        if (rowsToo && grey_.ColumnsUsable) {
            grey_.FirstRow = 0;
            grey_.Rows = view_.Height;
            grey_.RowsUsable = true;
        }
    }
    // A failed build keeps its column range, so later calls within that range return null without
    // trying again.
    if (!grey_.ColumnsUsable)
        return nullptr;
    rows = view_.Height;
    // Each column fills Height consecutive bytes: with FirstColumn 64, x = 66 and height 200, the
    // offset is 400.
    return grey_.Levels.data()
        + static_cast<std::size_t>(x - grey_.FirstColumn) * static_cast<std::size_t>(view_.Height);
}

const std::uint8_t* SourceReader::LuminanceRow(int y, int& width) {
    width = 0;
    if (view_.Pixels == nullptr || y < 0 || y >= view_.Height)
        return nullptr;
    Follow();
    if (y < grey_.FirstRow || y >= grey_.FirstRow + grey_.Rows) {
        const bool whole = KeptWhole(view_, grey_);
        grey_.FirstRow = whole ? 0 : y;
        // A picture too large to keep whole has one row held at a time, so each change of y
        // rebuilds it.
        grey_.Rows = whole ? view_.Height : 1;
        grey_.RowsUsable = BuildRows(grey_.FirstRow, grey_.Rows);
    }
    if (!grey_.RowsUsable)
        return nullptr;
    width = view_.Width;
    return grey_.RowLevels.data()
        + static_cast<std::size_t>(y - grey_.FirstRow) * static_cast<std::size_t>(view_.Width);
}

std::optional<int> ScanDimension(int value) {
    // OuterLoop stores its index in 16 bits, so a larger extent has to be refused rather than cut.
    if (value > MaxSketchDimension)
        return std::nullopt;
    return std::max(value, 0);
}

SketchResult TooLargeResult() {
    return { SketchOutcome::TooLarge,
        "The picture is too large to sketch: neither its width nor its height may exceed 32767 pixels." };
}

void CommonStart(SketchServices& services, SketchRunState& state, std::int32_t progressTotal) {
    services.SetStartEnabled(false);
    services.SetCancelEnabled(true);
    services.SetProgressVisible(true);
    services.SetClearEnabled(false);
    services.ClearResult();
    state.ProgressTotal = progressTotal;
    state.ProgressCount = 0;
}

bool OuterStep(SketchServices& services, SketchRunState& state, Access& access) {
    // Staged results may wait only across a yield in which nothing can see or change the panes.
    if (!access.Result.HasStaged() || access.Result.StageFull() || services.YieldProcessesEvents())
        access.Result.Flush();
    state.ProgressCount += 1;
    // The product is a 32-bit figure; the division is done in double precision.
    const std::int64_t product = 100 * static_cast<std::int64_t>(state.ProgressCount);
    // The step is counted before it is shown, so a total of 3 gives 33, 66 and 100.
    const double ratio = std::floor(static_cast<double>(product) / state.ProgressTotal);
    // A total of 0 cannot come with a step unless the source changed size in between; show 0.
    const int percent = std::isfinite(ratio) && std::fabs(ratio) < 1e9 ? static_cast<int>(ratio) : 0;
    services.SetPercentCaption(PercentCaption(percent));
    services.SetProgressValue(percent);
    services.Yield();
    // Handlers run by the yield may resize or replace a pane, so this must come before any further
    // pixel access. The cancel flag is read after the yield too, so a cancel made during it ends
    // the run at this step.
    access.Refresh();
    return !state.CancelRequested;
}

} // namespace sketch::detail

namespace sketch {

std::string PercentCaption(int percent) {
    // The blank stands where a minus sign would: 7 gives " 7%" and -7 gives "-7%".
    return (percent < 0 ? std::string() : std::string(" ")) + std::to_string(percent) + "%";
}

} // namespace sketch
