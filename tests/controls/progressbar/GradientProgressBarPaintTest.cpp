// What the progress bar draws: frames and bar geometry of every border style, the bar image
// (gradient bands and blocks) and the value's share of it on the control.
#include "ProgressBarTestSupport.h"

#include <ostream>
#include <set>

using namespace progressbar_test;
using controls::GradientProgressBar;
using platform::Surface;

namespace {

// The tests that use these three leave BarColorTop, BarColor and BarColorBottom unset, so the
// values must stay equal to the control's defaults.
constexpr Color DefaultTop = Rgb(171, 237, 172);
constexpr Color DefaultBody = Rgb(53, 213, 56);
constexpr Color DefaultBottom = Rgb(142, 231, 144);
// Second row of each band with the default colours: each step of the ramp truncated toward 0.
constexpr Color TopBandRow1 = Rgb(148, 233, 149);
// Worked for red: the top ramp goes from 171 to 53 in five steps, -118 / 5 = -23.6 becomes -23, so
// its second row is 148. The bottom ramp goes from 53 to 142, 89 / 5 = 17.8 becomes 17, so its
// second row is 70.
constexpr Color BottomBandRow1 = Rgb(70, 216, 73);

} // namespace

// The bar's place for every border style, horizontal and vertical, with and without Space.

struct GeometryCase {
    std::int64_t BorderStyle;
    std::int64_t Space;
    bool Vertical;
    int Left, Top, Width, Height;
    friend std::ostream& operator<<(std::ostream& os, const GeometryCase& c) {
        return os << "style " << c.BorderStyle << " space " << c.Space
                  << (c.Vertical ? " vertical" : " horizontal");
    }
};

class BarGeometry : public ::testing::TestWithParam<GeometryCase> { };

TEST_P(BarGeometry, PlacesTheBarInsideTheFrame) {
    const GeometryCase c = GetParam();
    const int w = c.Vertical ? 21 : 141;
    const int h = c.Vertical ? 141 : 21;
    HostedBar b(w, h,
        { { "BorderStyle", c.BorderStyle }, { "Space", c.Space },
            { "Orientation", std::int64_t { c.Vertical } } });
    EXPECT_EQ(b.bar.BarLeft(), c.Left);
    EXPECT_EQ(b.bar.BarTop(), c.Top);
    // BarRect holds the bar's size with its corner at 0,0. The offset on the control is kept
    // apart, in BarLeft and BarTop, so placing the bar takes both.
    EXPECT_EQ(b.bar.BarRect(), (platform::Rect { 0, 0, c.Width, c.Height }));
    EXPECT_EQ(b.bar.ClientRect(), (platform::Rect { 0, 0, w, h }));
    // The frame image covers the whole control, while the bar image is as large as the bar; for a
    // style out of range that makes it 0 x 0.
    EXPECT_EQ(b.bar.FrameSurface().Width(), w);
    EXPECT_EQ(b.bar.FrameSurface().Height(), h);
    EXPECT_EQ(b.bar.BarSurface().Width(), c.Width);
    EXPECT_EQ(b.bar.BarSurface().Height(), c.Height);
}

// The inset is the border's own plus Space: style 5 with Space 3 starts at 2 + 3 = 5 and leaves 21
// - 2 * 5 = 11 by 141 - 2 * 5 = 131. Styles 6 and 8 are not symmetric: style 6 starts at 1 but
// loses 3 pixels (141 - 3 = 138), and style 8 starts at row 3 when horizontal and at row 2 when
// vertical.
INSTANTIATE_TEST_SUITE_P(AllBorderStyles, BarGeometry,
    ::testing::Values(GeometryCase { 0, 0, false, 0, 0, 141, 21 },
        GeometryCase { 0, 2, false, 2, 2, 137, 17 }, GeometryCase { 1, 0, false, 1, 1, 139, 19 },
        GeometryCase { 2, 0, false, 2, 2, 137, 17 }, GeometryCase { 3, 1, false, 2, 2, 137, 17 },
        GeometryCase { 4, 0, false, 2, 2, 137, 17 }, GeometryCase { 5, 0, false, 2, 2, 137, 17 },
        GeometryCase { 5, 3, true, 5, 5, 11, 131 }, GeometryCase { 6, 0, false, 1, 1, 138, 18 },
        GeometryCase { 6, 0, true, 1, 1, 18, 138 }, GeometryCase { 7, 0, false, 1, 1, 139, 19 },
        GeometryCase { 8, 0, false, 3, 3, 136, 15 }, GeometryCase { 8, 0, true, 3, 2, 16, 136 },
        GeometryCase { 8, 2, true, 5, 4, 12, 132 }, GeometryCase { 8, 2, false, 5, 5, 132, 11 },
        // No geometry yet for a style outside 0..8: nothing has set it.
        GeometryCase { 9, 0, false, 0, 0, 0, 0 }, GeometryCase { -1, 4, true, 0, 0, 0, 0 }));

