/*
 * Tests drawing primitives on a surface: single pixels, pen lines, rectangle operations and
 * pattern fills. Most tests start from a surface filled with Background, draw, and then use
 * CountNot to count the changed pixels, so stray output fails as surely as missing output.
 * Rectangles exclude their right and bottom sides throughout, and lines exclude their end point.
 * Inversion is checked both against computed colours and by undoing itself.
 */
#include "PixelMap.h"
#include "Surface.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;
using namespace platformtest;

namespace {

// Counts the pixels that differ from c; with Background as c, this is the number of pixels
// touched.
int CountNot(const Surface& s, Color c) {
    int n = 0;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            n += static_cast<Color>(s.GetPixel(x, y)) != c;
    return n;
}

TEST(PixelAccess, OutsideReadsMinusOneAndWritesNothing) {
    Surface s = BlankSurface(3, 2);
    // One point just past each side. The -1 cannot be mistaken for a colour, since colours use
    // only 24 bits.
    for (Point p : { Point { -1, 0 }, Point { 0, -1 }, Point { 3, 0 }, Point { 0, 2 } }) {
        EXPECT_EQ(s.GetPixel(p.X, p.Y), -1);
        s.SetPixel(p.X, p.Y, Black);
    }
    EXPECT_EQ(CountNot(s, Background), 0);
    Surface mono(2, 1, true);
    // One-bit surfaces hold only black and white, and even the darkest non-black colour becomes
    // white.
    mono.SetPixel(0, 0, Rgb(1, 0, 0));
    EXPECT_EQ(mono.GetPixel(0, 0), White);
}

TEST(PenLines, EndPointIsNotDrawn) {
    struct Case {
        Point From, To;
    };
    // Horizontal, vertical and diagonal lines run in opposing directions, since excluding the end
    // point makes direction matter. The last case has no length and must draw nothing.
    const Case cases[] = { { { 1, 1 }, { 6, 1 } }, { { 6, 1 }, { 1, 1 } }, { { 2, 0 }, { 2, 5 } },
        { { 2, 5 }, { 2, 0 } }, { { 0, 0 }, { 5, 5 } }, { { 5, 0 }, { 0, 5 } }, { { 0, 1 }, { 6, 3 } },
        { { 3, 3 }, { 3, 3 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From.X << "," << c.From.Y << " -> " << c.To.X << "," << c.To.Y);
        Surface s = BlankSurface(8, 8);
        s.MoveTo(c.From.X, c.From.Y);
        s.LineTo(c.To.X, c.To.Y, Black);
        EXPECT_EQ(s.CurrentPosition(), c.To);
        EXPECT_EQ(s.GetPixel(c.To.X, c.To.Y), Background);
        // A line has one pixel per step along its longer axis. From (0, 1) to (6, 3) that is
        // max(6, 2) = 6 pixels, with the start included and the end left out.
        int steps = std::max(std::abs(c.To.X - c.From.X), std::abs(c.To.Y - c.From.Y));
        EXPECT_EQ(CountNot(s, Background), steps);
        if (steps > 0) {
            EXPECT_EQ(s.GetPixel(c.From.X, c.From.Y), Black);
        }
    }
}

TEST(PenLines, ContinueFromTheLastEndPoint) {
    Surface s = BlankSurface(5, 5);
    s.MoveTo(0, 0);
    s.LineTo(3, 0, Black);
    s.LineTo(3, 3, Black);
    // The corner (3, 0) is drawn by the second line, (3, 3) by neither.
    EXPECT_EQ(s.GetPixel(3, 0), Black);
    EXPECT_EQ(s.GetPixel(3, 3), Background);
    // Three pixels from (0, 0) to (2, 0), then three from (3, 0) to (3, 2).
    EXPECT_EQ(CountNot(s, Background), 6);
}

TEST(RectangleOps, OnePixelRectangleTouchesOnePixel) {
    // Right and bottom are exclusive, so this covers pixel (2, 3) alone.
    const Rect one { 2, 3, 3, 4 };
    Surface fill = BlankSurface(5, 5);
    fill.FillRect(one, Black);
    Surface frame = BlankSurface(5, 5);
    frame.FrameRect(one, Black);
    Surface invert = BlankSurface(5, 5);
    invert.InvertRect(one);
    Surface focus = BlankSurface(5, 5);
    // A different pixel is used because the focus rectangle skips odd sums: at (2, 3) it would
    // change nothing.
    focus.DrawFocusRect({ 3, 3, 4, 4 }); // (x + y) even
    for (Surface* s : { &fill, &frame, &invert, &focus })
        EXPECT_EQ(CountNot(*s, Background), 1);
    EXPECT_EQ(fill.GetPixel(2, 3), Black);
    EXPECT_EQ(frame.GetPixel(2, 3), Black);
    // Inversion flips all 24 colour bits, turning (1, 2, 3) into (254, 253, 252).
    EXPECT_EQ(invert.GetPixel(2, 3), Background ^ 0xFFFFFFu);
    EXPECT_EQ(focus.GetPixel(3, 3), Background ^ 0xFFFFFFu);
}

TEST(RectangleOps, EmptyAndInvertedRectanglesDrawNothing) {
    // No width, no height, and both corners swapped. Swapped corners are not put in order but
    // count as empty.
    for (Rect r : { Rect { 2, 2, 2, 4 }, Rect { 2, 2, 4, 2 }, Rect { 4, 4, 2, 2 } }) {
        Surface s = BlankSurface(5, 5);
        s.FillRect(r, Black);
        s.FrameRect(r, Black);
        s.InvertRect(r);
        s.DrawFocusRect(r);
        s.FillRect(r, PatternBrush {});
        EXPECT_EQ(CountNot(s, Background), 0);
    }
}

TEST(RectangleOps, FrameIsTheOutlineJustInside) {
    Surface s = BlankSurface(6, 5);
    s.FrameRect({ 1, 1, 5, 4 }, Black);
    const std::vector<std::string> expected { "......", ".KKKK.", ".K..K.", ".KKKK.", "......" };
    EXPECT_EQ(ToMap(s, expected), expected);
}

TEST(RectangleOps, InvertingTwiceGivesTheOriginal) {
    Surface s(7, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            s.SetPixel(x, y, Rgb(x * 37, y * 41, x * y * 5));
    const Surface original = s;
    // Clipped to the surface, this covers columns 0 to 3 and rows 1 to 5. Pixel (0, 1) was (0, 41,
    // 0) and becomes (255, 214, 255), while row 0 lies above it.
    s.InvertRect({ -1, 1, 5, 9 });
    EXPECT_EQ(s.GetPixel(0, 1), Rgb(255, 255 - 41, 255));
    EXPECT_EQ(s.GetPixel(0, 0), original.GetPixel(0, 0));
    s.InvertRect({ -1, 1, 5, 9 });
    // Focus rectangles are drawn by inversion too, so a second identical call erases the first.
    s.DrawFocusRect({ 0, 0, 7, 6 });
    s.DrawFocusRect({ 0, 0, 7, 6 });
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(s.GetPixel(x, y), original.GetPixel(x, y)) << x << "," << y;
}

TEST(RectangleOps, FocusRectInvertsAlternateOutlinePixels) {
    Surface s = BlankSurface(7, 6);
    s.DrawFocusRect({ 1, 1, 6, 5 });
    const Color inv = Background ^ 0xFFFFFFu;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            // The last column and row inside the rectangle are 5 and 4, one less than its
            // exclusive right and bottom.
            bool outline = (x == 1 || x == 5 || y == 1 || y == 4) && x >= 1 && x <= 5 && y >= 1 && y <= 4;
            bool inverted = outline && (x + y) % 2 == 0;
            EXPECT_EQ(s.GetPixel(x, y), inverted ? inv : Background) << x << "," << y;
        }
}

TEST(PatternFill, AlignsToTheSurfaceOriginAtOddOffsets) {
    // An asymmetric pattern catches a swapped row and column or a fill-relative origin.
    const PatternBrush brush { { 0x80, 0x41, 0x22, 0x14, 0x0F, 0xF0, 0x01, 0xAA } };
    const Color text = Rgb(10, 20, 30);
    const Color back = Rgb(200, 150, 100);
    // The offsets are mostly not multiples of 8. A brush anchored at the rectangle's corner
    // instead of the surface's would shift the pattern and fail.
    for (Rect r :
        { Rect { 0, 0, 19, 17 }, Rect { 3, 5, 18, 16 }, Rect { 7, 1, 8, 2 }, Rect { -3, -5, 11, 9 } }) {
        SCOPED_TRACE(testing::Message() << r.Left << "," << r.Top);
        Surface s = BlankSurface(19, 17);
        s.SetTextColor(text);
        s.SetBkColor(back);
        s.FillRect(r, brush);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 19; ++x) {
                Color want = Background;
                if (r.Contains(x, y))
                    want = (brush.Rows[y % 8] >> (7 - x % 8)) & 1 ? back : text;
                ASSERT_EQ(s.GetPixel(x, y), want) << x << "," << y;
            }
    }
}

TEST(PatternFill, CheckerOnMonochromeKeepsTwoValues) {
    Surface mono(4, 2, true);
    mono.SetTextColor(Rgb(5, 5, 5));
    mono.SetBkColor(Black);
    mono.FillRect(mono.Bounds(), PatternBrush { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } });
    EXPECT_EQ(mono.GetPixel(0, 0), Black); // 1 bit, background black
    EXPECT_EQ(mono.GetPixel(1, 0), White); // 0 bit, a non-black text colour stores white
}

} // namespace
