#include "SketchAccess.h"

#include <cmath>

namespace sketch::detail {

namespace {

bool SameView(const SourcePixels& a, const SourcePixels& b) {
    return a.Pixels == b.Pixels && a.Width == b.Width && a.Height == b.Height && a.Stride == b.Stride
        && a.Generation == b.Generation;
}

bool UsableView(const SourcePixels& view) {
    return view.Pixels != nullptr && view.Width > 0 && view.Height > 0 && view.Stride >= view.Width;
}

} // namespace

void SourceReader::Refresh() {
    view_ = services_.SourceBuffer();
    if (!UsableView(view_))
        view_ = {};
}

const std::uint8_t* SourceReader::LuminanceColumn(int x, int& rows) {
    rows = 0;
    if (view_.Pixels == nullptr || x < 0 || x >= view_.Width)
        return nullptr;
    if (!columnsValid_ || !SameView(view_, columnsOf_)) {
        const int width = view_.Width;
        const int height = view_.Height;
        columns_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // Tile by tile, so both the rows read and the columns written stay in the cache.
        constexpr int Tile = 64;
        std::uint8_t tile[Tile][Tile];
        for (int y0 = 0; y0 < height; y0 += Tile) {
            const int y1 = std::min(height, y0 + Tile);
            for (int x0 = 0; x0 < width; x0 += Tile) {
                const int x1 = std::min(width, x0 + Tile);
                for (int y = y0; y < y1; ++y) {
                    const std::uint32_t* row = view_.Pixels + y * view_.Stride;
                    for (int xi = x0; xi < x1; ++xi)
                        tile[xi - x0][y - y0]
                            = static_cast<std::uint8_t>(PixelLuminance(static_cast<std::int32_t>(row[xi])));
                }
                for (int xi = x0; xi < x1; ++xi)
                    std::copy(tile[xi - x0], tile[xi - x0] + (y1 - y0),
                        columns_.data() + static_cast<std::size_t>(xi) * static_cast<std::size_t>(height)
                            + y0);
            }
        }
        columnsOf_ = view_;
        columnsValid_ = true;
    }
    rows = view_.Height;
    return columns_.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(view_.Height);
}

const std::uint32_t* SourceReader::Row(int y, int& width) const {
    width = 0;
    if (view_.Pixels == nullptr || y < 0 || y >= view_.Height)
        return nullptr;
    width = view_.Width;
    return view_.Pixels + y * view_.Stride;
}

void ResultWriter::Flush() {
    if (changed_.Right > changed_.Left) {
        services_.ResultChanged(changed_);
        changed_ = {};
    }
}

std::optional<int> ScanDimension(int value) {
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

bool OuterStep(SketchServices& services, SketchRunState& state, SourceReader& source, ResultWriter& result) {
    result.Flush();
    state.ProgressCount += 1;
    // The product is a 32-bit figure; the division is done in double precision.
    const std::int64_t product = 100 * static_cast<std::int64_t>(state.ProgressCount);
    const double ratio = std::floor(static_cast<double>(product) / state.ProgressTotal);
    // A total of 0 cannot come with a step unless the source changed size in between; show 0.
    const int percent = std::isfinite(ratio) && std::fabs(ratio) < 1e9 ? static_cast<int>(ratio) : 0;
    services.SetPercentCaption(PercentCaption(percent));
    services.SetProgressValue(percent);
    services.Yield();
    source.Refresh();
    result.Refresh();
    return !state.CancelRequested;
}

} // namespace sketch::detail

namespace sketch {

std::string PercentCaption(int percent) {
    return (percent < 0 ? std::string() : std::string(" ")) + std::to_string(percent) + "%";
}

} // namespace sketch