TEST(BarGeometryOtherStyle, KeepsThePreviousGeometryAndDrawsNoFrame) {
    HostedBar b(141, 21, With({ { "BorderStyle", std::int64_t { 8 } }, { "Value", std::int64_t { 50 } } }));
    b.bar.SetBorderStyle(42);
    EXPECT_EQ(b.bar.BarLeft(), 3);
    EXPECT_EQ(b.bar.BarTop(), 3);
    EXPECT_EQ(b.bar.BarRect(), (platform::Rect { 0, 0, 136, 15 }));
    // A change of Space or Orientation does not move the kept bar either.
    b.bar.SetSpace(4);
    b.bar.SetOrientation(1);
    EXPECT_EQ(b.bar.BarRect(), (platform::Rect { 0, 0, 136, 15 }));
    b.bar.SetOrientation(0);
    // BackColor is left at its default, white, so a white pixel at each position means that
    // nothing of the style 8 outline remains.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 141; ++x)
            ASSERT_EQ(b.Frame(x, y), platform::White) << x << "," << y;
    ExpectComposition(b, b.bar.PaintedLength());
}

TEST(BarGeometryTinyControl, NegativeBarSizesDrawNoBar) {
    // Style 5 takes 2 pixels from each side: 3 - 4 = -1. BarRect reports the negative size as it
    // is, but the image comes out empty and the painted length is 0.
    HostedBar b(3, 3, With({ { "BorderStyle", std::int64_t { 5 } }, { "Value", std::int64_t { 50 } } }));
    EXPECT_EQ(b.bar.BarRect(), (platform::Rect { 0, 0, -1, -1 }));
    EXPECT_EQ(b.bar.BarSurface().Width(), 0);
    EXPECT_EQ(b.bar.PaintedLength(), 0);
    b.bar.SetOrientation(1);
    b.bar.SetValue(100);
    EXPECT_EQ(b.bar.PaintedLength(), 0);
    ExpectComposition(b, 0);
}

// Frames.

struct EdgeCase {
    std::int64_t BorderStyle;
    unsigned Edge;
    unsigned Flags;
    // Not the same as the bar's inset: the edge of style 6 is 2 thick while its bar starts at 1,
    // so a painted bar covers part of the inner ring.
    int Inset; // frame thickness
};

