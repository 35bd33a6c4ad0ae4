// Geometry: arrows, gap and track from the client size; thumb length; the mapping between
// value and thumb position with its halves-to-even rounding; hit testing.
#include "ScrollbarFixture.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

namespace scrollbar_test {
namespace {

using platform::Rect;

// The platform's arrow size in the test host.
constexpr int M = 16;

// The expected spans are stated in one dimension, along the bar, so that one row can serve both
// orientations. GapFrom and GapTo count only in rows where GapShown is true; elsewhere their zeros
// are not compared.
struct LayoutCase {
    const char* Name;
    int Length;
    bool ShowButtons;
    bool TrackShown;
    bool GapShown;
    int FirstArrowEnd; // first arrow is [0, FirstArrowEnd)
    int SecondArrowStart; // second arrow is [SecondArrowStart, Length)
    int GapFrom, GapTo;
};

TEST(ScrollbarLayout, ArrowsGapAndTrackFromTheLength) {
    // With M = 16, a track needs at least 8 pixels between the arrows: length 40 leaves 8 and gets
    // one, length 39 leaves 7 and shows a gap instead. Below 2M both arrows shrink equally and an
    // odd pixel becomes the gap: length 31 gives 15 + 1 + 15, length 1 gives 0 + 1 + 0.
    const LayoutCase cases[] = {
        { "2m + 8: track of 8", 2 * M + 8, true, true, false, M, M + 8, 0, 0 },
        { "2m + 7: gap of 7", 2 * M + 7, true, false, true, M, M + 7, M, M + 7 },
        { "2m: two arrows, no gap", 2 * M, true, false, false, M, M, 0, 0 },
        { "2m - 1: two arrows of m - 1 and a 1-pixel gap", 2 * M - 1, true, false, true, M - 1, M, M - 1, M },
        { "length 1: one gap pixel", 1, true, false, true, 0, 1, 0, 1 },
        { "length 0", 0, true, false, false, 0, 0, 0, 0 },
        { "no buttons: track over the whole length", 100, false, true, false, 0, 100, 0, 0 },
        { "no buttons, length 8", 8, false, true, false, 0, 8, 0, 0 },
        { "no buttons, length 7: one gap", 7, false, false, true, 0, 7, 0, 7 },
    };
    for (int orientation : { 0, 1 }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (orientation ? " (horizontal)" : " (vertical)"));
            const int across = 17;
            Bar b(orientation ? c.Length : across, orientation ? across : c.Length,
                Stored({ { "Orientation", orientation } }));
            // Buttons are switched after the properties were read, so the rows without buttons
            // also require the setter to lay the parts out again.
            b.bar.SetShowButtons(c.ShowButtons);
            // Turns a span along the bar into the client rectangle that covers the full 17 pixels
            // across it.
            auto span = [&](int from, int to) {
                return orientation ? Rect { from, 0, to, across } : Rect { 0, from, across, to };
            };
            EXPECT_EQ(b.bar.TrackShown(), c.TrackShown);
            EXPECT_EQ(b.bar.GapShown(), c.GapShown);
            EXPECT_EQ(b.bar.FirstArrowRect(), span(0, c.FirstArrowEnd));
            EXPECT_EQ(b.bar.SecondArrowRect(), span(c.SecondArrowStart, c.Length));
            if (c.GapShown) {
                EXPECT_EQ(b.bar.GapRect(), span(c.GapFrom, c.GapTo));
            }
            // Without a track, the thumb and both track segments must be empty rectangles, so that
            // none of them can be hit or painted from an earlier layout.
            if (c.TrackShown) {
                EXPECT_EQ(b.bar.TrackStart(), c.FirstArrowEnd);
                EXPECT_EQ(b.bar.TrackEnd(), c.SecondArrowStart);
            } else {
                EXPECT_TRUE(b.bar.ThumbRect().IsEmpty());
                EXPECT_TRUE(b.bar.FirstTrackRect().IsEmpty());
                EXPECT_TRUE(b.bar.SecondTrackRect().IsEmpty());
            }
        }
    }
}

