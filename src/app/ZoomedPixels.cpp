// Built with full optimisation: the row sums are meant to vectorise.
#include "ZoomedPixels.h"

#include "Numbers.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace app {

namespace {

// Below this many picture pixels read, an area is rendered on the calling thread alone: a
// thread more costs about as much as reading this many.
constexpr std::int64_t PixelsPerThread = std::int64_t { 1 } << 18;
constexpr int MostThreads = 8;

// The average of n pixels' channel: the fast division where it is exact (any display pixel
// within the zoom's limits), the plain one beyond.
struct AverageOf {
    std::uint32_t N = 1;
    platform::HalfEvenDivider Fast;
    std::uint32_t operator()(std::uint32_t sum) const {
        return N <= platform::HalfEvenDivider::Largest
            ? Fast(sum)
            : static_cast<std::uint32_t>(platform::DivideHalfEven(sum, N));
    }
};

// Display rows [top, bottom) of area.
void RenderRows(const platform::Surface& picture, const ZoomMapping& mapping, const platform::Rect& area,
    QImage& out, platform::Point at, int top, int bottom) {
    const int firstColumn = mapping.Column(area.Left).First;
    const int endColumn = mapping.Column(area.Right - 1).End;
    const auto columns = static_cast<std::size_t>(endColumn - firstColumn);
    std::vector<ZoomMapping::Span> spans;
    int widest = 1;
    for (int x = area.Left; x < area.Right; ++x) {
        ZoomMapping::Span s = mapping.Column(x);
        spans.push_back({ s.First - firstColumn, s.End - firstColumn });
        widest = std::max(widest, s.End - s.First);
    }
    std::vector<std::uint32_t> red(columns);
    std::vector<std::uint32_t> green(columns);
    std::vector<std::uint32_t> blue(columns);
    std::vector<AverageOf> dividers(static_cast<std::size_t>(widest) + 1);
    ZoomMapping::Span last { -1, -1 };
    const std::uint32_t* previous = nullptr;
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(at.Y + y - area.Top)) + at.X;
        const ZoomMapping::Span rows = mapping.Row(y);
        if (rows == last) {
            // An enlarged row repeats the one above it.
            std::memcpy(line, previous, static_cast<std::size_t>(area.Width()) * sizeof *line);
            previous = line;
            continue;
        }
        std::uint32_t* __restrict r = red.data();
        std::uint32_t* __restrict g = green.data();
        std::uint32_t* __restrict b = blue.data();
        std::fill(red.begin(), red.end(), 0u);
        std::fill(green.begin(), green.end(), 0u);
        std::fill(blue.begin(), blue.end(), 0u);
        for (int sy = rows.First; sy < rows.End; ++sy) {
            const std::uint32_t* __restrict in
                = picture.Bits() + static_cast<std::size_t>(sy) * picture.Width() + firstColumn;
            // A narrow area (a run's band of columns) reads a short piece of each row, too short for
            // the processor to fetch the next rows ahead by itself; the hint keeps them out of the
            // caches a run works in.
            if (sy + 2 < picture.Height()) {
                const std::uint32_t* ahead = in + 2 * static_cast<std::size_t>(picture.Width());
                for (std::size_t c = 0; c < columns; c += 16)
                    __builtin_prefetch(ahead + c, 0, 0);
            }
            for (std::size_t c = 0; c < columns; ++c) {
                const std::uint32_t p = in[c];
                r[c] += p & 0xFFu;
                g[c] += (p >> 8) & 0xFFu;
                b[c] += (p >> 16) & 0xFFu;
            }
        }
        const auto height = static_cast<std::uint32_t>(rows.End - rows.First);
        for (int w = 1; w <= widest; ++w) {
            const std::uint32_t n = static_cast<std::uint32_t>(w) * height;
            dividers[static_cast<std::size_t>(w)]
                = { n, platform::HalfEvenDivider(std::min(n, platform::HalfEvenDivider::Largest)) };
        }
        for (std::size_t x = 0; x < spans.size(); ++x) {
            std::uint32_t sr = 0;
            std::uint32_t sg = 0;
            std::uint32_t sb = 0;
            for (int c = spans[x].First; c < spans[x].End; ++c) {
                sr += r[c];
                sg += g[c];
                sb += b[c];
            }
            const AverageOf& divide = dividers[static_cast<std::size_t>(spans[x].End - spans[x].First)];
            line[x] = 0xFF000000u | divide(sr) << 16 | divide(sg) << 8 | divide(sb);
        }
        last = rows;
        previous = line;
    }
}

} // namespace

