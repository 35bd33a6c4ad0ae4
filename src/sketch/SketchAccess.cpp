#include "SketchAccess.h"

#include <cmath>

namespace sketch::detail {

namespace {

bool SameView(const SourcePixels& a, const SourcePixels& b) {
    return a.Pixels == b.Pixels && a.Width == b.Width && a.Height == b.Height && a.Stride == b.Stride
        && a.Generation == b.Generation;
}

// PixelLuminance of a colour whose top byte is 0, in a form that vectorises: (sum + 1) / 3 for
// sums up to 765 equals ((sum + 1) * 21846) >> 16.
inline std::uint8_t GreyOfPlainColour(std::uint32_t c) {
    std::uint32_t sum = (c & 0xFFu) + ((c >> 8) & 0xFFu) + ((c >> 16) & 0xFFu);
    return static_cast<std::uint8_t>(((sum + 1) * 21846u) >> 16);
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
    if (!grey_.Made || !SameView(view_, grey_.Of)) {
        grey_.Of = view_;
        grey_.Made = true;
        grey_.Usable = BuildColumns();
    }
    if (!grey_.Usable)
        return nullptr;
    rows = view_.Height;
    return grey_.Levels.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(view_.Height);
}

bool SourceReader::BuildColumns() {
    const int width = view_.Width;
    const int height = view_.Height;
    grey_.Levels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // A band of rows at a time: their grey levels row by row (which vectorises), then each
    // column's share of the band copied out, so the reads stay in the cache.
    constexpr int Band = 64;
    std::vector<std::uint8_t> band(static_cast<std::size_t>(Band) * static_cast<std::size_t>(width));
    for (int y0 = 0; y0 < height; y0 += Band) {
        const int rows = std::min(Band, height - y0);
        std::uint32_t topBytes = 0;
        for (int i = 0; i < rows; ++i) {
            const std::uint32_t* row = view_.Pixels + (y0 + i) * view_.Stride;
            std::uint8_t* out = band.data() + static_cast<std::size_t>(i) * width;
            for (int x = 0; x < width; ++x) {
                out[x] = GreyOfPlainColour(row[x]);
                topBytes |= row[x];
            }
        }
        // Values with a top byte are not plain colours: the general rule, which for a negative
        // value may give a level a byte cannot hold; then this picture is read pixel by pixel.
        if (topBytes >> 24) {
            for (int i = 0; i < rows; ++i) {
                const std::uint32_t* row = view_.Pixels + (y0 + i) * view_.Stride;
                std::uint8_t* out = band.data() + static_cast<std::size_t>(i) * width;
                for (int x = 0; x < width; ++x) {
                    std::int16_t grey = PixelLuminance(static_cast<std::int32_t>(row[x]));
                    if (grey < 0 || grey > 255) {
                        grey_.Levels.clear();
                        return false;
                    }
                    out[x] = static_cast<std::uint8_t>(grey);
                }
            }
        }
        for (int x = 0; x < width; ++x) {
            std::uint8_t* out = grey_.Levels.data() + static_cast<std::size_t>(x) * height + y0;
            const std::uint8_t* in = band.data() + x;
            for (int i = 0; i < rows; ++i)
                out[i] = in[static_cast<std::size_t>(i) * width];
        }
    }
    return true;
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

bool OuterStep(SketchServices& services, SketchRunState& state, Access& access) {
    access.Result.Flush();
    state.ProgressCount += 1;
    // The product is a 32-bit figure; the division is done in double precision.
    const std::int64_t product = 100 * static_cast<std::int64_t>(state.ProgressCount);
    const double ratio = std::floor(static_cast<double>(product) / state.ProgressTotal);
    // A total of 0 cannot come with a step unless the source changed size in between; show 0.
    const int percent = std::isfinite(ratio) && std::fabs(ratio) < 1e9 ? static_cast<int>(ratio) : 0;
    services.SetPercentCaption(PercentCaption(percent));
    services.SetProgressValue(percent);
    services.Yield();
    access.Refresh();
    return !state.CancelRequested;
}

} // namespace sketch::detail

namespace sketch {

std::string PercentCaption(int percent) {
    return (percent < 0 ? std::string() : std::string(" ")) + std::to_string(percent) + "%";
}

} // namespace sketch