TEST(FrameStyle, ThreeDEdgesUseTheirKindAndFlags) {
    using namespace platform;
    const EdgeCase cases[] = {
        { 1, BDR_RAISEDOUTER, BF_SOFT | BF_RECT, 1 },
        { 2, EDGE_RAISED, BF_SOFT | BF_RECT, 2 },
        { 3, BDR_SUNKENOUTER, BF_SOFT | BF_RECT, 1 },
        { 4, EDGE_SUNKEN, BF_SOFT | BF_RECT, 2 },
        { 5, EDGE_BUMP, BF_SOFT | BF_RECT, 2 },
        { 6, EDGE_ETCHED, BF_RECT, 2 },
    };
    // Must differ from the colours DrawEdge uses, because the check below takes a pixel equal to
    // it as one the edge left alone.
    const Color back = Rgb(10, 20, 30);
    std::set<std::vector<std::int64_t>> distinctFrames;
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.BorderStyle);
        HostedBar b(
            41, 13, With({ { "BorderStyle", c.BorderStyle }, { "BackColor", std::int64_t { back } } }));
        Surface expected(41, 13);
        expected.Clear(back);
        expected.DrawEdge({ 0, 0, 41, 13 }, c.Edge, c.Flags);
        std::vector<std::int64_t> frame;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 41; ++x) {
                ASSERT_EQ(b.Frame(x, y), expected.GetPixel(x, y)) << x << "," << y;
                const bool inside = x >= c.Inset && y >= c.Inset && x < 41 - c.Inset && y < 13 - c.Inset;
                // The edge covers its rings whole and leaves the background inside them.
                ASSERT_EQ(b.Frame(x, y) == back, inside) << x << "," << y;
                frame.push_back(b.Frame(x, y));
            }
        distinctFrames.insert(frame);
    }
    // The set drops duplicates, so as many entries as cases means that no two of these styles look
    // alike.
    EXPECT_EQ(distinctFrames.size(), std::size(cases));
}

TEST(FrameStyle, PlainStylesFillTheBackground) {
    const Color back = Rgb(10, 20, 30);
    const Color border = Rgb(200, 100, 50);
    for (std::int64_t style : { 0, 7, 9, -3 }) {
        SCOPED_TRACE(style);
        HostedBar b(12, 7,
            With({ { "BorderStyle", style }, { "BackColor", std::int64_t { back } },
                { "BorderColor", std::int64_t { border } } }));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool ring = x == 0 || y == 0 || x == 11 || y == 6;
                ASSERT_EQ(b.Frame(x, y), style == 7 && ring ? border : back) << x << "," << y;
            }
    }
}

// Style 8: the outer ring in the border colour, then the 147 blend along the left and top,
// then the 228 blend on all four sides of the next ring in.
void ExpectThreeToneOutline(HostedBar& b, Color border, Color blend147, Color blend228, Color back) {
    const int w = b.bar.ClientRect().Right;
    const int h = b.bar.ClientRect().Bottom;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The tests run from the outside in, and their order settles the corners: (w - 2, 1)
            // matches both y == 1 and x == w - 2 and takes the 147 blend. On the right and bottom
            // the 228 blend follows the border directly, so the outline is 3 thick at the left and
            // top but 2 at the right and bottom.
            Color expected = back;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                expected = border;
            else if (x == 1 || y == 1)
                expected = blend147;
            else if (x == 2 || y == 2 || x == w - 2 || y == h - 2)
                expected = blend228;
            ASSERT_EQ(b.Frame(x, y), expected) << x << "," << y;
        }
}

TEST(FrameStyle, ThreeToneOutlineWithDefaultColours) {
    HostedBar b(20, 11, {});
    EXPECT_EQ(b.bar.BorderStyle(), 8);
    // 104 + 151 / 255 * 228 = 239.01 and 104 + 151 / 255 * 147 = 191.05.
    ExpectThreeToneOutline(b, Rgb(104, 104, 104), Rgb(191, 191, 191), Rgb(239, 239, 239), platform::White);
}

TEST(FrameStyle, ThreeToneOutlineBlendsTranslatedSystemColours) {
    HostedBar b(9, 30,
        With({ { "BorderColor", std::int64_t { platform::SystemColorRef(platform::COLOR_WINDOWTEXT) } },
            { "BackColor", std::int64_t { platform::SystemColorRef(platform::COLOR_WINDOW) } },
            { "Orientation", std::int64_t { 1 } } }));
    // From black to white a channel equals the blend amount itself, 0 + 255 * 147 / 255 = 147. The
    // control is vertical here, which leaves the outline unchanged.
    ExpectThreeToneOutline(b, Rgb(0, 0, 0), Rgb(147, 147, 147), Rgb(228, 228, 228), platform::White);
}

