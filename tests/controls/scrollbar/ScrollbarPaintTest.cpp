// Painting: key pixels of each style and state (arrows, track, thumb, gap), the style-2
// fallback without a visual style, the visual-style part and state table, and the
// user-drawn requests.
#include "ScrollbarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

namespace scrollbar_test {
namespace {

using platform::Color;
using platform::Rect;
using platform::Surface;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Paints scroll bars into their host's surface and checks the pixels against system colours, a
// computed checker pattern, or reference arrows drawn by the platform's frame control. A test sets
// a style, brings the bar into a state with simulated mouse input, then calls Painted(), which
// wipes the surface and paints afresh. Two styles need other evidence: for visual styles a
// recording service keeps the parts and states it was asked for, and for user drawing the OnPaint
// arguments are collected. Rectangles are taken from the bar after the input, because a press can
// move the thumb.
Color Sys(int index) {
    return *platform::SystemColor(index);
}
// The expected colours are looked up from the same system table at start-up, so the tests hold no
// literal values for them.
const Color Face = Sys(platform::COLOR_BTNFACE);
const Color Shadow = Sys(platform::COLOR_BTNSHADOW);
const Color Highlight = Sys(platform::COLOR_BTNHIGHLIGHT);
const Color Text = Sys(platform::COLOR_BTNTEXT);
const Color DarkShadow = Sys(platform::COLOR_3DDKSHADOW);

Color Pixel(const Surface& s, int x, int y) {
    return static_cast<Color>(s.GetPixel(x, y));
}

// Right and Bottom are exclusive, so a rectangle filled with one colour counts exactly Width times
// Height.
int Count(const Surface& s, const Rect& r, Color c) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += Pixel(s, x, y) == c;
    return n;
}

// Every pixel of r equal between two surfaces of the same size; the first difference named.
::testing::AssertionResult SameIn(const Surface& got, const Surface& want, const Rect& r) {
    // Stops at the first difference, row by row. An empty r has no pixel to compare and counts as
    // equal.
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (got.GetPixel(x, y) != want.GetPixel(x, y))
                return ::testing::AssertionFailure() << "differs at " << x << "," << y << ": " << std::hex
                                                     << got.GetPixel(x, y) << " vs " << want.GetPixel(x, y);
    return ::testing::AssertionSuccess();
}

// The checker track: highlight where the pattern bit is 1, face where it is 0.
::testing::AssertionResult IsChecker(const Surface& s, const Rect& r) {
    // An empty rectangle would pass the loops below without a single pixel being looked at, so it
    // is made a failure.
    if (r.IsEmpty())
        return ::testing::AssertionFailure() << "empty rectangle";
    for (int y = r.Top; y < r.Bottom; ++y) {
        // Even rows use 10101010 and odd rows 01010101, which shifts the pattern by one pixel per
        // row.
        const unsigned row = (y & 1) ? 0x55 : 0xAA;
        for (int x = r.Left; x < r.Right; ++x) {
            // The leftmost pixel of each group of eight is the highest bit. At (0,0) 0xAA shifted
            // by 7 ends in 1, so Highlight; at (1,0) the shift is 6 and gives 0, so Face. The
            // pattern hangs on surface coordinates, not on the corner of r.
            const Color want = ((row >> (7 - (x & 7))) & 1) ? Highlight : Face;
            if (Pixel(s, x, y) != want)
                return ::testing::AssertionFailure() << "not the checker at " << x << "," << y;
        }
    }
    return ::testing::AssertionSuccess();
}

// The background the painted bars start from, so that anything left undrawn shows.
const Color Unpainted = platform::Rgb(1, 2, 3);

// An arrow as the platform's frame control draws it, at r, on a surface of the given size.
Surface ArrowReference(int width, int height, const Rect& r, unsigned flags) {
    // The reference has the bar's full size, so the same rectangle can be used on both surfaces
    // without an offset.
    Surface ref(width, height);
    ref.Clear(Unpainted);
    ref.DrawScrollArrow(r, flags);
    return ref;
}

// The style goes in through SetStyle after the bag has been loaded, so it replaces a Style in the
// bag and follows the set rules.
struct PaintedBar : Bar {
    PaintedBar(int width, int height, std::int32_t style, const platform::PropertyBag& bag = {},
        controls::VisualStyleService* styles = nullptr)
        : Bar(width, height, bag, styles) {
        bar.SetStyle(style);
    }
    // Returns the host's own surface, not a copy: another call repaints what an earlier reference
    // shows. Clearing first keeps pixels of the previous paint from passing for new ones.
    const Surface& Painted() {
        host.PaintSurface().Clear(Unpainted);
        host.Paint();
        return host.PaintSurface();
    }
};

TEST(ScrollbarTrackPaint, CheckerWhenIdleSolidBlackWhenPressed) {
    for (int style : { 0, 1 }) {
        SCOPED_TRACE(style);
        PaintedBar b(17, 200, style);
        b.host.MouseDown(8, 150); // pages to 10 and holds the second segment pressed
        const Surface& s = b.Painted();
        // Read after the press, because paging to 10 has moved the thumb and with it the start of
        // this segment.
        const Rect pressed = b.bar.SecondTrackRect();
        EXPECT_EQ(Count(s, pressed, platform::Black), pressed.Width() * pressed.Height());
        EXPECT_TRUE(IsChecker(s, b.bar.FirstTrackRect()));
        // The surface's own colours are left as they were.
        EXPECT_EQ(s.TextColor(), platform::Black);
        // Drawing the checker or the black fill may change the surface's text and background
        // colours, so both must be back at black on white afterwards.
        EXPECT_EQ(s.BkColor(), platform::White);
    }
}

TEST(ScrollbarTrackPaint, GapAndDisabledTrackAreChecker) {
    for (int style : { 0, 1 }) {
        SCOPED_TRACE(style);
        // At 39 pixels the bar is too short for a thumb, and what is left between the arrows is
        // the gap.
        PaintedBar shortBar(17, 39, style);
        EXPECT_TRUE(IsChecker(shortBar.Painted(), shortBar.bar.GapRect()));

        PaintedBar b(17, 200, style);
        b.host.MouseDown(8, 150);
        // Disabling comes while the segment is held, and a second press follows. Neither may leave
        // the track black.
        b.bar.SetEnabled(false);
        b.host.MouseDown(8, 150);
        const Surface& s = b.Painted();
        EXPECT_TRUE(IsChecker(s, b.bar.SecondTrackRect()));
    }
}

struct ArrowCase {
    const char* Name;
    std::int32_t Style;
    bool Enabled;
    bool Press; // press the second arrow (Value 50, so it steps)
    unsigned SecondArrowFlags; // the frame control the second arrow must look like
};

TEST(ScrollbarArrowPaint, EachStateLooksLikeItsFrameControl) {
    using namespace platform;
    // The flags listed are for the second arrow; those of the first are worked out from them in
    // the loop.
    const ArrowCase cases[] = {
        { "classic", 0, true, false, DFCS_SCROLLDOWN },
        { "classic pressed", 0, true, true, DFCS_SCROLLDOWN | DFCS_PUSHED | DFCS_FLAT },
        { "classic disabled", 0, false, false, DFCS_SCROLLDOWN | DFCS_INACTIVE },
        { "flat", 1, true, false, DFCS_SCROLLDOWN | DFCS_FLAT },
        { "flat disabled", 1, false, false, DFCS_SCROLLDOWN | DFCS_FLAT | DFCS_INACTIVE },
        { "style 2 without a visual style", 2, true, true, DFCS_SCROLLDOWN | DFCS_PUSHED | DFCS_FLAT },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PaintedBar b(17, 200, c.Style, Stored({ { "Value", 50 } }));
        // Value 50 lies between the limits, so the second arrow has room to step and shows as
        // pressed.
        if (c.Press)
            b.host.MouseDown(8, 190);
        b.bar.SetEnabled(c.Enabled);
        const Surface& s = b.Painted();
        const Rect r = b.bar.SecondArrowRect();
        EXPECT_TRUE(SameIn(s, ArrowReference(17, 200, r, c.SecondArrowFlags), r));
        // The two lowest bits hold the direction, so they are cleared before up is put in, and the
        // pushed flag goes because only the second arrow is pressed. DOWN, PUSHED and FLAT
        // together become UP and FLAT.
        const unsigned firstFlags = (c.SecondArrowFlags & ~0x3u & ~DFCS_PUSHED) | DFCS_SCROLLUP;
        // In styles 0 and 2 the flat flag belongs to the pressed look, so the unpressed first
        // arrow loses it. Style 1 is flat at rest and keeps it. The inactive flag stays either
        // way, as disabling greys both arrows.
        const unsigned firstWant = c.Style == 0 || c.Style == 2 ? firstFlags & ~DFCS_FLAT : firstFlags;
        EXPECT_TRUE(
            SameIn(s, ArrowReference(17, 200, b.bar.FirstArrowRect(), firstWant), b.bar.FirstArrowRect()));
    }
}

TEST(ScrollbarArrowPaint, HorizontalArrowsPointLeftAndRight) {
    using namespace platform;
    // The stored Orientation is what turns the bar; its width and height alone do not choose the
    // arrows.
    PaintedBar b(200, 17, 0, Stored({ { "Orientation", 1 } }));
    const Surface& s = b.Painted();
    EXPECT_TRUE(
        SameIn(s, ArrowReference(200, 17, b.bar.FirstArrowRect(), DFCS_SCROLLLEFT), b.bar.FirstArrowRect()));
    EXPECT_TRUE(SameIn(
        s, ArrowReference(200, 17, b.bar.SecondArrowRect(), DFCS_SCROLLRIGHT), b.bar.SecondArrowRect()));
}

TEST(ScrollbarArrowPaint, ClassicGlyphIsBlackEnabledAndGreyedDisabled) {
    PaintedBar b(17, 200, 0);
    const Rect r = b.bar.FirstArrowRect();
    // The count is taken before the bar is disabled, because the next paint goes to the same
    // surface.
    EXPECT_GT(Count(b.Painted(), r, Text), 0);
    b.bar.SetEnabled(false);
    const Surface& s = b.Painted();
    EXPECT_EQ(Count(s, r, Text), 0);
    EXPECT_GT(Count(s, r, Shadow), 0);
}

TEST(ScrollbarFlatArrow, HotShowsTheHighlightGlyphOnShadow) {
    using namespace platform;
    PaintedBar b(17, 200, 1);
    b.host.MouseMove(8, 5); // hover the first arrow
    const Surface& s = b.Painted();
    const Rect r = b.bar.FirstArrowRect();
    // The arrow at rest serves as a mask: where it has the text colour there is glyph, and the hot
    // arrow must show Highlight there and Shadow on the remaining pixels.
    const Surface flat = ArrowReference(17, 200, r, DFCS_SCROLLUP | DFCS_FLAT);
    int glyph = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const bool isGlyph = Pixel(flat, x, y) == Text;
            glyph += isGlyph;
            ASSERT_EQ(Pixel(s, x, y), isGlyph ? Highlight : Shadow) << x << "," << y;
        }
    // Without a glyph pixel in the mask, a plain Shadow square would satisfy the loop.
    EXPECT_GT(glyph, 0);
    EXPECT_EQ(s.TextColor(), platform::Black);
    EXPECT_EQ(s.BkColor(), platform::White);
}

