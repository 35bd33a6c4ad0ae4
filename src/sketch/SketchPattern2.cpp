#include "SketchAccess.h"

namespace sketch {

using namespace detail;

namespace {

// Column x, each pixel against the threshold, for y from 0 to height - 2.
void ThresholdColumn(SketchServices& services, SketchRunState& state, SourceReader& source,
    ResultWriter& result, int x, int height) {
    int rows = 0;
    const std::uint8_t* column = source.LuminanceColumn(x, rows);
    int y = 0;
    int g = 0;
    platform::Color colour = state.Colour;
    if (column != nullptr) {
        const int inside = std::min(height - 1, rows);
        for (; y < inside; ++y) {
            g = column[y];
            colour = g > 111 - services.EffectIndex() ? platform::White : platform::Black;
            result.Set(x, y, colour);
        }
    }
    for (; y <= height - 2; ++y) {
        g = PixelLuminance(source.Pixel(x, y));
        colour = g > 111 - services.EffectIndex() ? platform::White : platform::Black;
        result.Set(x, y, colour);
    }
    state.Y = static_cast<std::int16_t>(y);
    state.A = static_cast<std::int16_t>(g);
    state.Colour = colour;
}

} // namespace

SketchResult SketchPattern2(SketchServices& services, SketchRunState& state) {
    const platform::Size size = services.SourceSize();
    const auto width = ScanDimension(size.Width);
    if (!width || !ScanDimension(size.Height))
        return TooLargeResult();

    SourceReader source(services);
    ResultWriter result(services);
    CommonStart(services, state, *width);
    source.Refresh();
    result.Refresh();

    const int lastColumn = *width - 1;
    for (int x = 0; x <= lastColumn; ++x) {
        state.X = static_cast<std::int16_t>(x);
        if (!OuterStep(services, state, source, result))
            return { SketchOutcome::Cancelled, {} };
        const auto columnHeight = ScanDimension(services.SourceSize().Height);
        if (!columnHeight)
            return TooLargeResult();
        ThresholdColumn(services, state, source, result, x, *columnHeight);
    }
    result.Flush();
    return {};
}

} // namespace sketch
