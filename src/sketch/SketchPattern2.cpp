#include "SketchAccess.h"

namespace sketch {

using namespace detail;

namespace {

// Column x, each pixel against the threshold, for y from 0 to height - 2. The threshold is
// formed in 64 bits so that no effect index a window may hand over can overflow it.
void ThresholdColumn(SketchRunState& state, Access& access, int x, int height) {
    int rows = 0;
    const std::uint8_t* column = access.Source.LuminanceColumn(x, rows);
    int y = 0;
    int g = 0;
    platform::Color colour = state.Colour;
    if (column != nullptr) {
        const int inside = std::min(height - 1, rows);
        std::ptrdiff_t stride = 0;
        int resultRows = 0;
        std::uint32_t* out = access.Result.Column(x, resultRows, stride);
        const volatile int* effect = access.Effect.Variable();
        if (out != nullptr && effect != nullptr) {
            // The common case with both views and the window's variable: the same
            // comparisons, D still read at each one, without the per-pixel checks.
            const int written = std::min(inside, resultRows);
            for (; y < written; ++y) {
                g = column[y];
                colour = g > 111LL - *effect ? platform::White : platform::Black;
                out[y * stride] = colour;
            }
        }
        for (; y < inside; ++y) {
            g = column[y];
            colour = g > 111LL - access.Effect.Read() ? platform::White : platform::Black;
            access.Result.Set(x, y, colour);
        }
    }
    for (; y <= height - 2; ++y) {
        g = PixelLuminance(access.Source.Pixel(x, y));
        colour = g > 111LL - access.Effect.Read() ? platform::White : platform::Black;
        access.Result.Set(x, y, colour);
    }
    access.Result.StepArea({ x, 0, x + 1, std::max(height - 1, 0) });
    state.Y = static_cast<std::int16_t>(y);
    state.A = static_cast<std::int16_t>(g);
    state.Colour = colour;
}

} // namespace

SketchResult SketchPattern2(SketchServices& services, SketchRunState& state) {
    const platform::Size size = services.SourceSize();
    const auto width = ScanDimension(size.Width);
    const auto height = ScanDimension(size.Height);
    if (!width || !height)
        return TooLargeResult();

    Access access(services, state.Grey);
    CommonStart(services, state, *width);
    access.Refresh();
    if (services.RunsUninterrupted() && Pattern2Uninterrupted(services, state, *width, *height))
        return {};

    if (auto ended = OuterLoop(
            services, state, access, *width - 1, state.X, [](platform::Size s) { return s.Height; },
            [&](int x, int columnHeight) { ThresholdColumn(state, access, x, columnHeight); }))
        return *ended;
    access.Result.Flush();
    return {};
}

} // namespace sketch
