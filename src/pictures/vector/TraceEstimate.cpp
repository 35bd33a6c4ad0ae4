// The trace's memory estimate, from CountTraceFeatures and potrace's measured appetite.
//
// potrace 1.16 keeps, for every path it does not drop, its structures and a point array of at
// least 130 points (it grows them by 100 and then 30 %, and never shrinks them): about 2.5 KB;
// and for every point of a path its coordinates, sums, and polygon and curve data: 60 to 100
// bytes. It also copies the bitmap once. The coefficients were fitted to the peaks measured on
// 38 sketches of photo-like pictures (0.8 to 24 MP, both patterns, turdsizes 0 to 50; see
// bench/vector), the drawing the parent receives added, so that every one of them stays at
// least 15 % below its estimate; on the large ones the estimate is 1.15 to 2.6 times the peak.
#include "pictures/Trace.h"

#include "ComponentFlood.h"
#include "TraceEstimate.h"

#include "AvailableMemory.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace pictures {

namespace {

using Word = InkBitmap::Word;
constexpr int WordBits = InkBitmap::WordBits;

// Per kept path and per boundary edge, potrace's bytes at its peak, and the result's bytes (the
// drawing as the parent receives it, with its vectors' growth) per edge.
constexpr std::uint64_t BytesPerPath = 2200;
constexpr std::uint64_t BytesPerEdge = 100;
constexpr std::uint64_t FixedBytes = 16 * platform::MegabyteBytes;

// The ink pixels to the left of each pixel of the word at i (pixel x's left neighbour at x's bit).
Word LeftNeighbours(const Word* row, int i) {
    return (row[i] >> 1) | (i > 0 ? row[i - 1] << (WordBits - 1) : Word { 0 });
}

std::uint64_t Count(Word w) {
    return static_cast<std::uint64_t>(std::popcount(w));
}

// Whether potrace drops every path around a group of at most turdSize pixels: what its outline
// encloses (the group and whatever of the other colour, taken as 4-connected, cannot reach the
// outside of its bounding box) is at most turdSize pixels. potrace's own outlines enclose no
// more. Groups with a box over 4096 pixels count as kept.
bool Dropped(const std::vector<FloodPixel>& pixels, int turdSize, std::vector<std::uint8_t>& box) {
    int left = pixels[0].X, right = left, top = pixels[0].Y, bottom = top;
    for (const FloodPixel& p : pixels) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    const std::int64_t area = static_cast<std::int64_t>(right - left + 1) * (bottom - top + 1);
    if (area <= turdSize)
        return true;
    if (area > 4096)
        return false;
    // The box with a frame of one pixel: 1 for the group, 2 for the other colour reached.
    const int boxWidth = right - left + 3;
    const int boxHeight = bottom - top + 3;
    box.assign(static_cast<std::size_t>(boxWidth) * boxHeight, 0);
    auto at = [&](int x, int y) -> std::uint8_t& { return box[static_cast<std::size_t>(y) * boxWidth + x]; };
    for (const FloodPixel& p : pixels)
        at(p.X - left + 1, p.Y - top + 1) = 1;
    std::vector<FloodPixel> next { { 0, 0 } };
    at(0, 0) = 2;
    std::size_t reached = 1;
    while (!next.empty()) {
        const FloodPixel p = next.back();
        next.pop_back();
        const FloodPixel around[]
            = { { p.X - 1, p.Y }, { p.X + 1, p.Y }, { p.X, p.Y - 1 }, { p.X, p.Y + 1 } };
        for (const FloodPixel& n : around) {
            if (n.X < 0 || n.Y < 0 || n.X >= boxWidth || n.Y >= boxHeight || at(n.X, n.Y) != 0)
                continue;
            at(n.X, n.Y) = 2;
            ++reached;
            next.push_back(n);
        }
    }
    return static_cast<std::int64_t>(box.size() - reached) <= turdSize;
}

// The shortest outline around `area` pixels: 2 * ceil(2 * sqrt(area)) unit edges.
std::uint64_t MinimumPerimeter(std::int64_t area) {
    std::uint64_t root = 0; // ceil(2 * sqrt(area)) = the least r with r * r >= 4 * area
    while (root * root < 4 * static_cast<std::uint64_t>(area))
        ++root;
    return 2 * root;
}

} // namespace

