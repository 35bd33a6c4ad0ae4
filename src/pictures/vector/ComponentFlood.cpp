/*
 * Scans the plane word by word and floods from each set pixel not marked in large, using one list
 * both as the queue of the flood and as the record of what it took. Clearing a pixel's bit as it
 * is queued marks it visited, so it cannot be queued twice. A small component simply stays
 * cleared, while a large one is written back from the list and marked in large.
 */
#include "ComponentFlood.h"

#include <algorithm>
#include <bit>

namespace pictures {

namespace {

using Word = InkBitmap::Word;
constexpr int WordBits = InkBitmap::WordBits;

// The leftmost pixel is the word's top bit, which is why countl_zero of the seeds gives the offset
// of the leftmost one.
Word BitOf(int x) {
    return Word { 1 } << (WordBits - 1 - x % WordBits);
}

} // namespace

void ClearSmallComponents(InkBitmap& plane, InkBitmap& large, const FloodLimits& limits,
    const std::function<void(const std::vector<FloodPixel>&)>& onSmall) {
    const int width = plane.Width();
    const int height = plane.Height();
    const int words = plane.WordsPerRow();
    // A flood holds at most MaxPixels + 1 pixels (and never more than the plane has): with all
    // of that reserved here, nothing is allocated once the plane starts to change.
    std::vector<FloodPixel> pixels;
    const std::int64_t planePixels = static_cast<std::int64_t>(width) * height;
    pixels.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(limits.MaxPixels + 1, 1, planePixels)));

    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < words; ++i) {
            Word seeds;
            // The word is read afresh each time because a flood may change it. The loop ends
            // because every flood either clears its seed or marks it in large.
            while ((seeds = plane.Row(y)[i] & ~large.Row(y)[i]) != 0) {
                const int seedX = i * WordBits + std::countl_zero(seeds);
                pixels.clear();
                pixels.push_back({ seedX, y });
                plane.Row(y)[i] &= ~BitOf(seedX);
                int left = seedX, right = seedX, top = y, bottom = y;
                bool isLarge = false;
                auto tooLarge = [&] {
                    const std::int64_t box = static_cast<std::int64_t>(right - left + 1) * (bottom - top + 1);
                    return static_cast<std::int64_t>(pixels.size()) > limits.MaxPixels
                        || box > limits.MaxBoxArea;
                };
                // A single pixel can already be over the limits, for instance when MaxPixels is 0.
                isLarge = tooLarge();
                // The list grows while it is walked; the flood has the whole component once next
                // catches up with its end.
                for (std::size_t next = 0; next < pixels.size() && !isLarge; ++next) {
                    const FloodPixel at = pixels[next];
                    for (int ny = std::max(at.Y - 1, 0); ny <= std::min(at.Y + 1, height - 1) && !isLarge;
                         ++ny) {
                        Word* planeRow = plane.Row(ny);
                        const Word* largeRow = large.Row(ny);
                        for (int nx = std::max(at.X - 1, 0); nx <= std::min(at.X + 1, width - 1); ++nx) {
                            const Word bit = BitOf(nx);
                            const int w = nx / WordBits;
                            // Tested before the plane's bit, since large pixels stay set in the
                            // plane and would otherwise be taken into this flood.
                            if (largeRow[w] & bit) {
                                isLarge = true;
                                break;
                            }
                            if (!(planeRow[w] & bit))
                                continue;
                            planeRow[w] &= ~bit;
                            pixels.push_back({ nx, ny });
                            left = std::min(left, nx);
                            right = std::max(right, nx);
                            top = std::min(top, ny);
                            bottom = std::max(bottom, ny);
                            if (tooLarge()) {
                                isLarge = true;
                                break;
                            }
                        }
                    }
                }
                // The flood may have stopped partway. Pixels it did not reach become seeds later
                // and stop at these marks.
                if (isLarge) {
                    // Back into the plane, and known as large for the floods that reach it later.
                    for (const FloodPixel& p : pixels) {
                        plane.Row(p.Y)[p.X / WordBits] |= BitOf(p.X);
                        large.Row(p.Y)[p.X / WordBits] |= BitOf(p.X);
                    }
                } else {
                    // The next flood reuses the list, so the callback must copy whatever it wants
                    // to keep.
                    onSmall(pixels);
                }
            }
        }
    }
}

} // namespace pictures