TEST(ScrollbarLayout, SmallestTrackHoldsAnEightPixelThumb) {
    // The track is 16..24. Dividing its 8 pixels by 11 gives 0, which is raised to the minimum of
    // 8, so the thumb exactly fills the track and cannot move.
    Bar b(17, 2 * M + 8);
    EXPECT_EQ(b.bar.CurrentThumbLength(), 8);
    EXPECT_EQ(b.bar.ThumbRect(), (Rect { 0, M, 17, M + 8 }));
}

TEST(ScrollbarLayout, KeepZoneGrowsFarAcrossAndLittleAlong) {
    // The zone is the client rectangle grown by 250 on each side across the bar and 25 at each
    // end: across -250 to 17 + 250 = 267, along -25 to 200 + 25 = 225.
    Bar vertical(17, 200);
    EXPECT_EQ(vertical.bar.KeepZone(), (Rect { -250, -25, 267, 225 }));
    Bar horizontal(200, 17, Stored({ { "Orientation", 1 } }));
    EXPECT_EQ(horizontal.bar.KeepZone(), (Rect { -25, -250, 225, 267 }));
}

TEST(ScrollbarLayout, SizeChangeAndOrientationLayOutAgain) {
    Bar b(17, 200);
    b.host.Resize(17, 39);
    EXPECT_FALSE(b.bar.TrackShown());
    EXPECT_TRUE(b.bar.GapShown());
    // The new size arrives while the bar is still vertical and so only 17 long; the final layout
    // has to come from the orientation setter, with the second arrow at 200 - 16 = 184.
    b.host.Resize(200, 17);
    b.bar.SetOrientation(1);
    EXPECT_TRUE(b.bar.TrackShown());
    EXPECT_EQ(b.bar.SecondArrowRect(), (Rect { 184, 0, 200, 17 }));
}

struct ThumbLengthCase {
    const char* Name;
    int Length;
    std::int64_t Min, Max, LargeChange;
    int Expected;
};