TEST(ScrollbarFlatArrow, PressedIsTheFlatButtonInverted) {
    using namespace platform;
    PaintedBar b(17, 200, 1, Stored({ { "Value", 50 } }));
    b.host.MouseDown(8, 5);
    const Surface& s = b.Painted();
    const Rect r = b.bar.FirstArrowRect();
    // The expected picture is the flat arrow at rest with each pixel of r inverted, glyph and
    // frame included.
    Surface inverted = ArrowReference(17, 200, r, DFCS_SCROLLUP | DFCS_FLAT);
    inverted.InvertRect(r);
    EXPECT_TRUE(SameIn(s, inverted, r));
}

TEST(ScrollbarFlatArrow, HotWinsOverPressed) {
    using namespace platform;
    PaintedBar b(17, 200, 1, Stored({ { "Value", 50 } }));
    // The arrow is pressed first and hovered second, so both states hold at once when the bar is
    // painted.
    b.host.MouseDown(8, 5);
    b.host.MouseMove(8, 5); // a move without buttons while the arrow is held
    ASSERT_TRUE(b.bar.IsHot(ucScrollbar::PartFirstArrow));
    const Surface& s = b.Painted();
    EXPECT_EQ(Count(s, b.bar.FirstArrowRect(), Face), 0);
}

