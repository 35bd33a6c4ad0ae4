/*
 * Draws short strings on small in-memory surfaces and checks the resulting pixels, then checks how
 * font names and point sizes become Qt fonts. Most drawing tests start from TextSurface and read
 * the picture back through InkBox or Differences. Positions are held against MeasureText for the
 * same text, rectangle and flags, so drawing and measuring are tested as a pair. The exact colour
 * comparisons work only because glyphs are drawn without antialiasing, which the last test checks
 * on the QFont itself.
 */
#include "FontQt.h"
#include "PixelMap.h"
#include "Surface.h"
#include "TextPrefixes.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace platform;
using namespace platformtest;

namespace {

// Differs from white and from the blue background used further down, so an exact comparison tells
// glyph pixels from both.
constexpr Color Ink = Rgb(200, 0, 0);

// A white surface set up to draw red text with no background box.
Surface TextSurface(int w, int h, const Font& font = Font {}) {
    Surface s(w, h);
    s.Clear(White);
    s.SetFont(font);
    s.SetTextColor(Ink);
    s.SetBkMode(BackgroundMode::Transparent);
    return s;
}

// The bounding box of every pixel that is not white.
Rect InkBox(const Surface& s) {
    // Right and Bottom are exclusive: one inked pixel at (4, 7) gives { 4, 7, 5, 8 }. Without ink
    // the default Rect comes back, which the prefix test compares with Rect {}.
    Rect box;
    bool any = false;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.GetPixel(x, y) != White) {
                // The first inked pixel replaces the box; growing the default one would pull its
                // starting corner into the result.
                box = any ? Rect { std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                    std::max(box.Bottom, y + 1) }
                          : Rect { x, y, x + 1, y + 1 };
                any = true;
            }
    return box;
}

// Points come out row by row from the top, so front() lies on the topmost row that differs. The
// loops follow the size of a alone, so both surfaces must have the same size, as they do in the
// calls here.
std::vector<Point> Differences(const Surface& a, const Surface& b) {
    std::vector<Point> out;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                out.push_back({ x, y });
    return out;
}

// DT_VCENTER takes effect only together with DT_SINGLELINE, so the flags are kept as one set.
constexpr unsigned Centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

TEST(TextDrawing, CentredTextIsCentredWithinAPixel) {
    for (const Font& font : { Font {}, JapaneseUiFont() }) {
        for (const char* text : { "HOH", "IMI", "工" }) {
            SCOPED_TRACE(testing::Message() << font.Name << " " << text);
            Surface s = TextSurface(61, 27, font);
            // The rectangle is 55 by 21. Both are odd, so a text box of even width or height
            // cannot be centred exactly and the rounding gets exercised.
            const Rect r { 3, 3, 58, 24 };
            s.DrawText(text, r, Centred);
            const Rect ink = InkBox(s);
            // The positions checked below mean nothing if no pixel was drawn.
            ASSERT_FALSE(ink.IsEmpty());
            // The ink's centre lies within one pixel of the rectangle's centre (doubled
            // coordinates keep half pixels whole).
            EXPECT_LE(std::abs((ink.Left + ink.Right) - (r.Left + r.Right)), 2);
            const Rect line = s.MeasureText(text, r, Centred);
            EXPECT_LE(std::abs((line.Top - r.Top) - (r.Bottom - line.Bottom)), 1);
            EXPECT_GE(ink.Top, line.Top);
            EXPECT_LE(ink.Bottom, line.Bottom);
        }
    }
}

TEST(TextDrawing, GlyphsUseTheTextColourOnlyAndKeepTheSurfaceFormat) {
    Surface s = TextSurface(40, 20);
    // Without DT_NOPREFIX the & marks the x, so the underline has to keep to the text colour as
    // well.
    s.DrawText("Aq&x", s.Bounds(), Centred);
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            std::int64_t p = s.GetPixel(x, y);
            ASSERT_TRUE(p == White || p == Ink) << x << "," << y << " " << p; // no antialiasing
            inked += p == Ink;
        }
    // A blank surface would pass the loop above, so some ink is required too.
    EXPECT_GT(inked, 10);
}

