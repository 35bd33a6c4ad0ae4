#include "mGradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::Color;
using platform::Rgb;
using platform::Surface;

namespace {

constexpr Color Marker = 0x00ABCDEFu;

// The gradient stated pixel by pixel, through SetPixel (which clips): how far a pixel lies
// from where colour1 starts, counted in pixel steps along the direction's axes; colour2 lands
// on the farthest pixel; each channel goes that share of the way from colour1 towards
// colour2, cut to whole units so that it never passes the exact point. A single place takes
// half of each colour, each half cut to whole units. Any other direction is black.
void ReferenceGradientFill(Surface& s, int x, int y, int w, int h, Color c1, Color c2, int direction) {
    if (w < 1 || h < 1)
        return;
    struct Axes {
        bool AlongColumns, AlongRows, RowsFromBottom;
    };
    const Axes byDirection[] = {
        { true, false, false }, // left to right
        { false, true, false }, // top to bottom
        { true, true, false }, // top-left to bottom-right
        { true, true, true }, // bottom-left to top-right
    };
    const bool known = direction >= 0 && direction <= 3;
    const Axes axes = known ? byDirection[direction] : Axes {};
    auto place = [&](int c, int r) {
        return (axes.AlongColumns ? c : 0) + (axes.AlongRows ? (axes.RowsFromBottom ? h - 1 - r : r) : 0);
    };
    const int farthest = place(w - 1, axes.RowsFromBottom ? 0 : h - 1);
    auto channel = [&](int a, int b, int at) {
        if (farthest == 0)
            return a / 2 + b / 2;
        const double exact = a + (b - a) * static_cast<double>(at) / farthest;
        return static_cast<int>(b >= a ? std::floor(exact) : std::ceil(exact));
    };
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int at = place(c, r);
            const Color v = known ? Rgb(channel(platform::RedOf(c1), platform::RedOf(c2), at),
                                channel(platform::GreenOf(c1), platform::GreenOf(c2), at),
                                channel(platform::BlueOf(c1), platform::BlueOf(c2), at))
                                  : platform::Black;
            s.SetPixel(x + c, y + r, v);
        }
}

std::vector<std::int64_t> Pixels(const Surface& s) {
    std::vector<std::int64_t> out;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            out.push_back(s.GetPixel(x, y));
    return out;
}

} // namespace

// Every small rectangle, in and partly out of the surface, in every direction (and two that
// are not directions), against the plain reference.
TEST(GradientFill, MatchesReferenceOverSmallRectangles) {
    const std::pair<Color, Color> colourPairs[] = {
        { Rgb(0, 0, 0), Rgb(255, 255, 255) },
        { Rgb(200, 13, 77), Rgb(3, 250, 128) }, // channels rising and falling: truncation toward zero
        { 0xFF102030u, 0x7F405060u }, // top bytes are ignored
    };
    for (const auto& [c1, c2] : colourPairs)
        for (int direction = -1; direction <= 4; ++direction)
            for (int w = -1; w <= 6; ++w)
                for (int h = -1; h <= 6; ++h)
                    for (int x = -3; x <= 3; ++x)
                        for (int y = -3; y <= 3; ++y) {
                            Surface fast(6, 5);
                            Surface slow(6, 5);
                            fast.Clear(Marker);
                            slow.Clear(Marker);
                            controls::GradientFill(fast, x, y, w, h, c1, c2, direction);
                            ReferenceGradientFill(slow, x, y, w, h, c1 & 0xFFFFFF, c2 & 0xFFFFFF, direction);
                            if (Pixels(fast) != Pixels(slow)) {
                                ADD_FAILURE() << "direction " << direction << " rect " << x << "," << y << " "
                                              << w << "x" << h << " colours " << std::hex << c1 << " " << c2;
                                return;
                            }
                        }
}