TEST(ScrollbarFlatArrow, DirectModesOnABareSurface) {
    using namespace platform;
    // Set away from the origin with a margin all round. Comparing the full bounds then also
    // catches drawing outside the rectangle.
    const Rect r { 3, 4, 19, 20 };
    const Surface normal = ArrowReference(24, 24, r, DFCS_SCROLLRIGHT | DFCS_FLAT);
    Surface s(24, 24);
    s.Clear(Unpainted);
    ucScrollbar::DrawFlatArrow(s, r, DFCS_SCROLLRIGHT, 0);
    EXPECT_TRUE(SameIn(s, normal, s.Bounds()));
    // Left equals Right, so the width is 0. Even in another mode than the call above, the picture
    // must stay as it was.
    ucScrollbar::DrawFlatArrow(s, { 5, 5, 5, 9 }, DFCS_SCROLLRIGHT, 2); // empty: nothing
    EXPECT_TRUE(SameIn(s, normal, s.Bounds()));
}

TEST(ScrollbarThumbPaint, ClassicRaisedFaceEnabledAndDisabled) {
    for (bool enabled : { true, false }) {
        SCOPED_TRACE(enabled);
        PaintedBar b(17, 200, 0, Stored({ { "Value", 50 } }));
        b.bar.SetEnabled(enabled);
        const Surface& s = b.Painted();
        const Rect t = b.bar.ThumbRect();
        // The raised edge is two pixels deep. Highlight is looked for one pixel in from the top
        // left; at the bottom right DarkShadow is the outer line and Shadow the inner one. Right
        // and Bottom are exclusive, hence the -1 and -2.
        EXPECT_EQ(Pixel(s, t.Left + 1, t.Top + 1), Highlight);
        EXPECT_EQ(Pixel(s, t.Right - 1, t.Bottom - 1), DarkShadow);
        EXPECT_EQ(Pixel(s, t.Right - 2, t.Bottom - 2), Shadow);
        // Offset (8, 7) is the middle of a thumb 17 wide and 15 high, well inside the edges.
        EXPECT_EQ(Pixel(s, t.Left + 8, t.Top + 7), Face);
    }
}

