#include "SketchAccess.h"

#include <cstdlib>

namespace sketch {

using namespace detail;

namespace {

// Stages rows [0, rows) of a column: set where a level differs from the one below by more than
// D. D is read at each comparison; nothing can write it while a column is made (it changes only
// in a yield), which the restrict promise lets the optimiser use to vectorise the loop.
void StageEdges(const std::uint8_t* __restrict column, int rows, const int* __restrict effect,
    std::uint32_t* __restrict words, std::uint32_t bit) {
    for (int y = 0; y < rows; ++y)
        words[y] |= std::abs(column[y] - column[y + 1]) > *effect ? bit : 0;
}

// Marks in a row of the result where a level differs from the one to its right by more than
// D, for x from 0 to count - 1; D is read at each comparison, as in StageEdges.
void MarkRowEdges(const std::uint8_t* __restrict row, int count, const int* __restrict effect,
    std::uint32_t* __restrict out) {
    for (int x = 0; x < count; ++x)
        out[x] = std::abs(row[x] - row[x + 1]) > *effect ? platform::Black : out[x];
}

// Column x, each pixel against the one below it, for y from 0 to height - 2.
void ColumnPass(SketchRunState& state, Access& access, int x, int height) {
    int rows = 0;
    const std::uint8_t* column = access.Source.LuminanceColumn(x, rows);
    int y = 0;
    int a = 0;
    int b = 0;
    if (column != nullptr) {
        // Both pixels of a pair inside the view: straight from the grey-level copy, the marks
        // held for the result view where it has room.
        const int inside = std::min(height - 1, rows - 1);
        int staged = inside;
        if (StagedColumn stage = access.Result.StageColumn(x, staged, StagedMeaning::BlackOrKeep)) {
            if (const int* effect = access.Effect.Variable())
                StageEdges(column, staged, effect, stage.Words, stage.Bit);
            else
                for (int i = 0; i < staged; ++i)
                    stage.Words[i]
                        |= std::abs(column[i] - column[i + 1]) > access.Effect.Read() ? stage.Bit : 0;
            y = staged;
            a = column[y - 1];
            b = column[y];
        }
        for (; y < inside; ++y) {
            a = column[y];
            b = column[y + 1];
            if (std::abs(a - b) > access.Effect.Read())
                access.Result.Set(x, y, platform::Black);
        }
    }
    for (; y <= height - 2; ++y) {
        a = PixelLuminance(access.Source.Pixel(x, y));
        b = PixelLuminance(access.Source.Pixel(x, y + 1));
        if (std::abs(a - b) > access.Effect.Read())
            access.Result.Set(x, y, platform::Black);
    }
    access.Result.StepArea({ x, 0, x + 1, std::max(height - 1, 0) });
    state.Y = static_cast<std::int16_t>(y);
    state.A = static_cast<std::int16_t>(a);
    state.B = static_cast<std::int16_t>(b);
}

// Row y, each pixel against the one to its right, for x from 0 to width - 2.
void RowPass(SketchRunState& state, Access& access, int y, int width) {
    int rowWidth = 0;
    const std::uint8_t* row = access.Source.LuminanceRow(y, rowWidth);
    int x = 0;
    int a = 0;
    int b = 0;
    if (row != nullptr) {
        const int inside = std::min(width - 1, rowWidth - 1);
        int resultWidth = 0;
        const int* effect = access.Effect.Variable();
        if (std::uint32_t* out = effect != nullptr ? access.Result.Row(y, resultWidth) : nullptr) {
            const int direct = std::min(inside, resultWidth);
            if (direct > 0) {
                MarkRowEdges(row, direct, effect, out);
                x = direct;
                a = row[x - 1];
                b = row[x];
            }
        }
        for (; x < inside; ++x) {
            a = row[x];
            b = row[x + 1];
            if (std::abs(a - b) > access.Effect.Read())
                access.Result.Set(x, y, platform::Black);
        }
    }
    for (; x <= width - 2; ++x) {
        a = PixelLuminance(access.Source.Pixel(x, y));
        b = PixelLuminance(access.Source.Pixel(x + 1, y));
        if (std::abs(a - b) > access.Effect.Read())
            access.Result.Set(x, y, platform::Black);
    }
    access.Result.StepArea({ 0, y, std::max(width - 1, 0), y + 1 });
    state.X = static_cast<std::int16_t>(x);
    state.A = static_cast<std::int16_t>(a);
    state.B = static_cast<std::int16_t>(b);
}

} // namespace

SketchResult SketchPattern1(SketchServices& services, SketchRunState& state) {
    const platform::Size size = services.SourceSize();
    const auto width = ScanDimension(size.Width);
    const auto height = ScanDimension(size.Height);
    if (!width || !height)
        return TooLargeResult();

    Access access(services, state.Grey);
    access.Source.KeepRows(true);
    CommonStart(services, state, *width + *height);
    access.Refresh();
    if (services.RunsUninterrupted() && Pattern1Uninterrupted(services, state, *width, *height))
        return {};

    if (auto ended = OuterLoop(
            services, state, access, *width - 1, state.X, [](platform::Size s) { return s.Height; },
            [&](int x, int columnHeight) { ColumnPass(state, access, x, columnHeight); }))
        return *ended;

    // The column pass's last columns reported on their own, not as one area with the rows to come.
    access.Result.Flush();
    const auto rows = ScanDimension(services.SourceSize().Height);
    if (!rows) {
        access.Result.Flush();
        return TooLargeResult();
    }
    if (auto ended = OuterLoop(
            services, state, access, *rows - 1, state.Y, [](platform::Size s) { return s.Width; },
            [&](int y, int rowWidth) { RowPass(state, access, y, rowWidth); }))
        return *ended;
    access.Result.Flush();
    return {};
}

} // namespace sketch