TEST(BlendColors, EachChannelRoundsToTheNearest) {
    struct Case {
        Color A, B;
        std::uint8_t Amount;
        Color Expected;
    };
    // Each channel is A + (B - A) * Amount / 255. In the third case red is 255 - 128 = 127, green
    // is 128 and blue is 100 - 50 * 128 / 255 = 74.9, rounded to 75. A system colour is resolved
    // even when the amount is 0 and A comes back whole.
    const Case cases[] = {
        { Rgb(104, 104, 104), Rgb(255, 255, 255), 228, Rgb(239, 239, 239) },
        { Rgb(104, 104, 104), Rgb(255, 255, 255), 147, Rgb(191, 191, 191) },
        { Rgb(255, 0, 100), Rgb(0, 255, 50), 128, Rgb(127, 128, 75) },
        { Rgb(255, 0, 100), Rgb(0, 255, 50), 0, Rgb(255, 0, 100) },
        { Rgb(255, 0, 100), Rgb(0, 255, 50), 255, Rgb(0, 255, 50) },
        { platform::SystemColorRef(platform::COLOR_BTNFACE), Rgb(0, 0, 0), 255, Rgb(0, 0, 0) },
        { platform::SystemColorRef(platform::COLOR_BTNFACE), Rgb(0, 0, 0), 0, Rgb(212, 208, 200) },
        // A value that cannot be translated blends as black.
        { 0x01000000u, Rgb(255, 255, 255), 100, Rgb(100, 100, 100) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Amount);
        EXPECT_EQ(GradientProgressBar::BlendColors(c.A, c.B, c.Amount), c.Expected);
    }
}

// The bar image: body, gradient bands, blocks.

TEST(BarImage, HorizontalBandsAlongTopAndBottom) {
    HostedBar b(141, 21, With({ { "BorderStyle", std::int64_t { 5 } }, { "Style", std::int64_t { 2 } } }));
    // 0 marks a row whose colour is not pinned, so this table cannot be used to expect black. Each
    // band takes six rows counting the one in the body colour: 0..5 at the top and 11..16 at the
    // bottom.
    const Color rows[17] = { DefaultTop, TopBandRow1, 0, 0, 0, DefaultBody, DefaultBody, DefaultBody,
        DefaultBody, DefaultBody, DefaultBody, DefaultBody, BottomBandRow1, 0, 0, 0, DefaultBottom };
    for (int y = 0; y < 17; ++y) {
        SCOPED_TRACE(y);
        for (int x = 1; x < 137; ++x)
            ASSERT_EQ(b.BarImage(x, y), b.BarImage(0, y)) << x;
        if (rows[y] != 0) {
            EXPECT_EQ(b.BarImage(0, y), rows[y]);
        }
    }
}

TEST(BarImage, VerticalBandsAlongLeftAndRight) {
    HostedBar b(21, 141,
        With({ { "BorderStyle", std::int64_t { 5 } }, { "Style", std::int64_t { 2 } },
            { "Orientation", std::int64_t { 1 } } }));
    const Color columns[17] = { DefaultTop, TopBandRow1, 0, 0, 0, DefaultBody, DefaultBody, DefaultBody,
        DefaultBody, DefaultBody, DefaultBody, DefaultBody, BottomBandRow1, 0, 0, 0, DefaultBottom };
    for (int x = 0; x < 17; ++x) {
        SCOPED_TRACE(x);
        for (int y = 1; y < 137; ++y)
            ASSERT_EQ(b.BarImage(x, y), b.BarImage(x, 0)) << y;
        if (columns[x] != 0) {
            EXPECT_EQ(b.BarImage(x, 0), columns[x]);
        }
    }
}

TEST(BarImage, ShallowBarDrawsTheSecondBandOverTheFirst) {
    // With six rows to a band, the top one covers 0..5 and the bottom one 8 - 6 = 2..7, so they
    // share rows 2..5. Drawing them in the other order would change those rows.
    HostedBar b(30, 8, With({ { "BorderStyle", std::int64_t { 0 } }, { "Style", std::int64_t { 2 } } }));
    EXPECT_EQ(b.BarImage(3, 0), DefaultTop);
    EXPECT_EQ(b.BarImage(3, 1), TopBandRow1);
    EXPECT_EQ(b.BarImage(3, 2), DefaultBody); // first row of the bottom band
    EXPECT_EQ(b.BarImage(3, 3), BottomBandRow1);
    EXPECT_EQ(b.BarImage(3, 7), DefaultBottom);
}