TEST(ScrollbarThumbPaint, FlatFramedAtRestShadowWhenHotOrPressed) {
    PaintedBar b(17, 200, 1, Stored({ { "Value", 50 } }));
    // Can be kept for the whole test: hovering and pressing the thumb without dragging leaves it
    // where it is.
    const Rect t = b.bar.ThumbRect();
    {
        const Surface& s = b.Painted();
        EXPECT_EQ(Pixel(s, t.Left, t.Top), Shadow);
        EXPECT_EQ(Pixel(s, t.Right - 1, t.Bottom - 1), Shadow);
        // Takes one pixel off each side, so the count covers the inside of the frame only: 15 by
        // 13 pixels for a thumb of 17 by 15.
        EXPECT_EQ(Count(s, { t.Left + 1, t.Top + 1, t.Right - 1, t.Bottom - 1 }, Face),
            (t.Width() - 2) * (t.Height() - 2));
    }
    b.host.MouseMove(8, t.Top + 3);
    ASSERT_TRUE(b.bar.IsHot(ucScrollbar::PartThumb));
    EXPECT_EQ(Count(b.Painted(), t, Shadow), t.Width() * t.Height());

    b.host.MouseDown(8, t.Top + 3);
    ASSERT_TRUE(b.bar.IsPressed(ucScrollbar::PartThumb));
    EXPECT_EQ(Count(b.Painted(), t, Shadow), t.Width() * t.Height());

    // The thumb is still hot and pressed here, and disabling overrides both: the inside is Face
    // again.
    b.bar.SetEnabled(false);
    EXPECT_EQ(Pixel(b.Painted(), t.Left + 3, t.Top + 3), Face);
}

