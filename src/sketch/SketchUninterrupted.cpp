// Both patterns made at once for services that run uninterrupted: row by row over the fast
// views, in bands of rows shared out between threads. Every pixel gets the value the
// column-by-column run gives it; only the order differs, which nobody can observe here.
// Built with full optimisation: the row loops are meant to vectorise.
#include "SketchAccess.h"
#include "SketchRows.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace sketch::detail {

namespace {

constexpr int BandRows = 32;
// Below this many pixels a run is over before a thread would have started.
constexpr std::int64_t PixelsPerThread = 1 << 18;

struct Views {
    SourcePixels Source;
    ResultPixels Result;
    // The part of the result inside the source: the only pixels either pattern writes.
    int Columns = 0;
    int Rows = 0;
    // The result is the source's own memory: each row's levels are taken before it is
    // overwritten, and unmarked pixels are written in Background.
    bool Replace = false;
    platform::Color Background = platform::White;
};

// Both views, when offered and of the source's size; false otherwise.
bool TakeViews(SketchServices& services, int width, int height, Views& views) {
    views.Source = services.SourceBuffer();
    views.Result = services.ResultBuffer();
    const SourcePixels& s = views.Source;
    const ResultPixels& r = views.Result;
    if (s.Pixels == nullptr || s.Width != width || s.Height != height || s.Stride < width)
        return false;
    if (r.Pixels == nullptr || r.Width < 0 || r.Height < 0 || r.Stride < r.Width)
        return false;
    views.Replace = services.ResultReplacesSource();
    if (views.Replace
        && (r.Pixels != s.Pixels || r.Width != width || r.Height != height || r.Stride != s.Stride))
        return false;
    views.Background = services.ResultBackground();
    views.Columns = std::min(width, r.Width);
    views.Rows = std::min(height, r.Height);
    return true;
}

int EffectValue(SketchServices& services) {
    const int* value = services.EffectIndexValue();
    return value != nullptr ? *value : services.EffectIndex();
}

// Runs band(first, last) over every band of rows [0, rows), on up to `threads` threads; the
// calling thread reports progress through the services after each band it finishes, and 100%
// at the end.
template <typename Band> void ForEachBand(SketchServices& services, int rows, int threads, const Band& band) {
    const int bands = (rows + BandRows - 1) / BandRows;
    std::atomic<int> next { 0 };
    std::atomic<int> done { 0 };
    int lastPercent = -1;
    auto report = [&](int percent) {
        if (percent != lastPercent) {
            lastPercent = percent;
            services.SetPercentCaption(PercentCaption(percent));
            services.SetProgressValue(percent);
        }
    };
    auto work = [&](bool reports) {
        for (int b = next++; b < bands; b = next++) {
            band(b * BandRows, std::min(rows, (b + 1) * BandRows));
            const int finished = ++done;
            if (reports)
                report(static_cast<int>(100LL * finished / bands));
        }
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(threads); // no growing, which could fail with helpers already running
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(work, false);
    } catch (const std::system_error&) {
        // No more threads to be had: those running and this one share the bands.
    } catch (const std::bad_alloc&) { }
    work(true);
    for (auto& helper : helpers)
        helper.join();
    // The last bands may have been finished by the helpers.
    if (bands > 0)
        report(100);
}

int ThreadsFor(SketchServices& services, int width, int height) {
    const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    const std::int64_t useful = std::max<std::int64_t>(1, pixels / PixelsPerThread);
    const int bands = (height + BandRows - 1) / BandRows;
    return static_cast<int>(
        std::clamp<std::int64_t>(std::min<std::int64_t>({ services.WorkerThreads(), useful, bands }), 1, 64));
}

std::int16_t LevelAt(const SourcePixels& source, int x, int y) {
    return PixelLuminance(static_cast<std::int32_t>(source.Pixels[y * source.Stride + x]));
}

void Finish(SketchServices& services, SketchRunState& state, const Views& views, int writtenRows) {
    state.ProgressCount = state.ProgressTotal;
    if (views.Columns > 0 && writtenRows > 0)
        services.ResultChanged({ 0, 0, views.Columns, writtenRows });
}

} // namespace

