// The fast filters against slow, obvious references on small random bitmaps, widths on both
// sides of a word's 64 pixels.
#include "pictures/InkCleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using pictures::InkBitmap;

// The generator comes in by reference, so each call carries on its sequence and gives new pixels,
// while the callers' fixed seeds make a failing run repeatable.
InkBitmap RandomBitmap(int width, int height, double density, std::mt19937& random) {
    InkBitmap bitmap = InkBitmap::Create(width, height).value();
    std::bernoulli_distribution ink(density);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetInk(x, y, ink(random));
    return bitmap;
}

// A plain grid read pixel by pixel, indexed [y][x], so the slow references share no word
// arithmetic with the filters they check.
std::vector<std::vector<bool>> Pixels(const InkBitmap& bitmap) {
    std::vector<std::vector<bool>> pixels(bitmap.Height(), std::vector<bool>(bitmap.Width()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            pixels[y][x] = bitmap.Ink(x, y);
    return pixels;
}

// Every group of 8-connected ink pixels found by a plain search; those of at most area pixels
// turn white.
std::vector<std::vector<bool>> SlowDespeckle(std::vector<std::vector<bool>> pixels, int area) {
    const int height = static_cast<int>(pixels.size());
    const int width = static_cast<int>(pixels[0].size());
    std::vector<std::vector<bool>> seen(height, std::vector<bool>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!pixels[y][x] || seen[y][x])
                continue;
            std::vector<std::pair<int, int>> group { { x, y } };
            seen[y][x] = true;
            // The group doubles as the search's queue and grows while it is walked. The index
            // stays good when emplace_back moves the storage; an iterator or a reference kept
            // across it would not.
            for (std::size_t i = 0; i < group.size(); ++i)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = group[i].first + dx, ny = group[i].second + dy;
                        if (nx >= 0 && ny >= 0 && nx < width && ny < height && pixels[ny][nx]
                            && !seen[ny][nx]) {
                            // Marked on entering the queue, not when its turn comes. Otherwise two
                            // neighbours could both add the same pixel, and group.size() would no
                            // longer be the pixel count.
                            seen[ny][nx] = true;
                            group.emplace_back(nx, ny);
                        }
                    }
            // Whitening during the scan cannot disturb later groups, as no other group touches
            // this one. With area 3 a group of 3 goes and one of 4 stays; with area 0 nothing
            // goes, since a group has at least one pixel.
            if (static_cast<int>(group.size()) <= area)
                for (const auto& [gx, gy] : group)
                    pixels[gy][gx] = false;
        }
    return pixels;
}

// A pixel becomes ink when the source has ink within n pixels of it across and down, so with n = 1
// a lone pixel grows to 3 x 3. The result goes to a separate grid, or fresh ink would spread
// again.
std::vector<std::vector<bool>> SlowThicken(const std::vector<std::vector<bool>>& pixels, int n) {
    const int height = static_cast<int>(pixels.size());
    const int width = static_cast<int>(pixels[0].size());
    std::vector<std::vector<bool>> out(height, std::vector<bool>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int sy = std::max(0, y - n); sy <= std::min(height - 1, y + n) && !out[y][x]; ++sy)
                for (int sx = std::max(0, x - n); sx <= std::min(width - 1, x + n); ++sx)
                    if (pixels[sy][sx]) {
                        // The break leaves only the sx loop; the test of out[y][x] in the sy
                        // loop's condition ends the rest of the search.
                        out[y][x] = true;
                        break;
                    }
    return out;
}

// The bits past the width must stay clear: potrace's search relies on them.
void ExpectClearPadding(const InkBitmap& bitmap) {
    // At width 70 a row takes two words and the last holds 6 pixels, so its other 58 bits are
    // checked here.
    for (int y = 0; y < bitmap.Height(); ++y)
        ASSERT_EQ(bitmap.Row(y)[bitmap.WordsPerRow() - 1] & ~bitmap.LastWordMask(), 0u) << "row " << y;
}

struct Shape {
    int Width;
    int Height;
    double Density;
};
// 130 pixels need three words with just 2 pixels in the last; the narrow and flat shapes make the
// borders matter more.
constexpr Shape Shapes[] = { { 1, 1, 0.5 }, { 7, 5, 0.3 }, { 63, 9, 0.2 }, { 64, 8, 0.5 }, { 65, 7, 0.1 },
    { 130, 6, 0.35 }, { 5, 40, 0.6 }, { 200, 3, 0.05 } };

TEST(Despeckle, MatchesTheSlowSearch) {
    std::mt19937 random(7);
    // The largest shape has 780 pixels, so area 1000 must clear every bitmap, and area 0 must
    // change nothing.
    for (const Shape& shape : Shapes)
        for (int area : { 0, 1, 2, 3, 5, 12, 1000 })
            for (int trial = 0; trial < 3; ++trial) {
                SCOPED_TRACE(testing::Message() << shape.Width << " x " << shape.Height << " area " << area);
                InkBitmap bitmap = RandomBitmap(shape.Width, shape.Height, shape.Density, random);
                // Worked out first, because the filter changes the bitmap in place.
                const auto expected = SlowDespeckle(Pixels(bitmap), area);
                ASSERT_TRUE(pictures::Despeckle(bitmap, area));
                EXPECT_EQ(Pixels(bitmap), expected);
                ExpectClearPadding(bitmap);
            }
}

TEST(Thicken, MatchesTheSlowDilation) {
    // 64 and 70 reach across a whole word or more, and 300 exceeds every width and height, so
    // there one ink pixel must fill the bitmap.
    std::mt19937 random(11);
    for (const Shape& shape : Shapes)
        for (int n : { 0, 1, 2, 3, 7, 64, 70, 300 })
            for (int trial = 0; trial < 2; ++trial) {
                SCOPED_TRACE(testing::Message() << shape.Width << " x " << shape.Height << " n " << n);
                // A quarter of the density leaves paper between the pixels; thicker ink would soon
                // fill the bitmap and hide differences.
                InkBitmap bitmap = RandomBitmap(shape.Width, shape.Height, shape.Density / 4, random);
                const auto expected = SlowThicken(Pixels(bitmap), n);
                pictures::Thicken(bitmap, n);
                EXPECT_EQ(Pixels(bitmap), expected);
                ExpectClearPadding(bitmap);
            }
}

TEST(InkBitmap, RowsFromColoursAndMasksTakeOnlyInk) {
    InkBitmap bitmap = InkBitmap::Create(70, 2).value();
    std::vector<std::uint32_t> colours(70, 0xFFFFFFu);
    std::vector<std::uint8_t> mask(70, 0);
    // The first and last pixel of each of the row's two words.
    for (int x : { 0, 63, 64, 69 }) {
        colours[x] = 0xFF000000u; // black whatever the top byte holds
        // A value other than 1, so a conversion that took only 1 as ink would fail.
        mask[x] = 3;
    }
    colours[1] = 0x000001u; // nearly black is paper
    bitmap.SetRowFromColors(0, colours.data());
    bitmap.SetRowFromMask(1, mask.data());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 70; ++x)
            EXPECT_EQ(bitmap.Ink(x, y), x == 0 || x == 63 || x == 64 || x == 69) << x << ", " << y;
    // Row 0 is the top, stored last: potrace's rows run bottom up.
    EXPECT_EQ(bitmap.Row(0), bitmap.Words() + bitmap.WordsPerRow());
    ExpectClearPadding(bitmap);
    EXPECT_FALSE(InkBitmap::Create(0, 5).has_value());
    EXPECT_FALSE(InkBitmap::Create(5, InkBitmap::MaxSide + 1).has_value());
}

} // namespace