// Each caption is drawn once with its prefix and once as plain text with DT_NOPREFIX. The glyphs
// cancel out, and the pixels that still differ are the underline.
TEST(TextDrawing, AccessKeyUnderlineSitsUnderItsCharacterOnly) {
    struct Case {
        const char* WithPrefix;
        const char* Plain;
        const char* Before; // the text left of the access key
        const char* Key;
    };
    // In "a&&b&c" the doubled & shows as one & and the single one marks c. In "&x&y" the first
    // mark wins: x is underlined and the & before y just disappears.
    const Case cases[] = { { "&Open", "Open", "", "O" }, { "Op&en", "Open", "Op", "e" },
        { "開&始", "開始", "開", "始" }, { "a&&b&c", "a&bc", "a&b", "c" }, { "&x&y", "xy", "", "x" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.WithPrefix);
        const Font font = JapaneseUiFont();
        Surface marked = TextSurface(80, 24, font);
        Surface plain = TextSurface(80, 24, font);
        const Rect r { 0, 0, 80, 24 };
        marked.DrawText(c.WithPrefix, r, DT_SINGLELINE | DT_VCENTER);
        plain.DrawText(c.Plain, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        const std::vector<Point> diff = Differences(marked, plain);
        ASSERT_FALSE(diff.empty());
        // The rectangle starts at 0, so the right edge of the text before the key is the x where
        // the key begins: for "Op&en", the width of "Op".
        const int keyLeft = marked.MeasureText(c.Before, r, DT_NOPREFIX).Right;
        const int keyRight = keyLeft + marked.MeasureText(c.Key, r, DT_NOPREFIX).Width();
        const Rect line = marked.MeasureText(c.Plain, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        for (Point p : diff) {
            // Differing pixels must be ink on the marked surface. Had a glyph moved, some of them
            // would be white there.
            EXPECT_EQ(marked.GetPixel(p.X, p.Y), Ink);
            EXPECT_GE(p.X, keyLeft);
            EXPECT_LT(p.X, keyRight);
            EXPECT_EQ(p.Y, diff.front().Y); // one row: an underline, not a glyph
            EXPECT_LT(p.Y, line.Bottom);
        }
    }
}

TEST(TextPrefixes, ShownTextAndTheAccessKeysByteOffset) {
    struct Case {
        const char* Caption;
        const char* Shown;
        // Counts bytes in the shown text, not in the caption, and is empty when no character is
        // marked.
        std::optional<std::size_t> KeyAt;
    };
    // "開&始" gives 3 because 開 takes three bytes in UTF-8. In "&&&X" the first two make a literal &
    // and the third marks X, now at offset 1. A & at the very end marks nothing and is dropped.
    const Case cases[] = { { "&Open", "Open", 0 }, { "Op&en", "Open", 2 }, { "開&始", "開始", 3 },
        { "a&&b&c&d", "a&bcd", 3 }, { "&&&X", "&X", 1 }, { "A&", "A", std::nullopt },
        { "&&", "&", std::nullopt }, { "", "", std::nullopt } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption);
        const UnprefixedText shown = WithoutPrefixes(c.Caption);
        EXPECT_EQ(shown.Text, c.Shown);
        EXPECT_EQ(shown.AccessKeyAt, c.KeyAt);
    }
}

TEST(TextDrawing, PrefixRulesAndNoPrefix) {
    const Rect r { 0, 0, 60, 20 };
    // Each call draws on a fresh surface, so two results can be compared without one text lying
    // over the other.
    auto draw = [&](const char* text, unsigned flags) {
        Surface s = TextSurface(60, 20);
        s.DrawText(text, r, flags);
        return s;
    };
    EXPECT_TRUE(Differences(draw("Open&", 0), draw("Open", DT_NOPREFIX)).empty());
    EXPECT_TRUE(Differences(draw("O&&pen", 0), draw("O&pen", DT_NOPREFIX)).empty());
    // The counterpart of the checks above: under DT_NOPREFIX the & is drawn, so the pictures must
    // differ.
    EXPECT_FALSE(Differences(draw("&Open", DT_NOPREFIX), draw("Open", DT_NOPREFIX)).empty());
    EXPECT_EQ(InkBox(draw("&", 0)), Rect {});
    // DT_CALCRECT asks for measuring alone and must leave the surface untouched.
    EXPECT_EQ(InkBox(draw("Open", DT_CALCRECT)), Rect {});
}

TEST(TextDrawing, ClippingKeepsInkInsideTheRectangle) {
    const Rect r { 10, 6, 30, 14 };
    Surface clipped = TextSurface(60, 20);
    clipped.DrawText("WWWWWWWWWW", r, Centred);
    const Rect ink = InkBox(clipped);
    ASSERT_FALSE(ink.IsEmpty());
    // Intersecting leaves the box unchanged only if it already lies wholly inside r.
    EXPECT_EQ(ink.Intersected(r), ink);

    // The same text without clipping must stick out on both sides, which also proves that it was
    // wide enough for the clipping above to matter.
    Surface free = TextSurface(60, 20);
    free.DrawText("WWWWWWWWWW", r, Centred | DT_NOCLIP);
    EXPECT_LT(InkBox(free).Left, r.Left);
    EXPECT_GT(InkBox(free).Right, r.Right);
    // Centring truncates toward zero, as the platform's integer arithmetic does.
    const Rect box = free.MeasureText("WWWWWWWWWW", r, Centred);
    // The spare width is negative here. With a box 81 wide in these 20 pixels, (20 - 81) / 2 is
    // -30, where rounding down would give -31.
    EXPECT_EQ(box.Left, r.Left + (r.Width() - box.Width()) / 2);
}

TEST(TextDrawing, AlignmentAndBackgroundMode) {
    const Rect r { 5, 2, 55, 18 };
    Surface s = TextSurface(60, 20);
    const Rect left = s.MeasureText("Ab", r, DT_SINGLELINE);
    const Rect right = s.MeasureText("Ab", r, DT_RIGHT | DT_SINGLELINE);
    EXPECT_EQ(left.Left, r.Left);
    EXPECT_EQ(left.Top, r.Top);
    EXPECT_EQ(right.Right, r.Right);
    EXPECT_EQ(left.Height(), right.Height());
    EXPECT_EQ(s.MeasureText("Ab", r, DT_VCENTER).Top, r.Top); // centring needs a single line

    s.SetBkMode(BackgroundMode::Opaque);
    s.SetBkColor(Rgb(0, 0, 255));
    s.DrawText("Ab", r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    const Rect box = s.MeasureText("Ab", r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    // The background must fill exactly the measured box: blue or ink inside it, white everywhere
    // else, even in the rest of r.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            std::int64_t p = s.GetPixel(x, y);
            if (box.Contains(x, y)) {
                EXPECT_TRUE(p == Rgb(0, 0, 255) || p == Ink) << x << "," << y;
            } else {
                EXPECT_EQ(p, White) << x << "," << y;
            }
        }
}

TEST(TextDrawing, MonochromeSurfaceStaysTwoValued) {
    // Built directly, since TextSurface sets a red ink that a black and white surface has no value
    // for.
    Surface mono(30, 16, true);
    mono.SetTextColor(Black);
    mono.SetBkMode(BackgroundMode::Transparent);
    mono.DrawText("Hi", mono.Bounds(), Centred);
    int black = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 30; ++x) {
            std::int64_t p = mono.GetPixel(x, y);
            ASSERT_TRUE(p == Black || p == White);
            black += p == Black;
        }
    EXPECT_GT(black, 0);
}

TEST(FontMapping, NamesMapToInstalledFamilies) {
    struct Case {
        const char* Name;
        const char* Family;
    };
    // Full-width and ASCII spellings lead to the same family, whatever the letter case. A name
    // such as "DejaVu Serif" passes through unchanged, and an empty one stays empty.
    const Case cases[] = { { "ＭＳ Ｐゴシック", "IPAPGothic" }, { "MS PGothic", "IPAPGothic" },
        { "ms pgothic", "IPAPGothic" }, { "MS UI Gothic", "IPAPGothic" }, { "ＭＳ ゴシック", "IPAGothic" },
        { "MS Gothic", "IPAGothic" }, { "Verdana", "DejaVu Sans" }, { "TAHOMA", "DejaVu Sans" },
        { "MS Sans Serif", "DejaVu Sans" }, { "DejaVu Serif", "DejaVu Serif" }, { "", "" } };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveFontFamily(c.Name), c.Family) << c.Name;
    // The mapped Japanese families are really there to draw with.
    EXPECT_EQ(QFontInfo(ToQFont(JapaneseUiFont())).family(), QString("IPAPGothic"));
}

