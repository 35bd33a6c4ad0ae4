/*
 * Tests regions built from rounded rectangles by asking about single pixels instead of looking at
 * their stored form. The box passed to RoundRect loses one more column and row than an ordinary
 * exclusive rectangle, and many expectations rest on that. The last test checks that the list of
 * rectangles covers the same pixels as Contains, without overlap.
 */
#include "Region.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(RoundRectRegion, ButtonShapeCutsExactlyTheFourCorners) {
    // The 3 x 3 size leaves a plus shape, and 4 x 2 leaves two pixels in each row.
    for (Size size : { Size { 65, 29 }, Size { 3, 3 }, Size { 10, 6 }, Size { 4, 2 } }) {
        const int w = size.Width;
        const int h = size.Height;
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        // The extra 1 makes up for the column and row that RoundRect leaves out, so the shape is
        // exactly w by h pixels.
        const Region region = Region::RoundRect(0, 0, w + 1, h + 1, 3, 3);
        // With only two rows both are cut at their ends.
        EXPECT_EQ(region.Bounds(), (h > 2 ? Rect { 0, 0, w, h } : Rect { 1, 0, w - 1, h }));
        // The scan starts one pixel before the shape and ends one after it, so spill on any side
        // is noticed.
        for (int y = -1; y <= h; ++y)
            for (int x = -1; x <= w; ++x) {
                bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
                bool inside = x >= 0 && x < w && y >= 0 && y < h && !corner;
                EXPECT_EQ(region.Contains(x, y), inside) << x << "," << y;
            }
    }
}

TEST(RoundRectRegion, RightAndBottomAreExcluded) {
    // The box from (2, 3) to (7, 9) ends at 6 and 8 instead. For the same reason a box one unit
    // wide, as below, is empty.
    const Region square = Region::RoundRect(2, 3, 7, 9, 0, 0);
    EXPECT_EQ(square.Bounds(), (Rect { 2, 3, 6, 8 }));
    EXPECT_EQ(square, Region(Rect { 2, 3, 6, 8 }));
    EXPECT_TRUE(Region::RoundRect(0, 0, 1, 5, 3, 3).IsEmpty());
    EXPECT_TRUE(Region::RoundRect(4, 4, 4, 9, 3, 3).IsEmpty());
    // Swapped corners describe the same box.
    EXPECT_EQ(Region::RoundRect(7, 9, 2, 3, 4, 4), Region::RoundRect(2, 3, 7, 9, 4, 4));
}

TEST(RoundRectRegion, LargerCornersAreSymmetricAndRounder) {
    struct Case {
        int W, H, EW, EH;
        std::vector<int> TopInsets; // inset of each row from the top until the full rows
    };
    // In the first case row 0 has inset 2, so it spans columns 2 to 9 of 12.
    const Case cases[] = {
        { 12, 10, 6, 6, { 2, 1, 0 } }, { 12, 10, 5, 5, { 1, 0 } }, { 20, 8, 10, 4, { 3, 0 } },
        { 8, 8, 100, 100, { 3, 1, 1, 0 } }, // the ellipse is clamped to the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " " << c.EW << "x" << c.EH);
        const Region r = Region::RoundRect(0, 0, c.W + 1, c.H + 1, c.EW, c.EH);
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x) {
                // Both mirror checks together let the inset table describe just the top-left
                // corner.
                ASSERT_EQ(r.Contains(x, y), r.Contains(c.W - 1 - x, y)) << x << "," << y;
                ASSERT_EQ(r.Contains(x, y), r.Contains(x, c.H - 1 - y)) << x << "," << y;
            }
        for (std::size_t row = 0; row < c.TopInsets.size(); ++row) {
            int inset = c.TopInsets[row];
            // The pixel before the inset must be outside and the one at the inset inside, which
            // fixes the exact start of the row. An inset of 0 has no pixel before it.
            EXPECT_FALSE(inset > 0 && r.Contains(inset - 1, static_cast<int>(row))) << row;
            EXPECT_TRUE(r.Contains(inset, static_cast<int>(row))) << row;
        }
    }
}

TEST(RegionRectangles, CoverTheSamePixels) {
    const Region r = Region::RoundRect(1, 2, 30, 20, 7, 5);
    const std::vector<Rect> rects = r.Rectangles();
    ASSERT_FALSE(rects.empty());
    int covered = 0;
    // Areas are added without regard to overlap, so a pixel covered twice would push the sum above
    // the number of pixels counted below.
    for (const Rect& rect : rects)
        covered += rect.Width() * rect.Height();
    int pixels = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 35; ++x) {
            bool inRects = false;
            for (const Rect& rect : rects)
                inRects = inRects || rect.Contains(x, y);
            ASSERT_EQ(inRects, r.Contains(x, y)) << x << "," << y;
            pixels += r.Contains(x, y);
        }
    EXPECT_EQ(covered, pixels); // no overlaps
    // Equal spans on consecutive rows merge: the button shape is three rectangles.
    EXPECT_EQ(Region::RoundRect(0, 0, 66, 30, 3, 3).Rectangles().size(), 3u);
    EXPECT_TRUE(Region().Rectangles().empty());
    EXPECT_TRUE(Region(Rect { 3, 3, 3, 9 }).IsEmpty());
}

} // namespace