ZoomMapping::Span ZoomMapping::SpanOf(int shown, int shownSide, int side) {
    const auto first = static_cast<int>(static_cast<std::int64_t>(shown) * side / shownSide);
    const auto next = static_cast<int>(static_cast<std::int64_t>(shown + 1) * side / shownSide);
    return { first, std::max(next, first + 1) };
}

int ZoomMapping::FirstShown(int picture, int shownSide, int side) {
    // The first display pixel whose span ends past picture: near picture * shownSide / side.
    int shown
        = std::clamp(static_cast<int>(static_cast<std::int64_t>(picture) * shownSide / side), 0, shownSide);
    while (shown > 0 && SpanOf(shown - 1, shownSide, side).End > picture)
        --shown;
    while (shown < shownSide && SpanOf(shown, shownSide, side).End <= picture)
        ++shown;
    return shown;
}

int ZoomMapping::LastShown(int picture, int shownSide, int side) {
    // The last display pixel whose span starts at or before picture.
    int shown = std::clamp(
        static_cast<int>(static_cast<std::int64_t>(picture + 1) * shownSide / side), 0, shownSide - 1);
    while (shown + 1 < shownSide && SpanOf(shown + 1, shownSide, side).First <= picture)
        ++shown;
    while (shown > 0 && SpanOf(shown, shownSide, side).First > picture)
        --shown;
    return shown;
}

platform::Rect ZoomMapping::ShownArea(const platform::Rect& area) const {
    const platform::Rect inside = area.Intersected({ 0, 0, Width, Height });
    if (inside.IsEmpty() || ShownWidth <= 0 || ShownHeight <= 0)
        return {};
    // Display pixels from the first whose span ends past the area's start to the last whose
    // span starts before its end.
    return { FirstShown(inside.Left, ShownWidth, Width), FirstShown(inside.Top, ShownHeight, Height),
        LastShown(inside.Right - 1, ShownWidth, Width) + 1,
        LastShown(inside.Bottom - 1, ShownHeight, Height) + 1 };
}

bool RenderZoomed(const platform::Surface& picture, const ZoomMapping& mapping, const platform::Rect& area,
    QImage& out, platform::Point at, int mostThreads) {
    if (area.IsEmpty())
        return true;
    const std::int64_t read
        = static_cast<std::int64_t>(mapping.Column(area.Right - 1).End - mapping.Column(area.Left).First)
        * (mapping.Row(area.Bottom - 1).End - mapping.Row(area.Top).First);
    const int threads = static_cast<int>(std::clamp<std::int64_t>(
        std::min<std::int64_t>({ read / PixelsPerThread, QThreadPool::globalInstance()->maxThreadCount(),
            std::min(mostThreads, MostThreads), area.Height() }),
        1, MostThreads));
    std::atomic<bool> enoughMemory { true };
    auto rows = [&](int top, int bottom) {
        try {
            RenderRows(picture, mapping, area, out, at, top, bottom);
        } catch (const std::bad_alloc&) {
            enoughMemory = false;
        }
    };
    if (threads == 1) {
        rows(area.Top, area.Bottom);
        return enoughMemory;
    }
    try {
        std::vector<int> bands(static_cast<std::size_t>(threads));
        for (int i = 0; i < threads; ++i)
            bands[static_cast<std::size_t>(i)] = i;
        QtConcurrent::blockingMap(bands, [&](int band) {
            rows(area.Top + static_cast<int>(static_cast<std::int64_t>(area.Height()) * band / threads),
                area.Top + static_cast<int>(static_cast<std::int64_t>(area.Height()) * (band + 1) / threads));
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return enoughMemory;
}

} // namespace app