TEST(ScrollbarThumbLength, TrackDividedByPagesPlusOneAtLeastEight) {
    // The length is track div (range div LargeChange + 1), cut to whole numbers at each division
    // and never below 8; the track is Length - 32. Range 90 gives 168 div 10 = 16. The last two
    // rows have no usable divisor, LargeChange 0 and -10 div 10 + 1 = 0, and still expect the
    // minimum.
    const ThumbLengthCase cases[] = {
        { "range 100 / 10 over 168", 200, 0, 100, 10, 15 }, // 168 div 11
        { "range 100 / 10 over 35", 67, 0, 100, 10, 8 }, // 35 div 11 = 3
        { "one page over 168", 200, 0, 64, 64, 84 },
        { "range below a page fills the track", 200, 0, 5, 10, 168 },
        { "range 0 fills the track", 200, 3, 3, 10, 168 },
        { "range 90 / 10: sixteen", 200, 0, 90, 10, 16 },
        { "stored LargeChange 0", 200, 0, 100, 0, 8 },
        { "stored negative range of one page", 200, 10, 0, 10, 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Bar b(17, c.Length, Stored({ { "Min", c.Min }, { "Max", c.Max }, { "LargeChange", c.LargeChange } }));
        EXPECT_EQ(b.bar.ThumbLength(), c.Expected);
        EXPECT_EQ(b.bar.CurrentThumbLength(), c.Expected);
    }
}

TEST(ScrollbarThumbPosition, WorkedExampleRoundsHalvesToEven) {
    // 200 pixels, m 16: track 16..184, thumb 84, travel 84 over a range of 64.
    Bar b(17, 200, Stored({ { "Max", 64 }, { "LargeChange", 64 } }));
    ASSERT_EQ(b.bar.CurrentThumbLength(), 84);
    const struct {
        int Value;
        int Pos;
    } cases[] = { { 0, 16 }, { 8, 26 } /* 26.5 */, { 24, 48 } /* 47.5 */, { 32, 58 }, { 64, 100 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        b.bar.SetValue(c.Value);
        EXPECT_EQ(b.bar.ThumbPos(), c.Pos);
        EXPECT_EQ(b.bar.ThumbRect(), (Rect { 0, c.Pos, 17, c.Pos + 84 }));
    }
}

TEST(ScrollbarThumbPosition, ZeroRangeKeepsTheThumbAtTrackStart) {
    // With Min equal to Max the range is 0, and the thumb fills the track so its travel is 0 too.
    // Neither can serve as a divisor, so the position must fall back to the track start and the
    // value to Min.
    Bar b(17, 200, Stored({ { "Min", 5 }, { "Max", 5 }, { "Value", 5 } }));
    EXPECT_EQ(b.bar.ThumbPos(), 16);
    EXPECT_EQ(b.bar.ValueFromThumbPos(), 5);
}

// Drags the thumb (pressed at its start) so that it starts at pos, and returns the value.
int ValueAtThumbPos(Bar& b, int pos) {
    // Pressing exactly on the thumb's first pixel makes the drag offset 0, so the pointer's
    // coordinate is also the thumb's new start.
    b.host.MouseDown(5, b.bar.ThumbPos());
    b.host.MouseMove(5, pos, platform::MK_LBUTTON);
    int value = b.bar.Value();
    b.host.MouseUp(5, pos);
    // Back to Min, so that each call starts its drag from the same thumb position.
    b.bar.SetValue(b.bar.Min());
    return value;
}

TEST(ScrollbarThumbPosition, ValueFromPositionMatchesHalvesToEvenReference) {
    Bar b(17, 200, Stored({ { "Max", 64 }, { "LargeChange", 64 } }));
    EXPECT_EQ(ValueAtThumbPos(b, 26), 8); // 7.62
    EXPECT_EQ(ValueAtThumbPos(b, 58), 32);
    // std::nearbyint follows the current rounding mode, so the reference below rounds halves to
    // even only while that mode is FE_TONEAREST.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    for (int pos = 16; pos <= 100; ++pos) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(ValueAtThumbPos(b, pos), static_cast<int>(std::nearbyint((pos - 16) / 84.0 * 64)));
    }
}

TEST(ScrollbarThumbPosition, EveryValueSurvivesTheRoundTrip) {
    // The travel of 84 pixels exceeds the range of 64. Rounding to a pixel is off by at most half
    // a pixel, or 0.38 of a value, so rounding back always finds the same value.
    Bar b(17, 200, Stored({ { "Max", 64 }, { "LargeChange", 64 } }));
    for (int value = 0; value <= 64; ++value) {
        SCOPED_TRACE(value);
        b.bar.SetValue(value);
        EXPECT_EQ(b.bar.ValueFromThumbPos(), value);
    }
}

TEST(ScrollbarHitTest, FirstContainingPartWinsGapNeverHits) {
    // Range 100, page 10: thumb 15 pixels at 16 for Value 0, so the first track is empty.
    Bar b(17, 200);
    const struct {
        int X, Y;
        ucScrollbar::Part Part;
    } cases[] = {
        { 0, 0, ucScrollbar::PartFirstArrow },
        { 16, 15, ucScrollbar::PartFirstArrow },
        { 8, 16, ucScrollbar::PartThumb },
        { 8, 30, ucScrollbar::PartThumb },
        { 8, 31, ucScrollbar::PartSecondTrack },
        { 8, 183, ucScrollbar::PartSecondTrack },
        { 8, 184, ucScrollbar::PartSecondArrow },
        { 8, 199, ucScrollbar::PartSecondArrow },
        { 17, 100, ucScrollbar::PartNone },
        { -1, 100, ucScrollbar::PartNone },
        { 8, 200, ucScrollbar::PartNone },
        { 8, -1, ucScrollbar::PartNone },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(b.bar.HitTest(c.X, c.Y), c.Part);
    }

    // At Value 50 the thumb starts near row 92, so row 16 now lies in the first track segment.
    b.bar.SetValue(50);
    EXPECT_EQ(b.bar.HitTest(8, 16), ucScrollbar::PartFirstTrack);

    // Length 39 leaves the gap at rows 16 to 22. Row 19 is inside the client area but belongs to
    // no part.
    Bar shortBar(17, 2 * M + 7);
    EXPECT_EQ(shortBar.bar.HitTest(8, M + 3), ucScrollbar::PartNone);
}

} // namespace
} // namespace scrollbar_test