TEST(ScrollbarStylePaint, StyleTwoWithoutAVisualStyleLooksExactlyLikeClassic) {
    for (bool enabled : { true, false }) {
        SCOPED_TRACE(enabled);
        PaintedBar classic(17, 200, 0, Stored({ { "Value", 30 } }));
        PaintedBar styled(17, 200, 2, Stored({ { "Value", 30 } }));
        for (PaintedBar* b : { &classic, &styled }) {
            // Both bars get the same press and step from 30 to 31, so the comparison covers a held
            // arrow as well as a moved thumb.
            b->host.MouseDown(8, 190);
            b->bar.SetEnabled(enabled);
        }
        EXPECT_FALSE(styled.bar.IsThemed());
        // Two hosts mean two surfaces, so both references stay valid side by side.
        EXPECT_TRUE(SameIn(styled.Painted(), classic.Painted(), { 0, 0, 17, 200 }));
    }
}

TEST(ScrollbarStylePaint, StoredStyleOutsideTheRangePaintsNothing) {
    PaintedBar b(17, 200, 0);
    // The number has to come from the bag, since SetStyle would turn 7 into 3. For the same reason
    // this is a plain Bar: PaintedBar would set a style over the stored one.
    Bar stored(17, 200, Stored({ { "Style", 7 } }));
    stored.host.PaintSurface().Clear(Unpainted);
    stored.host.Paint();
    EXPECT_EQ(Count(stored.host.PaintSurface(), { 0, 0, 17, 200 }, Unpainted), 17 * 200);
}

// A visual style that records what it is asked to draw, and fills each part with a colour
// made of its part and state numbers.
class RecordingStyles : public controls::VisualStyleService {
public:
    std::string ThemeFile = "Luna.msstyles";
    std::string DisplayName = "Luna";
    bool HasData = true;
    std::vector<std::tuple<int, int, Rect>> Calls;

    std::string CurrentThemeName() const override { return ThemeFile; }
    std::string ThemeDisplayName(const std::string& file) const override {
        // Answers only to the file name cut at its first NUL. A caller that passes the whole text,
        // with what follows the NUL, gets an empty display name. Without a NUL, find gives npos
        // and substr keeps the full name.
        return file == ThemeFile.substr(0, ThemeFile.find('\0')) ? DisplayName : std::string();
    }
    bool DrawThemeBackground(Surface& surface, platform::HWND, const std::string& className, int part,
        int state, const Rect& r) override {
        // A refused request is not recorded, so Calls holds only the parts that were really
        // filled.
        if (className != "Scrollbar" || !HasData)
            return false;
        Calls.emplace_back(part, state, r);
        // Makes part and state readable from a pixel: part 1 in state 5 becomes Rgb(10, 50, 0).
        // The highest numbers used here, part 9 and state 16, give 90 and 160 and still fit a
        // byte.
        surface.FillRect(r, platform::Rgb(part * 10, state * 10, 0));
        return true;
    }
};