TEST(GradientFill, EndsAreExactColours) {
    const Color c1 = Rgb(171, 237, 172);
    const Color c2 = Rgb(53, 213, 56);
    struct Case {
        int Direction;
        int W, H;
        int X1, Y1; // where colour1 lands
        int X2, Y2; // where colour2 lands
    };
    const Case cases[] = {
        { 0, 37, 4, 0, 0, 36, 3 },
        { 1, 4, 37, 3, 0, 0, 36 },
        { 2, 30, 9, 0, 0, 29, 8 },
        { 3, 30, 9, 0, 8, 29, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Direction);
        Surface s(40, 40);
        controls::GradientFill(s, 0, 0, c.W, c.H, c1, c2, c.Direction);
        EXPECT_EQ(s.GetPixel(c.X1, c.Y1), c1);
        EXPECT_EQ(s.GetPixel(c.X2, c.Y2), c2);
    }
}

TEST(GradientFill, StepsTruncateTowardZero) {
    // Six rows from (171, 237, 172) to (53, 213, 56): row 1 is 171 - 23, 237 - 4, 172 - 23,
    // where flooring would give 147, 232, 148.
    Surface s(1, 6);
    controls::GradientFill(s, 0, 0, 1, 6, Rgb(171, 237, 172), Rgb(53, 213, 56), 1);
    EXPECT_EQ(s.GetPixel(0, 1), Rgb(148, 233, 149));
    EXPECT_EQ(s.GetPixel(0, 4), Rgb(171 - 94, 237 - 19, 172 - 92));
}

TEST(GradientFill, SingleEntryIsTheTruncatedMidColour) {
    // Height 1 top to bottom, and width 1 left to right: one entry, each half truncated.
    Surface s(5, 5);
    s.Clear(Marker);
    controls::GradientFill(s, 1, 2, 3, 1, Rgb(255, 3, 100), Rgb(1, 255, 51), 1);
    for (int x = 1; x < 4; ++x)
        EXPECT_EQ(s.GetPixel(x, 2), Rgb(127 + 0, 1 + 127, 50 + 25));
    EXPECT_EQ(s.GetPixel(0, 2), Marker);
    EXPECT_EQ(s.GetPixel(1, 1), Marker);

    Surface t(1, 3);
    controls::GradientFill(t, 0, 0, 1, 3, Rgb(9, 9, 9), Rgb(255, 255, 255), 0);
    EXPECT_EQ(t.GetPixel(0, 1), Rgb(4 + 127, 4 + 127, 4 + 127));
}

TEST(GradientFill, EmptyOrUnknownDirection) {
    Surface s(4, 4);
    s.Clear(Marker);
    controls::GradientFill(s, 0, 0, 0, 4, Rgb(1, 2, 3), Rgb(4, 5, 6), 0);
    controls::GradientFill(s, 0, 0, 4, 0, Rgb(1, 2, 3), Rgb(4, 5, 6), 1);
    controls::GradientFill(s, 0, 0, -3, 4, Rgb(1, 2, 3), Rgb(4, 5, 6), 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(s.GetPixel(x, y), Marker);

    controls::GradientFill(s, 1, 1, 2, 2, Rgb(1, 2, 3), Rgb(4, 5, 6), 7);
    EXPECT_EQ(s.GetPixel(1, 1), platform::Black);
    EXPECT_EQ(s.GetPixel(2, 2), platform::Black);
    EXPECT_EQ(s.GetPixel(3, 3), Marker);
}

TEST(GradientFill, HugeRectangleIsClippedToTheSurface) {
    // Only the visible part is built: a rectangle of billions of pixels fills a small
    // surface with the start of its ramp.
    Surface s(3, 2);
    controls::GradientFill(s, 0, 0, 2'000'000'000, 2'000'000'000, Rgb(0, 0, 0), Rgb(255, 255, 255), 2);
    EXPECT_EQ(s.GetPixel(0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(s.GetPixel(2, 1), Rgb(0, 0, 0)); // entry 3 of 4e9 is still black
    controls::GradientFill(s, -2'000'000'000, 0, 2'000'000'001, 1, Rgb(0, 0, 0), Rgb(255, 255, 255), 0);
    EXPECT_EQ(s.GetPixel(0, 0), Rgb(255, 255, 255));
}