TEST(FontMapping, PointsBecomePixelsAt96Dpi) {
    struct Case {
        double Points;
        int Pixels;
    };
    // Pixels are points * 96 / 72, with halves going to the even number: 1.875 gives 2.5 and so 2,
    // 2.625 gives 3.5 and so 4. Results below one pixel, negative ones included, are raised to 1.
    const Case cases[]
        = { { 9.75, 13 }, { 8.25, 11 }, { 9, 12 }, { 1.875, 2 }, { 2.625, 4 }, { 0.1, 1 }, { -5, 1 } };
    for (const Case& c : cases) {
        Font f;
        f.SizePoints = c.Points;
        EXPECT_EQ(FontPixelSize(f), c.Pixels) << c.Points;
    }
    const QFont q = ToQFont(JapaneseUiFont());
    EXPECT_EQ(q.pixelSize(), 13);
    EXPECT_EQ(q.weight(), QFont::Normal);
    EXPECT_TRUE(q.styleStrategy() & QFont::NoAntialias);
    Font bold;
    // Weight keeps its default here, so the flag alone has to produce Qt's bold weight.
    bold.Bold = true;
    EXPECT_EQ(ToQFont(bold).weight(), QFont::Bold);
    const Font ui = JapaneseUiFont();
    EXPECT_EQ(ui.Name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(ui.SizePoints, 9.75);
    EXPECT_EQ(ui.Weight, 400);
    EXPECT_EQ(ui.Charset, 128);
}

} // namespace