bool Pattern1Uninterrupted(SketchServices& services, SketchRunState& state, int width, int height) {
    Views views;
    if (!TakeViews(services, width, height, views))
        return false;
    const int effect = EdgeEffect(EffectValue(services));
    const int threads = ThreadsFor(services, width, height);
    const SourcePixels& source = views.Source;
    const ResultPixels& result = views.Result;
    // The scan variables as the last comparisons of the column pass, then the row pass, leave
    // them; taken first, since the run may overwrite the source.
    if (width > 0) {
        state.X = static_cast<std::int16_t>(width - 1);
        state.Y = static_cast<std::int16_t>(std::max(0, height - 1));
        state.A = static_cast<std::int16_t>(height >= 2 ? LevelAt(source, width - 1, height - 2) : 0);
        state.B = static_cast<std::int16_t>(height >= 2 ? LevelAt(source, width - 1, height - 1) : 0);
    }
    if (height > 0) {
        state.Y = static_cast<std::int16_t>(height - 1);
        state.X = static_cast<std::int16_t>(std::max(0, width - 1));
        state.A = static_cast<std::int16_t>(width >= 2 ? LevelAt(source, width - 2, height - 1) : 0);
        state.B = static_cast<std::int16_t>(width >= 2 ? LevelAt(source, width - 1, height - 1) : 0);
    }

    // Each band's last row is compared with the row below the band, which the next band may
    // overwrite first: those rows' levels are taken before the bands start.
    const int bands = (views.Rows + BandRows - 1) / BandRows;
    std::vector<std::int16_t> rowBelow(static_cast<std::size_t>(bands) * static_cast<std::size_t>(width));
    for (int b = 0; b < bands; ++b) {
        const int below = std::min(views.Rows, (b + 1) * BandRows);
        if (below < height)
            GreyRow(source.Pixels + below * source.Stride, width,
                rowBelow.data() + static_cast<std::size_t>(b) * static_cast<std::size_t>(width));
    }
    ForEachBand(services, views.Rows, threads, [&](int first, int last) {
        std::vector<std::int16_t> here(static_cast<std::size_t>(width));
        std::vector<std::int16_t> next(static_cast<std::size_t>(width));
        const std::int16_t* bandBelow
            = rowBelow.data() + static_cast<std::size_t>(first / BandRows) * static_cast<std::size_t>(width);
        GreyRow(source.Pixels + first * source.Stride, width, here.data());
        for (int y = first; y < last; ++y) {
            const bool below = y + 1 < height;
            const std::int16_t* levelsBelow = bandBelow;
            if (below && y + 1 < last) {
                GreyRow(source.Pixels + (y + 1) * source.Stride, width, next.data());
                levelsBelow = next.data();
            }
            MarkRow(here.data(), below ? levelsBelow : nullptr, width, views.Columns, effect, views.Replace,
                views.Background, result.Pixels + y * result.Stride);
            if (y + 1 < last)
                here.swap(next);
        }
    });
    Finish(services, state, views, views.Rows);
    return true;
}

bool Pattern2Uninterrupted(SketchServices& services, SketchRunState& state, int width, int height) {
    Views views;
    if (!TakeViews(services, width, height, views))
        return false;
    const int threshold = LevelThreshold(EffectValue(services));
    const int threads = ThreadsFor(services, width, height);
    const SourcePixels& source = views.Source;
    const ResultPixels& result = views.Result;
    // The scan variables as the last column's last comparison leaves them; taken first, since
    // the run may overwrite the source.
    if (width > 0) {
        state.X = static_cast<std::int16_t>(width - 1);
        state.Y = static_cast<std::int16_t>(std::max(0, height - 1));
        if (height >= 2) {
            state.A = LevelAt(source, width - 1, height - 2);
            state.Colour = state.A > 111LL - EffectValue(services) ? platform::White : platform::Black;
        } else {
            state.A = 0;
        }
    }

    // The bottom row keeps the background (is set to it when the result replaces the source).
    const int rows = std::max(std::min(views.Rows, height - 1), 0);
    ForEachBand(services, rows, threads, [&](int first, int last) {
        std::vector<std::int16_t> levels(static_cast<std::size_t>(width));
        for (int y = first; y < last; ++y) {
            GreyRow(source.Pixels + y * source.Stride, width, levels.data());
            ThresholdRow(levels.data(), views.Columns, threshold, result.Pixels + y * result.Stride);
        }
    });
    if (views.Replace && height >= 1) {
        std::uint32_t* bottom = result.Pixels + (height - 1) * result.Stride;
        std::fill(bottom, bottom + width, views.Background);
    }
    Finish(services, state, views, views.Replace ? views.Rows : rows);
    return true;
}

} // namespace sketch::detail