// Both the theme file and its display name must be non-empty up to the first NUL. The literals
// holding a NUL need the s suffix, since a plain literal would end there. IsXP stays true in each
// case, so it does not depend on a theme being active.
TEST(ScrollbarVisualStyle, ThemedOnlyWhenTheStyleHasADisplayName) {
    using namespace std::string_literals;
    const struct {
        std::string File;
        std::string Display;
        bool Themed;
    } cases[] = {
        { "Luna.msstyles", "Luna", true },
        { "Luna.msstyles", "", false },
        { "", "Luna", false },
        // The texts count up to their first NUL, as the fixed buffers they come in.
        { "Luna.msstyles\0junk"s, "Luna\0"s, true },
        { "Luna.msstyles"s, "\0Luna"s, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File + " / " + c.Display);
        RecordingStyles styles;
        styles.ThemeFile = c.File;
        styles.DisplayName = c.Display;
        Bar b(17, 200, {}, &styles);
        EXPECT_TRUE(b.bar.IsXP());
        EXPECT_EQ(b.bar.IsThemed(), c.Themed);
    }
}

using Call = std::tuple<int, int, Rect>;

// Arrow states come in blocks of four, in the order normal, hot, pressed, disabled: the up arrow
// starts at 1, down at 5, left at 9 and right at 13. The other parts use 1 to 4 directly, and have
// separate part numbers for vertical and horizontal bars.
TEST(ScrollbarVisualStyle, PartsAndStatesInPaintOrder) {
    RecordingStyles styles;
    PaintedBar b(17, 200, 2, {}, &styles);
    b.Painted();
    EXPECT_THAT(styles.Calls,
        ElementsAre(Call { 1, 1, b.bar.FirstArrowRect() }, Call { 1, 5, b.bar.SecondArrowRect() },
            Call { 7, 1, b.bar.FirstTrackRect() }, Call { 6, 1, b.bar.SecondTrackRect() },
            Call { 3, 1, b.bar.ThumbRect() })); // a 15-pixel thumb has no gripper
    // The point lies in the second arrow. Its colour shows that no later part was painted over it.
    EXPECT_EQ(Pixel(b.host.PaintSurface(), 8, 190), platform::Rgb(10, 50, 0));

    // The record grows with each paint, so it is emptied before the next one to keep the list to a
    // single pass.
    styles.Calls.clear();
    b.host.MouseMove(8, 5); // first arrow hot
    // The press does not take the hot state from the first arrow, so one paint shows state 2 there
    // and state 3 on the track.
    b.host.MouseDown(8, 150); // second track pressed
    b.Painted();
    EXPECT_THAT(styles.Calls,
        ElementsAre(Call { 1, 2, b.bar.FirstArrowRect() }, Call { 1, 5, b.bar.SecondArrowRect() },
            Call { 7, 1, b.bar.FirstTrackRect() }, Call { 6, 3, b.bar.SecondTrackRect() },
            Call { 3, 1, b.bar.ThumbRect() }));

    styles.Calls.clear();
    b.host.MouseUp(8, 150);
    b.host.MouseDown(8, 190); // second arrow pressed
    b.Painted();
    // The down arrow's block starts at 5, and pressed is two further on: 7.
    EXPECT_EQ(std::get<1>(styles.Calls.at(1)), 7);
}

TEST(ScrollbarVisualStyle, GripperFromSixteenPixelThumbs) {
    RecordingStyles styles;
    // Range 90 over pages of 10 on a 168-pixel track: 168 div 10 = 16.
    PaintedBar b(17, 200, 2, Stored({ { "Max", 90 } }), &styles);
    // One pixel less and the gripper would be left out, as with the default range of 100, so the
    // length is made sure of first.
    ASSERT_EQ(b.bar.CurrentThumbLength(), 16);
    b.host.MouseMove(8, b.bar.ThumbPos() + 2); // thumb hot
    b.Painted();
    ASSERT_EQ(styles.Calls.size(), 6u);
    EXPECT_EQ(styles.Calls[4], (Call { 3, 2, b.bar.ThumbRect() }));
    // The gripper is drawn after the thumb, over the same rectangle and in the same state.
    EXPECT_EQ(styles.Calls[5], (Call { 9, 2, b.bar.ThumbRect() }));
}

