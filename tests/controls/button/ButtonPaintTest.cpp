// The face of each look, pixel for pixel: worked pixels, a whole-face comparison with a
// reference built from the row layout, the window shape, the caption and the focus rectangle.
#include "ButtonFixture.h"

#include "Numbers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>

namespace buttontest {
namespace {

using platform::Color;
using platform::Rgb;

constexpr Color kButtonFace = 0x00C8D0D4; // the classic scheme's button face (212, 208, 200)

// Looks 0 to 4: Disabled, Normal, Focused, Hot, Pressed.
struct LookColors {
    // Expected reads Flat only for looks 0 and 4. Highlight, Shadow and Ring colours are read only
    // for looks 1 to 3, so the zeros in the table stand for entries that look does not use.
    Color Edge, Highlight1, Highlight2, Shadow1, Shadow2, Near, Outer, Inner, RingTop, RingBottom, Flat;
};
// The index is the numeric value of ButtonState, which the tests cast both ways, so the rows must
// stay in that order.
const std::array<LookColors, 5> kLooks = { {
    { Rgb(201, 199, 186), 0, 0, 0, 0, Rgb(196, 177, 140), Rgb(206, 199, 189), Rgb(196, 177, 140), 0, 0,
        Rgb(245, 244, 234) },
    { Rgb(0, 60, 116), Rgb(255, 255, 255), Rgb(254, 254, 254), Rgb(226, 223, 214), Rgb(214, 208, 197),
        Rgb(33, 85, 132), Rgb(123, 150, 173), Rgb(82, 125, 165), Rgb(252, 252, 251), Rgb(236, 235, 230), 0 },
    { Rgb(0, 60, 116), Rgb(206, 231, 255), Rgb(189, 215, 247), Rgb(140, 174, 231), Rgb(107, 130, 239),
        Rgb(33, 85, 132), Rgb(123, 150, 173), Rgb(82, 125, 165), Rgb(189, 211, 247), Rgb(140, 174, 231), 0 },
    { Rgb(0, 60, 116), Rgb(255, 243, 206), Rgb(255, 219, 140), Rgb(255, 178, 49), Rgb(230, 150, 0),
        Rgb(33, 85, 132), Rgb(123, 150, 173), Rgb(82, 125, 165), Rgb(225, 223, 156), Rgb(255, 182, 48), 0 },
    { Rgb(0, 60, 116), 0, 0, 0, 0, Rgb(33, 85, 132), Rgb(123, 150, 173), Rgb(82, 125, 165), 0, 0,
        Rgb(231, 227, 222) },
} };

// Row i (counted from the bottom) of an n-step gradient from top to bottom: the step per
// channel is a single-precision value, the sum is formed in double and rounded half-even.
Color GradientRow(Color top, Color bottom, int n, int i) {
    // i = 0 gives bottom and i = n gives top; n must not be 0. The float step decides ties. From
    // green 252 to 235 with n = 24 and i = 12, the step 17/24 is stored slightly low, so 243.5
    // falls just short and gives 243. Blue 251 to 230 has the exact step 0.875, so 240.5 is a true
    // tie and goes to the even 240.
    int channel[3];
    for (int c = 0; c < 3; ++c) {
        int a = static_cast<int>((top >> (8 * c)) & 255);
        int b = static_cast<int>((bottom >> (8 * c)) & 255);
        float step = static_cast<float>((a - b) / static_cast<double>(n));
        channel[c] = static_cast<int>(platform::RoundHalfEven(b + static_cast<double>(step) * i));
    }
    return Rgb(channel[0], channel[1], channel[2]);
}

// The expected colour of (x, y) for a face of w x h in look s, from the row layout.
Color Expected(int s, int w, int h, int x, int y) {
    // The order of the checks matters: the outer rows and columns come first, then the inner
    // corners, then the flat looks, and only then the rows of the shaded looks. Each later check
    // relies on the earlier ones having taken their pixels.
    const LookColors& k = kLooks[s];
    const bool cornerRow = y == 0 || y == h - 1;
    if (cornerRow) {
        if (x == 0 || x == w - 1)
            return kButtonFace; // outside the window shape; the clear colour stays
        if (x == 1 || x == w - 2)
            return k.Outer;
        if (x == 2 || x == w - 3)
            return k.Near;
        return k.Edge;
    }
    if (x == 0 || x == w - 1) {
        if (y == 1 || y == h - 2)
            return k.Outer;
        if (y == 2 || y == h - 3)
            return k.Near;
        return k.Edge;
    }
    // This stands before the flat return because Disabled and Pressed have these four corner
    // pixels too.
    if ((x == 1 || x == w - 2) && (y == 1 || y == h - 2))
        return k.Inner;
    if (s == 0 || s == 4)
        return k.Flat;
    if (y == 1)
        return k.Highlight1;
    if (y == 2)
        return k.Highlight2;
    if (y == h - 3)
        return k.Shadow1;
    if (y == h - 2)
        return k.Shadow2;
    // Two columns on each side form the ring. Rows 3 to h - 4 get here, so row 3 has i = h - 5 = n
    // and shows RingTop itself, while the last row stays two steps short of RingBottom.
    if (x <= 2 || x >= w - 3)
        return GradientRow(k.RingTop, k.RingBottom, h - 5, (h - 2) - y);
    // Row 3 again has i = n and shows the top colour. At h = 6 the step count would be 0, but rows
    // 1 to 4 have all returned above, so there is no division by zero.
    return GradientRow(0x00FBFCFC, 0x00E6EBEC, h - 6, (h - 3) - y);
}

// Red is the lowest byte, so the digits read blue, green, red: Rgb(0, 60, 116) prints as 743c00.
std::string Hex(std::int64_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06llx", static_cast<long long>(v));
    return buf;
}

class PaintedButton : public ButtonFixture {
protected:
    explicit PaintedButton(int w = 65, int h = 29)
        : ButtonFixture(w, h) { }
    // The caption goes in through the property bag, so Load reads it and then activates the
    // parent, and the button is ready for input.
    void LoadCaption(const std::string& caption) {
        platform::PropertyBag bag;
        bag.Set("Caption", caption);
        Load(bag);
    }
    std::int64_t Pixel(int x, int y) { return host.PaintSurface().GetPixel(x, y); }
    platform::Surface& Face() { return host.PaintSurface(); }
};

using ButtonFace = PaintedButton;

TEST_F(ButtonFace, NormalWorkedPixels) {
    LoadCaption("");
    ASSERT_EQ(Look(), ButtonState::Normal);
    EXPECT_EQ(Pixel(1, 0), Rgb(123, 150, 173));
    EXPECT_EQ(Pixel(3, 0), Rgb(0, 60, 116));
    // x = 1 and x = 63 are left out because the Inner corner pixels lie there in rows 1 and 27.
    // Row 26 below has none, so its loop runs from 1 to 63.
    for (int x = 2; x <= 62; ++x)
        EXPECT_EQ(Pixel(x, 1), Rgb(255, 255, 255)) << "x = " << x;
    // Here n = 23 and i = 26 - 14 = 12, so red is 236 + 16 / 23 * 12 = 244.35, which rounds to
    // 244.
    EXPECT_EQ(Pixel(30, 14), Rgb(244, 244, 241));
    EXPECT_EQ(Pixel(1, 15), Rgb(244, 243, 240));
    for (int x = 1; x <= 63; ++x)
        EXPECT_EQ(Pixel(x, 26), Rgb(226, 223, 214)) << "x = " << x;
}

TEST_F(ButtonFace, HotWorkedPixels) {
    LoadCaption("");
    host.MouseMove(30, 14);
    ASSERT_EQ(Look(), ButtonState::Hot);
    // Green runs from 223 to 182 with n = 24 and i = 12. The step 41/24 is stored slightly high as
    // a float, so the sum lies just over 202.5 and gives 203, where an exact tie would give 202.
    EXPECT_EQ(Pixel(1, 15), Rgb(240, 203, 102));
    EXPECT_EQ(Pixel(30, 1), Rgb(255, 243, 206));
    EXPECT_EQ(Pixel(30, 2), Rgb(255, 219, 140));
    EXPECT_EQ(Pixel(30, 26), Rgb(255, 178, 49));
    EXPECT_EQ(Pixel(30, 27), Rgb(230, 150, 0));
}

class ElevenHighButton : public PaintedButton {
protected:
    ElevenHighButton()
        : PaintedButton(65, 11) { }
};

TEST_F(ElevenHighButton, FocusedRingMiddleRowRoundsUpThroughSinglePrecisionStep) {
    LoadCaption("");
    host.Send(platform::WM_SETFOCUS);
    ASSERT_EQ(Look(), ButtonState::Focused);
    // n = 6 and i = 9 - 6 = 3, so red is 140 + 49 / 6 * 3 = 164.5. The float step is slightly high
    // and tips it to 165; an exact tie would go to the even 164.
    EXPECT_EQ(platform::RedOf(static_cast<Color>(Pixel(1, 6))), 165);
    EXPECT_EQ(platform::RedOf(static_cast<Color>(Pixel(63, 6))), 165);
}

// Every pixel of every look against the reference, at several sizes, with no caption.
struct FaceCase {
    int W, H;
};

class WholeFace : public ::testing::TestWithParam<FaceCase> { };

TEST_P(WholeFace, EveryLookMatchesTheRowLayout) {
    const int w = GetParam().W;
    const int h = GetParam().H;
    // The size comes from the parameter, so the test builds its own host and button instead of
    // using ButtonFixture.
    platform::TestHost host(w, h);
    ccXPButton button(host);
    host.Attach(button);
    platform::PropertyBag bag;
    bag.Set("Caption", std::string());
    button.ReadProperties(bag);
    for (int s = 0; s <= 4; ++s) {
        SCOPED_TRACE("look " + std::to_string(s));
        // Drawing the look directly needs no focus or mouse input, and it must also update
        // CurrentLook.
        button.DrawButton(static_cast<ButtonState>(s));
        EXPECT_EQ(button.CurrentLook(), static_cast<ButtonState>(s));
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::int64_t want = Expected(s, w, h, x, y);
                std::int64_t got = host.PaintSurface().GetPixel(x, y);
                // All mismatches are counted, but only the first five are printed, so a wrong face
                // does not flood the log.
                if (got != want && ++mismatches <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << "): got " << Hex(got) << ", want " << Hex(want);
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// 30 x 6 has no gradient row and 12 x 7 has exactly one, row 3. The height 11 brings in the
// rounding tie of the Focused ring.
INSTANTIATE_TEST_SUITE_P(Sizes, WholeFace,
    ::testing::Values(FaceCase { 65, 29 }, FaceCase { 73, 29 }, FaceCase { 49, 29 }, FaceCase { 20, 11 },
        FaceCase { 12, 7 }, FaceCase { 30, 6 }, FaceCase { 120, 60 }));

TEST_F(ButtonFace, WindowShapeCutsExactlyTheFourCorners) {
    LoadCaption("");
    ASSERT_TRUE(host.WindowRegion().has_value());
    const platform::Region& region = *host.WindowRegion();
    // The scan goes one pixel past each side to show that the region ends at the window's edge.
    for (int y = -1; y <= 29; ++y)
        for (int x = -1; x <= 65; ++x) {
            bool corner = (x == 0 || x == 64) && (y == 0 || y == 28);
            bool inside = x >= 0 && x < 65 && y >= 0 && y < 29 && !corner;
            EXPECT_EQ(region.Contains(x, y), inside) << "(" << x << ", " << y << ")";
        }
    // The shape follows size changes.
    host.Resize(40, 20);
    // (39, 19) is the cut corner of the new size but lay inside the old 65 x 29 shape, so a region
    // that was not rebuilt fails here.
    EXPECT_TRUE(host.WindowRegion()->Contains(38, 18));
    EXPECT_FALSE(host.WindowRegion()->Contains(39, 19));
}

// Ink: pixels of the text rectangle that differ from the caption-less face.
struct Ink {
    int Count = 0;
    // The box starts inside out so that the first ink pixel sets all four sides. Right and Bottom
    // are exclusive. Check Count before using Box, which means nothing without ink.
    platform::Rect Box { 1 << 20, 1 << 20, -1, -1 };
    bool HasExact = false;
};

// The whole face is scanned, so a stray pixel outside the text rectangle widens the box. look must
// be the one on screen, or differences in the face itself count as ink.
Ink InkOf(const platform::Surface& face, int look, Color exact) {
    Ink ink;
    const int w = face.Width();
    const int h = face.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::int64_t got = face.GetPixel(x, y);
            if (got == Expected(look, w, h, x, y))
                continue;
            ++ink.Count;
            ink.Box = { std::min(ink.Box.Left, x), std::min(ink.Box.Top, y), std::max(ink.Box.Right, x + 1),
                std::max(ink.Box.Bottom, y + 1) };
            if (got == exact)
                ink.HasExact = true;
        }
    return ink;
}

class CaptionedButton : public PaintedButton {
protected:
    CaptionedButton()
        : PaintedButton(100, 29) { }
};

TEST_F(CaptionedButton, CaptionCentredAndUnderlinedAtTheAccessKey) {
    LoadCaption("IIII");
    // This must be a copy: Face returns a reference to the host's surface, and the comparison
    // needs the face from before SetCaption.
    platform::Surface plain = Face();
    Ink ink = InkOf(plain, 1, platform::Black);
    ASSERT_GT(ink.Count, 0) << "no caption drawn";
    EXPECT_TRUE(ink.HasExact);
    // Centred in the text rectangle (3, 3)-(97, 26), within the rounding of glyph metrics.
    EXPECT_NEAR((ink.Box.Left + ink.Box.Right) / 2.0, 50.0, 2.0);
    EXPECT_NEAR((ink.Box.Top + ink.Box.Bottom) / 2.0, 14.5, 3.0);

    button->SetCaption("II&II");
    const platform::Surface& underlined = Face();
    // The same glyphs, plus an underline below the third I only.
    int extra = 0;
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 100; ++x)
            if (underlined.GetPixel(x, y) != plain.GetPixel(x, y)) {
                ++extra;
                EXPECT_GE(y, ink.Box.Bottom - 2) << "(" << x << ", " << y << ")";
                // The third of four equal letters starts about halfway across, so one third leaves
                // room for glyph metrics and still rejects an underline below the first letter.
                EXPECT_GT(x, ink.Box.Left + (ink.Box.Right - ink.Box.Left) / 3)
                    << "(" << x << ", " << y << ")";
            }
    EXPECT_GT(extra, 0) << "no underline";
}

TEST_F(CaptionedButton, DisabledCaptionColourWhateverForeColor) {
    platform::PropertyBag bag;
    bag.Set("Caption", std::string("IIII"));
    bag.Set("ForeColor", std::int64_t { 0x000000FF });
    bag.Set("Enabled", false);
    Load(bag);
    // ForeColor 0x000000FF is pure red. The disabled face must show the grey instead, and red must
    // return once the button is enabled.
    Ink disabled = InkOf(Face(), 0, Rgb(161, 161, 146));
    EXPECT_TRUE(disabled.HasExact);
    EXPECT_EQ(InkOf(Face(), 0, 0x000000FF).HasExact, false);

    button->SetEnabled(true);
    EXPECT_TRUE(InkOf(Face(), 1, 0x000000FF).HasExact);
}

TEST_F(ButtonFace, LongCaptionClippedToTextRectangle) {
    LoadCaption("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    Ink ink = InkOf(Face(), 1, platform::Black);
    ASSERT_GT(ink.Count, 0);
    // The text rectangle is (3, 3)-(62, 26). Ink touching both of its sides shows that the caption
    // overflows left and right and is cut at each.
    EXPECT_EQ(ink.Box.Left, 3);
    EXPECT_EQ(ink.Box.Right, 62);
    EXPECT_GE(ink.Box.Top, 3);
    EXPECT_LE(ink.Box.Bottom, 26);
}

// The focus rectangle: every other pixel of the text rectangle's outline inverted.
bool HasFocusRect(const platform::Surface& face, int look) {
    // Every pixel must match, so the face must have no caption. False can also mean a wrong face,
    // which is why the caller checks separately for zero ink when no rectangle is expected.
    const int w = face.Width();
    const int h = face.Height();
    const platform::Rect r { 3, 3, w - 3, h - 3 };
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            bool outline = x == r.Left || x == r.Right - 1 || y == r.Top || y == r.Bottom - 1;
            Color plain = Expected(look, w, h, x, y);
            // At (3, 3) the sum is even, so 0xFBFCFC becomes 0x040303; (4, 3) keeps its colour.
            Color want = outline && (x + y) % 2 == 0 ? plain ^ 0xFFFFFFu : plain;
            if (face.GetPixel(x, y) != want)
                return false;
        }
    return true;
}

TEST_F(ButtonFace, FocusRectOnlyForFocusedButtonInFocusedHotPressed) {
    LoadCaption("");
    const struct {
        const char* Name;
        std::function<void()> Do;
        ButtonState Look;
        bool Rect;
    } steps[] = {
        { "focus", [&] { host.Send(platform::WM_SETFOCUS); }, ButtonState::Focused, true },
        { "hover", [&] { host.MouseMove(30, 14); }, ButtonState::Hot, true },
        { "press", [&] { host.MouseDown(30, 14); }, ButtonState::Pressed, true },
        { "release", [&] { host.MouseUp(30, 14); }, ButtonState::Hot, true },
        { "no focus rect", [&] { button->SetFocusRect(false); }, ButtonState::Hot, false },
        { "focus rect again", [&] { button->SetFocusRect(true); }, ButtonState::Hot, true },
        { "deactivate", [&] { host.ActivateParent(false); }, ButtonState::Normal, false },
        { "activate", [&] { host.ActivateParent(true); }, ButtonState::Hot, true },
        { "leave", [&] { host.Send(platform::WM_MOUSELEAVE); }, ButtonState::Focused, true },
        { "blur", [&] { host.Send(platform::WM_KILLFOCUS); }, ButtonState::Normal, false },
        { "default",
            [&] {
                // The test changes the host's value and then raises the ambient notification
                // itself. The Focused look follows although the button has no focus, hence no
                // rectangle.
                host.SetDisplayAsDefault(true);
                button->UserControl_AmbientChanged("DisplayAsDefault");
            },
            ButtonState::Focused, false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Do();
        // Each step starts from the state the previous one left, so a wrong look ends the test
        // here.
        ASSERT_EQ(Look(), step.Look);
        EXPECT_EQ(HasFocusRect(Face(), static_cast<int>(step.Look)), step.Rect);
        if (!step.Rect) {
            EXPECT_EQ(InkOf(Face(), static_cast<int>(step.Look), 0).Count, 0);
        }
    }
}

class SixHighButton : public PaintedButton {
protected:
    SixHighButton()
        : PaintedButton(40, 6) { }
};

TEST_F(SixHighButton, NoGradientRowsYetEveryOtherStepRuns) {
    LoadCaption("");
    host.Send(platform::WM_SETFOCUS);
    ASSERT_EQ(Look(), ButtonState::Focused);
    const LookColors& k = kLooks[2];
    // Rows 2, 3 and 4 are Highlight2, Shadow1 and Shadow2 with nothing between. The text rectangle
    // runs from row 3 to row 3 and is empty, so the focus rectangle inverts no pixel.
    EXPECT_EQ(Pixel(20, 2), k.Highlight2);
    EXPECT_EQ(Pixel(20, 3), k.Shadow1);
    EXPECT_EQ(Pixel(20, 4), k.Shadow2);
    EXPECT_EQ(Pixel(39, 3), k.Near);
    EXPECT_TRUE(host.WindowRegion().has_value());
}

} // namespace
} // namespace buttontest