TraceFeatures CountTraceFeatures(const InkBitmap& bitmap, int turdSize, bool leaveOutDropped) {
    TraceFeatures features;
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const int words = bitmap.WordsPerRow();
    if (width == 0)
        return features;
    const Word lastMask = bitmap.LastWordMask();
    for (int y = 0; y <= height; ++y) {
        const Word* row = y < height ? bitmap.Row(y) : nullptr;
        const Word* above = y > 0 ? bitmap.Row(y - 1) : nullptr;
        for (int i = 0; i < words; ++i) {
            const Word here = row != nullptr ? row[i] : 0;
            const Word up = above != nullptr ? above[i] : 0;
            features.Edges += Count(here ^ up);
            if (row == nullptr)
                continue;
            const Word left = LeftNeighbours(row, i);
            const Word inside = i + 1 == words ? lastMask : ~Word { 0 };
            features.Edges += Count(here ^ left);
            features.Starts += Count(here & ~left & ~up) + Count(~here & left & up & inside);
        }
        if (row != nullptr && width % WordBits == 0)
            features.Edges += row[words - 1] & 1u; // the right-hand border
    }
    if (turdSize <= 0 || !leaveOutDropped) {
        features.Paths
            = std::min(features.Starts, features.Edges / MinimumPerimeter(std::max(turdSize, 0) + 1));
        return features;
    }

    // The groups that potrace drops, of ink and then of paper. The ink pass leaves in its plane
    // the ink that is kept, so that the paper pass does not count an edge to a dropped speck
    // again.
    std::uint64_t droppedEdges = 0;
    std::uint64_t droppedStarts = 0;
    std::vector<std::uint8_t> box;
    InkBitmap keptInk = bitmap;
    auto keptInkAt
        = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height && keptInk.Ink(x, y); };
    {
        std::optional<InkBitmap> large = InkBitmap::Create(width, height);
        if (!large)
            throw std::bad_alloc();
        ClearSmallComponents(
            keptInk, *large, { turdSize, INT64_MAX }, [&](const std::vector<FloodPixel>& pixels) {
                if (!Dropped(pixels, turdSize, box)) {
                    // Kept after all: back in the plane, and settled so that no flood starts there.
                    for (const FloodPixel& p : pixels) {
                        keptInk.SetInk(p.X, p.Y, true);
                        large->SetInk(p.X, p.Y, true);
                    }
                    return;
                }
                for (const FloodPixel& p : pixels) {
                    const bool leftInk = p.X > 0 && bitmap.Ink(p.X - 1, p.Y);
                    const bool upInk = p.Y > 0 && bitmap.Ink(p.X, p.Y - 1);
                    const bool rightInk = p.X + 1 < width && bitmap.Ink(p.X + 1, p.Y);
                    const bool downInk = p.Y + 1 < height && bitmap.Ink(p.X, p.Y + 1);
                    droppedEdges += !leftInk + !upInk + !rightInk + !downInk;
                    droppedStarts += !leftInk && !upInk;
                }
            });
    }
    {
        InkBitmap paper = bitmap;
        for (int y = 0; y < height; ++y) {
            Word* row = paper.Row(y);
            for (int i = 0; i < words; ++i)
                row[i] = ~row[i];
            row[words - 1] &= lastMask;
        }
        std::optional<InkBitmap> large = InkBitmap::Create(width, height);
        if (!large)
            throw std::bad_alloc();
        ClearSmallComponents(
            paper, *large, { turdSize, INT64_MAX }, [&](const std::vector<FloodPixel>& pixels) {
                if (!Dropped(pixels, turdSize, box))
                    return;
                for (const FloodPixel& p : pixels) {
                    const bool leftInk = keptInkAt(p.X - 1, p.Y);
                    const bool upInk = keptInkAt(p.X, p.Y - 1);
                    droppedEdges += leftInk + upInk + keptInkAt(p.X + 1, p.Y) + keptInkAt(p.X, p.Y + 1);
                    droppedStarts += leftInk && upInk;
                }
            });
    }
    features.Edges -= std::min(droppedEdges, features.Edges);
    features.Starts -= std::min(droppedStarts, features.Starts);
    features.Paths = std::min(features.Starts, features.Edges / MinimumPerimeter(turdSize + 1));
    return features;
}

std::uint64_t TraceBytesFrom(const InkBitmap& bitmap, const TraceFeatures& features) {
    const std::uint64_t bitmapBytes
        = static_cast<std::uint64_t>(bitmap.WordsPerRow()) * bitmap.Height() * sizeof(Word);
    return FixedBytes + bitmapBytes + features.Paths * BytesPerPath + features.Edges * BytesPerEdge;
}

std::uint64_t EstimateTraceBytes(const InkBitmap& bitmap, const TraceParameters& parameters) {
    return TraceBytesFrom(bitmap, CountTraceFeatures(bitmap, parameters.TurdSize, true));
}

std::uint64_t QuickTraceBytesBound(const InkBitmap& bitmap, const TraceParameters& parameters) {
    return TraceBytesFrom(bitmap, CountTraceFeatures(bitmap, parameters.TurdSize, false));
}

std::string TraceMemoryMessage(std::uint64_t neededBytes, std::optional<std::uint64_t> availableBytes) {
    std::string message = "There is not enough memory to trace it (it needs about "
        + std::to_string(platform::MegabytesRoundedUp(neededBytes)) + " MB";
    if (availableBytes)
        message += "; " + std::to_string(*availableBytes / platform::MegabyteBytes) + " MB are available";
    return message + "); a larger turdsize needs less.";
}

} // namespace pictures
