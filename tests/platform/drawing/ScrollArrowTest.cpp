/*
 * Tests the look of scroll arrow buttons, from the frame to the triangular glyph inside it. One
 * case compares the whole 16 x 16 picture letter by letter. The others use InkOf to gather the
 * pixels of one system colour and check their number and bounding box, which shows the glyph's
 * size, direction and shift without a full picture. InkOf looks only at colour, so frame pixels
 * sharing the glyph's colour are counted as well.
 */
#include "PixelMap.h"
#include "Surface.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platformtest;

namespace {

// The pixels of colour c, with their bounding box.
struct Ink {
    // Box describes pixels only when this is above zero.
    int Count = 0;
    Rect Box;
};
Ink InkOf(const Surface& s, Color c) {
    Ink ink;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (static_cast<Color>(s.GetPixel(x, y)) == c) {
                // The first match sets the box outright, since merging with the initial rectangle
                // could stretch it to points without ink. Later matches widen it; right and bottom
                // stay exclusive, hence the + 1.
                ink.Box = ink.Count == 0
                    ? Rect { x, y, x + 1, y + 1 }
                    : Rect { std::min(ink.Box.Left, x), std::min(ink.Box.Top, y),
                          std::max(ink.Box.Right, x + 1), std::max(ink.Box.Bottom, y + 1) };
                ++ink.Count;
            }
    return ink;
}

TEST(ScrollArrowLook, NormalUpArrowIsTheClassicGolden) {
    Surface s = BlankSurface(16, 16);
    s.DrawScrollArrow({ 0, 0, 16, 16 }, DFCS_SCROLLUP);
    // The glyph fills rows 6 to 9 with 1, 3, 5 and 7 pixels, centred on column 7.
    const std::vector<std::string> expected {
        "LLLLLLLLLLLLLLLD",
        "LHHHHHHHHHHHHHSD",
        "LHFFFFFFFFFFFFSD",
        "LHFFFFFFFFFFFFSD",
        "LHFFFFFFFFFFFFSD",
        "LHFFFFFFFFFFFFSD",
        "LHFFFFFTFFFFFFSD",
        "LHFFFFTTTFFFFFSD",
        "LHFFFTTTTTFFFFSD",
        "LHFFTTTTTTTFFFSD",
        "LHFFFFFFFFFFFFSD",
        "LHFFFFFFFFFFFFSD",
        "LHFFFFFFFFFFFFSD",
        "LHFFFFFFFFFFFFSD",
        "LSSSSSSSSSSSSSSD",
        "DDDDDDDDDDDDDDDD",
    };
    EXPECT_EQ(ToMap(s, expected), expected);
}

TEST(ScrollArrowLook, EachDirectionPointsItsWay) {
    struct Case {
        unsigned Flags;
        Rect GlyphBox;
        int TipX, TipY;
    };
    // The box gives the extent and the tip tells opposite directions apart. Up and down share one
    // box, but the tip is in row 6 for up and row 9 for down.
    const Case cases[] = {
        { DFCS_SCROLLUP, { 4, 6, 11, 10 }, 7, 6 },
        { DFCS_SCROLLDOWN, { 4, 6, 11, 10 }, 7, 9 },
        { DFCS_SCROLLLEFT, { 6, 4, 10, 11 }, 6, 7 },
        { DFCS_SCROLLRIGHT, { 6, 4, 10, 11 }, 9, 7 },
        // Pushed moves the glyph one pixel right and down.
        { DFCS_SCROLLUP | DFCS_PUSHED, { 5, 7, 12, 11 }, 8, 7 },
        { DFCS_SCROLLRIGHT | DFCS_PUSHED | DFCS_FLAT, { 7, 5, 11, 12 }, 10, 8 },
        { DFCS_SCROLLDOWN | DFCS_FLAT, { 4, 6, 11, 10 }, 7, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Flags);
        Surface s = BlankSurface(16, 16);
        s.DrawScrollArrow({ 0, 0, 16, 16 }, c.Flags);
        Ink ink = InkOf(s, Sys(COLOR_BTNTEXT));
        EXPECT_EQ(ink.Count, 16); // rows of 1, 3, 5 and 7 pixels
        EXPECT_EQ(ink.Box, c.GlyphBox);
        EXPECT_EQ(s.GetPixel(c.TipX, c.TipY), Sys(COLOR_BTNTEXT));
        // The tip is alone in its row or column.
        bool vertical = c.GlyphBox.Width() > c.GlyphBox.Height();
        // A glyph wider than it is high points up or down, so its tip is tested against the pixel
        // to the right. For the sideways arrows the pixel below is used.
        EXPECT_EQ(s.GetPixel(c.TipX + (vertical ? 1 : 0), c.TipY + (vertical ? 0 : 1)), Sys(COLOR_BTNFACE));
    }
}

TEST(ScrollArrowLook, PushedAndFlatHaveAOnePixelShadowFrame) {
    // A braced list in a range-for needs a single element type; adding 0u turns the lone constants
    // into unsigned values.
    for (unsigned flags : { DFCS_PUSHED | DFCS_FLAT, DFCS_PUSHED + 0u, DFCS_FLAT + 0u }) {
        SCOPED_TRACE(flags);
        Surface s = BlankSurface(16, 16);
        s.DrawScrollArrow({ 0, 0, 16, 16 }, DFCS_SCROLLLEFT | flags);
        // The corners and one point on the top side must be shadow. The four points diagonally
        // inside must already be face, so the frame is one pixel thick.
        for (Point p : { Point { 0, 0 }, Point { 15, 0 }, Point { 0, 15 }, Point { 15, 15 }, Point { 7, 0 } })
            EXPECT_EQ(s.GetPixel(p.X, p.Y), Sys(COLOR_BTNSHADOW));
        for (Point p : { Point { 1, 1 }, Point { 14, 14 }, Point { 1, 14 }, Point { 14, 1 } })
            EXPECT_EQ(s.GetPixel(p.X, p.Y), Sys(COLOR_BTNFACE));
    }
}

TEST(ScrollArrowLook, InactiveGlyphIsShadowOverAHighlightCopy) {
    for (unsigned flags : { 0u, DFCS_FLAT + 0u }) {
        SCOPED_TRACE(flags);
        Surface s = BlankSurface(16, 16);
        s.DrawScrollArrow({ 0, 0, 16, 16 }, DFCS_SCROLLUP | DFCS_INACTIVE | flags);
        // An inactive arrow uses no text colour at all.
        EXPECT_EQ(InkOf(s, Sys(COLOR_BTNTEXT)).Count, 0);
        Ink shadow = InkOf(s, Sys(COLOR_BTNSHADOW));
        // The shadow glyph is whole; the frame's shadow pixels lie outside its box.
        EXPECT_EQ(s.GetPixel(7, 6), Sys(COLOR_BTNSHADOW));
        EXPECT_EQ(s.GetPixel(4, 9), Sys(COLOR_BTNSHADOW));
        EXPECT_EQ(s.GetPixel(10, 9), Sys(COLOR_BTNSHADOW));
        // The highlight copy shows below and to the right of it.
        EXPECT_EQ(s.GetPixel(5, 10), Sys(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(s.GetPixel(11, 10), Sys(COLOR_BTNHIGHLIGHT));
        // The copy's row 9 ends at column 10, so the face shows here.
        EXPECT_EQ(s.GetPixel(11, 9), Sys(COLOR_BTNFACE));
        // The tip of the copy would fall on this pixel, but the shadow glyph covers it, so the
        // shadow has to be drawn second.
        EXPECT_EQ(s.GetPixel(8, 7), Sys(COLOR_BTNSHADOW));
        // The glyph itself has 16 pixels, and the frame adds more in the same colour.
        EXPECT_GT(shadow.Count, 16);
    }
}

TEST(ScrollArrowLook, GlyphSizeFollowsTheSmallerSide) {
    struct Case {
        int W, H;
        // Rows of 1, 3, 5 and so on add up to a square: depth 4 gives 16 and depth 3 gives 9.
        int Count; // t * t pixels for depth t
    };
    // The smaller side decides: 13 x 40 has depth 3 and 40 x 10 depth 2. These depths match (side
    // - 4) / 3 rounded down, with 7 the smallest side that shows a glyph.
    const Case cases[] = { { 16, 16, 16 }, { 17, 17, 16 }, { 13, 40, 9 }, { 40, 10, 4 }, { 7, 7, 1 },
        { 6, 6, 0 }, { 2, 2, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        Surface s = BlankSurface(c.W, c.H);
        s.DrawScrollArrow({ 0, 0, c.W, c.H }, DFCS_SCROLLDOWN);
        EXPECT_EQ(InkOf(s, Sys(COLOR_BTNTEXT)).Count, c.Count);
    }
}

TEST(ScrollArrowLook, DrawsOnlyInsideItsRectangle) {
    Surface s = BlankSurface(20, 20);
    s.DrawScrollArrow({ 2, 3, 18, 19 }, DFCS_SCROLLRIGHT | DFCS_PUSHED);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (s.GetPixel(x, y) != Background) {
                EXPECT_TRUE((Rect { 2, 3, 18, 19 }).Contains(x, y)) << x << "," << y;
            }
    // The plain right arrow's box { 6, 4, 10, 11 } moves by (1, 1) for the pushed state and by (2,
    // 3) for the rectangle's corner.
    EXPECT_EQ(InkOf(s, Sys(COLOR_BTNTEXT)).Box, (Rect { 9, 8, 13, 15 }));
}

} // namespace
