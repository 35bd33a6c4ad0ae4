/*
 * Exercises copying between surfaces: plain blits, conversion to and from one bit per pixel,
 * point-sampled stretches and raw bottom-up buffers. Each test paints a source with known colours,
 * copies it onto a destination usually filled with Background, and reads pixels back. A pixel that
 * still holds Background therefore shows that the copy did not touch it. Clipping on either
 * surface is expected to skip pixels, not to shift the rest.
 */
#include "PixelMap.h"
#include "Surface.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace platformtest;

namespace {

// Pixel (x, y) of a source image names its own coordinates.
Surface Numbered(int w, int h) {
    // Every pixel is distinct, and the constant blue of 7 keeps them all different from
    // Background, whose blue is 3.
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.SetPixel(x, y, Rgb(x + 1, y + 1, 7));
    return s;
}

TEST(MonochromeCopy, ColourToOneBitToColourRoundTrip) {
    const Color key = Rgb(0, 128, 255);
    Surface colour(4, 3);
    // Key pixels lie on the diagonals where x + y is a multiple of 3. The others have a blue of 9,
    // so none of them equals the key by accident.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            colour.SetPixel(x, y, (x + y) % 3 == 0 ? key : Rgb(x * 60, y * 60, 9));
    colour.SetPixel(3, 2, key | 0x01000000u); // the stored value is masked to 24 bits
    // Going to one bit, the source's background colour decides: pixels equal to it become white
    // and the rest black.
    colour.SetBkColor(key);

    Surface mono(4, 3, true);
    // Starting from black means that each white pixel found later must come from the blit.
    mono.Clear(Black);
    mono.BitBlt(0, 0, 4, 3, colour, 0, 0);

    Surface back = BlankSurface(4, 3);
    back.SetTextColor(Rgb(11, 22, 33)); // 0 bits
    back.SetBkColor(Rgb(44, 55, 66)); // 1 bits
    back.BitBlt(0, 0, 4, 3, mono, 0, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // The expectation is read from the surface itself, so (3, 2), overwritten with the key
            // above, counts as a key pixel.
            bool isKey = static_cast<Color>(colour.GetPixel(x, y)) == key;
            EXPECT_EQ(mono.GetPixel(x, y), isKey ? White : Black);
            EXPECT_EQ(back.GetPixel(x, y), isKey ? Rgb(44, 55, 66) : Rgb(11, 22, 33));
        }
}

TEST(MonochromeCopy, ColourToColourAndMonoToMonoCopyAsTheyAre) {
    Surface src = Numbered(3, 3);
    // These colours would show a conversion applied by mistake: (2, 1) differs from the source
    // background and would turn black instead of keeping its own colour.
    src.SetBkColor(src.GetPixel(1, 1));
    Surface dst = BlankSurface(3, 3);
    dst.SetTextColor(Black);
    dst.SetBkColor(White);
    dst.BitBlt(0, 0, 3, 3, src, 0, 0);
    EXPECT_EQ(dst.GetPixel(2, 1), src.GetPixel(2, 1));
    Surface m1(2, 1, true), m2(2, 1, true);
    m1.SetPixel(0, 0, Black);
    m2.BitBlt(0, 0, 2, 1, m1, 0, 0);
    EXPECT_EQ(m2.GetPixel(0, 0), Black);
    EXPECT_EQ(m2.GetPixel(1, 0), White);
}

TEST(BlockCopy, ClipsAgainstBothSurfaces) {
    Surface src = Numbered(4, 4);
    Surface dst = BlankSurface(4, 4);
    // Destination (x, y) takes source (x + 1, y - 3). Row 3 is thus the only one with a source
    // row, and x = 3 would need source column 4, which does not exist.
    dst.BitBlt(-1, 2, 4, 4, src, 0, -1);
    // Destination (0, 2) takes source (1, -1): outside, so only source rows 0.. reach y 3.
    EXPECT_EQ(dst.GetPixel(0, 2), Background);
    EXPECT_EQ(dst.GetPixel(0, 3), src.GetPixel(1, 0));
    EXPECT_EQ(dst.GetPixel(2, 3), src.GetPixel(3, 0));
    EXPECT_EQ(dst.GetPixel(3, 3), Background);
}

TEST(BlockCopy, OverlappingCopyWithinOneSurfaceDoesNotSmear) {
    Surface s = Numbered(6, 1);
    const Surface original = s;
    // The areas overlap by four pixels. A plain left-to-right copy would read pixel 1 after it had
    // been overwritten and spread pixel 0 along the row.
    s.BitBlt(1, 0, 5, 1, s, 0, 0);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(s.GetPixel(x, 0), original.GetPixel(x - 1, 0)) << x;
    s = original;
    s.StretchBlt(1, 0, 5, 1, s, 0, 0, 5, 1);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(s.GetPixel(x, 0), original.GetPixel(x - 1, 0)) << x;
}

TEST(PointSampledStretch, ShrinksAndGrowsByNearestSourcePixel) {
    struct Case {
        int W, H;
        std::vector<int> Columns, Rows; // source column and row of each destination column and row
    };
    // Each destination pixel takes the source pixel under its centre. With 5 columns shrunk to 2,
    // the centres fall at 1.25 and 3.75, giving columns 1 and 3.
    const Case cases[] = {
        { 2, 3, { 1, 3 }, { 0, 2, 4 } },
        { 5, 5, { 0, 1, 2, 3, 4 }, { 0, 1, 2, 3, 4 } },
        { 1, 1, { 2 }, { 2 } },
        { 10, 2, { 0, 0, 1, 1, 2, 2, 3, 3, 4, 4 }, { 1, 3 } },
    };
    const Surface src = Numbered(5, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        // The extra column and row must keep Background, which catches a stretch that writes past
        // its size.
        Surface dst = BlankSurface(c.W + 1, c.H + 1);
        dst.SetStretchMode(StretchMode::ColorOnColor);
        dst.StretchBlt(0, 0, c.W, c.H, src, 0, 0, 5, 5);
        for (int j = 0; j <= c.H; ++j)
            for (int i = 0; i <= c.W; ++i) {
                std::int64_t want = i < c.W && j < c.H ? src.GetPixel(c.Columns[i], c.Rows[j]) : Background;
                EXPECT_EQ(dst.GetPixel(i, j), want) << i << "," << j;
            }
    }
}

TEST(PointSampledStretch, EmptySizesDrawNothing) {
    const Surface src = Numbered(5, 5);
    struct Case {
        int W, H, SW, SH;
    };
    // Each case has a zero or negative extent on one of the two sides. A negative size draws
    // nothing here; it does not mirror the image.
    for (Case c : { Case { 0, 0, 5, 5 }, Case { 0, 3, 5, 5 }, Case { 2, 0, 5, 5 }, Case { 2, 3, 0, 5 },
             Case { -2, 3, 5, 5 }, Case { 2, 3, 5, -5 } }) {
        Surface dst = BlankSurface(3, 3);
        dst.SetStretchMode(StretchMode::ColorOnColor);
        dst.StretchBlt(0, 0, c.W, c.H, src, 0, 0, c.SW, c.SH);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(dst.GetPixel(x, y), Background);
    }
}

TEST(PointSampledStretch, SourceOutsideItsSurfaceIsSkipped) {
    const Surface src = Numbered(2, 2);
    Surface dst = BlankSurface(4, 1);
    // The sizes match, so destination x takes source x + 1. Only x = 0 finds a pixel on the 2 x 2
    // source.
    dst.StretchBlt(0, 0, 4, 1, src, 1, 0, 4, 1);
    EXPECT_EQ(dst.GetPixel(0, 0), src.GetPixel(1, 0));
    EXPECT_EQ(dst.GetPixel(1, 0), Background);
}

TEST(BottomUpBuffer, FirstBufferRowIsTheBottomRow) {
    // 0x00RRGGBB values, bottom row first.
    const std::uint32_t buffer[]
        = { 0x00A10203u, 0x00040506u, 0x000A0B0Cu, 0x000D0E0Fu, 0x00102030u, 0x00405060u };
    Surface s = BlankSurface(4, 4);
    // The block is 2 wide and 3 high with its top at y = 1, so the first buffer pair lands on y =
    // 3 and the last on y = 1.
    s.SetBitsBottomUp(1, 1, 2, 3, buffer);
    EXPECT_EQ(s.GetPixel(1, 3), Rgb(0xA1, 0x02, 0x03));
    EXPECT_EQ(s.GetPixel(2, 3), Rgb(0x04, 0x05, 0x06));
    EXPECT_EQ(s.GetPixel(1, 1), Rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(s.GetPixel(2, 1), Rgb(0x40, 0x50, 0x60));
    EXPECT_EQ(s.GetPixel(0, 0), Background);
    EXPECT_EQ(s.GetPixel(3, 3), Background);
    // Partly outside: only the pixels on the surface are written.
    s.SetBitsBottomUp(3, -2, 2, 3, buffer);
    // With its top at -2, the block has only its bottom row, the first in the buffer, at y = 0.
    // Column 4 falls off the right side.
    EXPECT_EQ(s.GetPixel(3, 0), Rgb(0xA1, 0x02, 0x03));
    // A null buffer must be accepted; the test only requires the call to return.
    s.SetBitsBottomUp(0, 0, 2, 3, nullptr);
}

} // namespace