TEST(ScrollbarVisualStyle, DisabledHorizontalBarUsesTheHorizontalPartsInStateFour) {
    RecordingStyles styles;
    // Max 90 again gives a thumb long enough for the gripper, which brings the list to six calls.
    PaintedBar b(200, 17, 2, Stored({ { "Orientation", 1 }, { "Max", 90 } }), &styles);
    b.bar.SetEnabled(false);
    b.Painted();
    // Disabled is the fourth state of a block: 9 + 3 = 12 for the left arrow and 13 + 3 = 16 for
    // the right.
    EXPECT_THAT(styles.Calls,
        ElementsAre(Call { 1, 12, b.bar.FirstArrowRect() }, Call { 1, 16, b.bar.SecondArrowRect() },
            Call { 5, 4, b.bar.FirstTrackRect() }, Call { 4, 4, b.bar.SecondTrackRect() },
            Call { 2, 4, b.bar.ThumbRect() }, Call { 8, 4, b.bar.ThumbRect() }));
}

TEST(ScrollbarVisualStyle, HorizontalEnabledArrowsAndGap) {
    RecordingStyles styles;
    PaintedBar b(39, 17, 2, Stored({ { "Orientation", 1 } }), &styles);
    b.Painted();
    // The gap borrows the part of the first track segment, 5 on a horizontal bar, in its normal
    // state. No thumb or second segment is asked for.
    EXPECT_THAT(styles.Calls,
        ElementsAre(Call { 1, 9, b.bar.FirstArrowRect() }, Call { 1, 13, b.bar.SecondArrowRect() },
            Call { 5, 1, b.bar.GapRect() }));
}

TEST(ScrollbarVisualStyle, PartWithoutStyleDataIsNotDrawn) {
    RecordingStyles styles;
    PaintedBar b(17, 200, 2, {}, &styles);
    // Theme and display name stay as they were, only the drawing is refused. The bar does not fall
    // back to the classic look then, so the surface keeps its background.
    styles.HasData = false;
    const Surface& s = b.Painted();
    EXPECT_EQ(Count(s, { 0, 0, 17, 200 }, Unpainted), 17 * 200);
}

TEST(ScrollbarVisualStyle, SwitchingTheStyleOffRaisesThemeChangedAndDrawsClassic) {
    RecordingStyles styles;
    PaintedBar b(17, 200, 2, {}, &styles);
    ASSERT_TRUE(b.bar.IsThemed());
    // The name is emptied before the message goes out, so the bar finds no style when it handles
    // the change.
    styles.ThemeFile.clear();
    b.host.Send(platform::WM_THEMECHANGED);
    EXPECT_THAT(b.log, ElementsAre("ThemeChanged"));
    EXPECT_FALSE(b.bar.IsThemed());
    styles.Calls.clear();
    PaintedBar classic(17, 200, 0);
    EXPECT_TRUE(SameIn(b.Painted(), classic.Painted(), { 0, 0, 17, 200 }));
    // An empty record shows that the classic picture was reached without a themed part being drawn
    // first.
    EXPECT_THAT(styles.Calls, IsEmpty());
}

// One OnPaint call as plain numbers. The comparison lets whole requests be matched, and the stream
// operator makes a failed match print readable fields.
struct PaintRequest {
    int X1, Y1, X2, Y2, Part, State;
    friend bool operator==(const PaintRequest&, const PaintRequest&) = default;
    friend std::ostream& operator<<(std::ostream& os, const PaintRequest& p) {
        return os << "{" << p.X1 << "," << p.Y1 << "," << p.X2 << "," << p.Y2 << " part " << p.Part
                  << " state " << p.State << "}";
    }
};

