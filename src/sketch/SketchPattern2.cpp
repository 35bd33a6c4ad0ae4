#include "SketchAccess.h"

namespace sketch {

using namespace detail;

namespace {

// 111 - D as the comparison with a grey level 0..255 sees it: clamped to -1..255, where every
// level compares the same as with the full value, so that it fits an int for any D.
inline int LevelThreshold(int effect) {
    return static_cast<int>(std::clamp(111LL - effect, -1LL, 255LL));
}

// Stages rows [0, rows) of a column: set where the level is above 111 - D. D is read at each
// comparison; nothing can write it while a column is made (it changes only in a yield), which
// the restrict promise lets the optimiser use to keep it in a register and vectorise the loop.
void StageThresholds(const std::uint8_t* __restrict column, int rows, const int* __restrict effect,
    std::uint32_t* __restrict words, std::uint32_t bit) {
    for (int y = 0; y < rows; ++y)
        words[y] |= column[y] > LevelThreshold(*effect) ? bit : 0;
}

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
        int staged = inside;
        if (StagedColumn stage = access.Result.StageColumn(x, staged, StagedMeaning::WhiteOrBlack)) {
            // The common case: each comparison's result held for the view.
            if (const int* effect = access.Effect.Variable())
                StageThresholds(column, staged, effect, stage.Words, stage.Bit);
            else
                for (int i = 0; i < staged; ++i)
                    stage.Words[i] |= column[i] > 111LL - access.Effect.Read() ? stage.Bit : 0;
            y = staged;
            g = column[y - 1];
            colour = (stage.Words[y - 1] & stage.Bit) != 0 ? platform::White : platform::Black;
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