TEST(BarImage, ColoursAreTranslatedAndFailuresDrawBlack) {
    HostedBar b(40, 20,
        With({ { "BorderStyle", std::int64_t { 0 } }, { "Style", std::int64_t { 2 } },
            { "BarColor", std::int64_t { 0x12345678 } },
            { "BarColorTop", std::int64_t { platform::SystemColorRef(platform::COLOR_HIGHLIGHT) } } }));
    // Row 10 lies between the bands (0..5 and 14..19), so it shows the untranslatable body colour
    // alone.
    EXPECT_EQ(b.BarImage(5, 10), platform::Black);
    EXPECT_EQ(b.BarImage(5, 0), Rgb(10, 36, 106));
    EXPECT_EQ(b.Frame(5, 10), platform::White);
}

struct BlockCase {
    bool Vertical;
    int Length; // along the bar
    std::int64_t Style;
    std::set<int> Gaps; // columns (or rows) in the background colour
    friend std::ostream& operator<<(std::ostream& os, const BlockCase& c) {
        return os << (c.Vertical ? "vertical " : "horizontal ") << c.Length << " style " << c.Style;
    }
};

class BarBlocks : public ::testing::TestWithParam<BlockCase> { };

TEST_P(BarBlocks, GapsOfTwoPixelsAfterEverySixFromTheStart) {
    const BlockCase c = GetParam();
    // The bar's own colours must not include this value, as a pixel equal to it counts as part of
    // a gap.
    const Color back = Rgb(1, 2, 3);
    const int across = 14;
    HostedBar b(c.Vertical ? across : c.Length, c.Vertical ? c.Length : across,
        With({ { "BorderStyle", std::int64_t { 0 } }, { "Style", c.Style },
            { "BackColor", std::int64_t { back } }, { "Orientation", std::int64_t { c.Vertical } } }));
    for (int i = 0; i < c.Length; ++i)
        for (int j = 0; j < across; ++j) {
            // i runs along the bar and j across it, so the coordinates swap for a vertical bar.
            const std::int64_t pixel = c.Vertical ? b.BarImage(j, i) : b.BarImage(i, j);
            ASSERT_EQ(pixel == back, c.Gaps.count(i) == 1) << i << "," << j;
        }
}

// A position at distance d from the start is a gap when d % 8 is 6 or 7. Length 15 gives 6, 7 and
// 14 when horizontal, the second gap being cut after one pixel. When vertical, row i is 14 - i
// away from the start, which gives rows 8, 7 and 0. Styles 0 and 1 have gaps; the other values
// listed draw a solid bar.
INSTANTIATE_TEST_SUITE_P(BothOrientations, BarBlocks,
    ::testing::Values(BlockCase { false, 15, 0, { 6, 7, 14 } }, BlockCase { false, 14, 1, { 6, 7 } },
        BlockCase { false, 22, 0, { 6, 7, 14, 15 } },
        BlockCase { false, 31, 1, { 6, 7, 14, 15, 22, 23, 30 } }, BlockCase { false, 31, 2, {} },
        BlockCase { false, 31, -1, {} },
        // Vertical blocks count from the bottom: the first gap is 8 and 7 rows above it.
        BlockCase { true, 15, 0, { 0, 7, 8 } }, BlockCase { true, 16, 1, { 0, 1, 8, 9 } },
        BlockCase { true, 14, 0, { 6, 7 } }, BlockCase { true, 30, 1, { 6, 7, 14, 15, 22, 23 } },
        BlockCase { true, 30, 3, {} }));

// The value on the control.

struct LengthCase {
    std::int64_t Style;
    std::int64_t Value;
    int Painted;
    friend std::ostream& operator<<(std::ostream& os, const LengthCase& c) {
        return os << "style " << c.Style << " value " << c.Value;
    }
};

class PaintedLength : public ::testing::TestWithParam<LengthCase> { };