struct UserDrawnBar : PaintedBar {
    std::vector<PaintRequest> requests;
    UserDrawnBar(int width, int height, const platform::PropertyBag& bag = {})
        : PaintedBar(width, height, 3, bag) {
        // The handler holds this, so the object has to stay at the address where it was built.
        bar.OnPaint = [this](Surface& lHdc, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                          std::int32_t y2, std::int32_t part, std::int32_t state) {
            // Compares addresses: the handler must be given the very surface being painted, not a
            // copy of it.
            EXPECT_EQ(&lHdc, &host.PaintSurface());
            requests.push_back({ x1, y1, x2, y2, part, state });
        };
    }
};

// Spreads the rectangle in the order in which OnPaint passes its corners: left, top, right,
// bottom.
PaintRequest Req(const Rect& r, int part, int state) {
    return { r.Left, r.Top, r.Right, r.Bottom, part, state };
}

TEST(ScrollbarUserDrawn, OnePaintRequestPerPartAndNothingDrawn) {
    UserDrawnBar b(17, 200, Stored({ { "Value", 50 } }));
    const Surface& s = b.Painted();
    // In style 3 the bar leaves drawing to the handler, and this handler only records, so the
    // background must be whole.
    EXPECT_EQ(Count(s, { 0, 0, 17, 200 }, Unpainted), 17 * 200);
    EXPECT_THAT(b.requests,
        ElementsAre(Req(b.bar.FirstArrowRect(), 0, 0), Req(b.bar.SecondArrowRect(), 1, 0),
            Req(b.bar.FirstTrackRect(), 2, 0), Req(b.bar.SecondTrackRect(), 3, 0),
            Req(b.bar.ThumbRect(), 5, 0)));

    b.requests.clear();
    b.host.MouseMove(8, 5); // first arrow hot
    b.host.MouseDown(8, 190); // second arrow pressed
    b.Painted();
    // The codes here differ from the visual-style ones: 0 is at rest, 1 pressed and 2 hot.
    EXPECT_EQ(b.requests.at(0).State, 2);
    EXPECT_EQ(b.requests.at(1).State, 1);

    b.requests.clear();
    b.host.MouseUp(8, 190);
    b.host.MouseDown(8, 20); // first track pressed
    b.bar.SetEnabled(false); // no disabled code: the host reads Enabled
    b.host.MouseMove(8, b.bar.ThumbPos() + 1);
    b.Painted();
    // A disabled bar still asks for its five parts; only the count is checked here.
    EXPECT_EQ(b.requests.size(), 5u);
}

TEST(ScrollbarUserDrawn, ShortBarsAskForArrowsAndGapOnly) {
    UserDrawnBar gap(17, 39);
    gap.Painted();
    EXPECT_THAT(gap.requests,
        ElementsAre(Req(gap.bar.FirstArrowRect(), 0, 0), Req(gap.bar.SecondArrowRect(), 1, 0),
            Req(gap.bar.GapRect(), 4, 0)));

    // Two arrows of 16 pixels use up the 32, so no gap is left and no request is made for one.
    UserDrawnBar even(17, 32);
    even.Painted();
    EXPECT_THAT(even.requests, ElementsAre(Req({ 0, 0, 17, 16 }, 0, 0), Req({ 0, 16, 17, 32 }, 1, 0)));
}

TEST(ScrollbarUserDrawn, PressedTrackSegmentState) {
    UserDrawnBar b(17, 200);
    b.host.MouseDown(8, 150);
    b.Painted();
    // The fourth request is the second track segment. Its rectangle is the one after the press has
    // paged the thumb to 10.
    EXPECT_EQ(b.requests.at(3), Req(b.bar.SecondTrackRect(), 3, 1));
}

} // namespace
} // namespace scrollbar_test