TEST_P(PaintedLength, WorkedExampleBar) {
    // 141 x 21, border style 5: the bar is 137 x 17 at (2, 2).
    const LengthCase c = GetParam();
    HostedBar b(
        141, 21, With({ { "BorderStyle", std::int64_t { 5 } }, { "Style", c.Style }, { "Value", c.Value } }));
    EXPECT_EQ(b.bar.PaintedLength(), c.Painted);
    ExpectComposition(b, c.Painted);
}

// The length is the value's share of 137, rounded; style 0 then goes up to a multiple of 8, a
// block with its gap. Value 96 gives 131.52, then 132, then 136, while value 99 rounds to 136 and
// stays there. Style 1 draws blocks too but skips that last step, so value 1 shows a single
// column.
INSTANTIATE_TEST_SUITE_P(StylesAndValues, PaintedLength,
    ::testing::Values(LengthCase { 0, 50, 72 }, // 68.5 goes to the even 68, then up to whole blocks
        LengthCase { 1, 50, 68 }, LengthCase { 2, 50, 68 }, LengthCase { 0, 100, 137 }, // 144 cut to the bar
        LengthCase { 1, 100, 137 }, LengthCase { 0, 1, 8 }, LengthCase { 1, 1, 1 }, LengthCase { 0, 0, 0 },
        LengthCase { 1, 0, 0 }, LengthCase { 0, 96, 136 }, LengthCase { 0, 99, 136 },
        LengthCase { 0, 97, 136 },
        // Stored values are read unclamped: past the range the bar is cut at its end, below it
        // there is no bar.
        LengthCase { 0, 150, 137 }, LengthCase { 2, 1000000, 137 }, LengthCase { 0, -5, 0 },
        LengthCase { 2, -2147483647, 0 }));

TEST(PaintValue, WorkedExampleAtFifty) {
    HostedBar b(141, 21, With({ { "BorderStyle", std::int64_t { 5 } }, { "Value", std::int64_t { 50 } } }));
    // Bar column 69 (the last of the ninth block) is painted; column 72 (a tenth block) is not.
    EXPECT_EQ(b.Screen(2 + 69, 10), DefaultBody);
    EXPECT_EQ(b.Screen(2 + 70, 10), platform::White); // its gap
    // x 74 is bar column 72, the first one past the painted part, so the frame image must still be
    // visible.
    EXPECT_EQ(b.Screen(2 + 72, 10), b.Frame(74, 10));
    EXPECT_EQ(b.Screen(2, 2), DefaultTop);
    EXPECT_EQ(b.Screen(2, 18), DefaultBottom);
}

TEST(PaintValue, FullBarStopsAtTheFrame) {
    HostedBar b(141, 21, With({ { "BorderStyle", std::int64_t { 7 } }, { "Value", std::int64_t { 100 } } }));
    // Border style 7: bar 139 wide at x 1; 144 is cut to its 139 columns, the last inside a block.
    EXPECT_EQ(b.bar.PaintedLength(), 139);
    EXPECT_EQ(b.Screen(1 + 138, 10), DefaultBody);
    // The ring's right edge, in the default border colour. A bar left at 144 columns would run
    // over it.
    EXPECT_EQ(b.Screen(140, 10), Rgb(104, 104, 104));
    ExpectComposition(b, 139);
}

TEST(PaintValue, VerticalBarGrowsFromTheBottom) {
    // 21 x 141, border style 5: bar 17 x 137 at (2, 2), bar area rows 2..138.
    HostedBar b(21, 141,
        With({ { "BorderStyle", std::int64_t { 5 } }, { "Orientation", std::int64_t { 1 } },
            { "Value", std::int64_t { 50 } } }));
    ASSERT_EQ(b.bar.PaintedLength(), 72);
    ExpectComposition(b, 72);
    for (int x = 2; x < 19; ++x) {
        // The bar image is copied in place: its row 136 lands on screen row 138, and row 137 - 72
        // = 65 is the first one copied. The blocks therefore stand still while the bar grows.
        EXPECT_EQ(b.Screen(x, 138), b.BarImage(x - 2, 136)) << x;
        EXPECT_EQ(b.Screen(x, 67), b.BarImage(x - 2, 65)) << x;
        EXPECT_EQ(b.Screen(x, 66), b.Frame(x, 66)) << x;
    }
    EXPECT_EQ(b.Screen(2, 102), DefaultTop);
    EXPECT_EQ(b.Screen(18, 102), DefaultBottom);
}

TEST(PaintValue, VerticalBorderStylesSixAndEightPaintOneRowLow) {
    struct Case {
        std::int64_t BorderStyle;
        int BarAreaBottom; // last row of the bar's area
    };
    for (const Case& c : { Case { 6, 138 }, Case { 8, 137 } }) {
        SCOPED_TRACE(c.BorderStyle);
        HostedBar b(21, 141,
            With({ { "BorderStyle", c.BorderStyle }, { "Orientation", std::int64_t { 1 } },
                { "Value", std::int64_t { 100 } } }));
        const int barH = b.bar.BarRect().Bottom;
        ASSERT_EQ(b.bar.BarTop() + barH - 1, c.BarAreaBottom);
        ASSERT_EQ(b.bar.PaintedLength(), barH);
        // Column 8 lies in the body colour between the side bands for both bar widths, 18 and 16.
        const int x = b.bar.BarLeft() + 8;
        // The bar's last row lands one row below its area; the area's first row keeps the frame.
        EXPECT_EQ(b.Screen(x, c.BarAreaBottom + 1), b.BarImage(8, barH - 1));
        // PaintedLength is the full height, yet the copy starts one row lower. For style 8 that
        // makes it rows 3..138, the inside of the outline.
        EXPECT_EQ(b.Screen(x, b.bar.BarTop()), b.Frame(x, b.bar.BarTop()));
        ExpectComposition(b, barH);
    }
}

TEST(PaintValue, EmptyRangeShowsAnEmptyBar) {
    // MaxValue - MinValue is 0, so there is no share to work out. The length is then 0 and not
    // full, although the value equals the maximum.
    HostedBar b(141, 21,
        With({ { "MinValue", std::int64_t { 100 } }, { "MaxValue", std::int64_t { 100 } },
            { "Value", std::int64_t { 100 } }, { "Style", std::int64_t { 1 } } }));
    EXPECT_EQ(b.bar.PaintedLength(), 0);
    ExpectComposition(b, 0);
    b.bar.SetMaxValue(7);
    b.bar.SetMinValue(7);
    b.bar.SetValue(7);
    EXPECT_EQ(b.bar.PaintedLength(), 0);
    ExpectComposition(b, 0);
}

TEST(PaintValue, InvertedRangeStillPaintsSafely) {
    // MinValue above MaxValue: the same share, now of a negative range.
    HostedBar b(141, 21,
        With({ { "MinValue", std::int64_t { 100 } }, { "MaxValue", std::int64_t { 0 } },
            { "Value", std::int64_t { 50 } } }));
    // (50 - 100) / (0 - 100) = 0.5, and half of 136 is 68, which goes up to 72.
    EXPECT_EQ(b.bar.PaintedLength(), 72);
    // Below MinValue, so the value becomes 100, where the share is 0. The number is written as a
    // difference because 2147483648 does not fit a 32-bit int.
    b.bar.SetValue(-2147483647 - 1);
    EXPECT_EQ(b.bar.Value(), 100);
    EXPECT_EQ(b.bar.PaintedLength(), 0);
    // Not below 100 but above MaxValue, so the value becomes 0, and (0 - 100) / -100 = 1 is the
    // full share.
    b.bar.SetValue(2147483647);
    EXPECT_EQ(b.bar.Value(), 0);
    EXPECT_EQ(b.bar.PaintedLength(), 136); // the whole bar of border style 8
    ExpectComposition(b, 136);
}

TEST(PaintValue, HostPaintCopiesTheImagesAgain) {
    HostedBar b(141, 21, With({ { "Value", std::int64_t { 30 } } }));
    // Wipes the host's picture, so that the pixels have to come back through Paint alone, with no
    // property set to start the drawing.
    b.host.PaintSurface().Clear(Rgb(9, 9, 9));
    b.host.Paint();
    ExpectComposition(b, b.bar.PaintedLength());
}
