#include "pictures/VectorPage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pictures::LayOutPage;
using pictures::PageOptions;
using pictures::Paper;

TEST(VectorPage, PaperSizesAreRightToATenthOfAMillimetre) {
    const struct {
        const char* Name;
        Paper Sheet;
        double WidthMm;
        double HeightMm;
    } cases[] = { { "A3", Paper::A3, 297, 420 }, { "a4", Paper::A4, 210, 297 }, { "A5", Paper::A5, 148, 210 },
        { "LETTER", Paper::Letter, 215.9, 279.4 }, { "Legal", Paper::Legal, 215.9, 355.6 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(pictures::PaperFromName(c.Name), c.Sheet);
        // A portrait drawing keeps the paper upright; a landscape one turns it.
        const pictures::PageLayout upright = LayOutPage(100, 200, { 300, c.Sheet, 10 });
        EXPECT_NEAR(upright.WidthMm, c.WidthMm, 0.05);
        EXPECT_NEAR(upright.HeightMm, c.HeightMm, 0.05);
        const pictures::PageLayout turned = LayOutPage(200, 100, { 300, c.Sheet, 10 });
        EXPECT_NEAR(turned.WidthMm, c.HeightMm, 0.05);
        EXPECT_NEAR(turned.HeightMm, c.WidthMm, 0.05);
    }
    for (const char* name : { "", "A6", "B5", "letter ", "Tabloid" })
        EXPECT_FALSE(pictures::PaperFromName(name).has_value()) << name;
}

TEST(VectorPage, TheDrawingKeepsItsSizeOrShrinksToFitCentred) {
    // Without paper the page is the drawing at its resolution.
    const pictures::PageLayout plain = LayOutPage(300, 150, { 300, Paper::None, 5 });
    EXPECT_DOUBLE_EQ(plain.WidthMm, 25.4);
    EXPECT_DOUBLE_EQ(plain.HeightMm, 12.7);
    EXPECT_DOUBLE_EQ(plain.LeftMm, 0);
    EXPECT_DOUBLE_EQ(plain.MmPerPixel, 25.4 / 300);

    // A small drawing stays at its size, centred on A4.
    const pictures::PageLayout small = LayOutPage(600, 900, { 300, Paper::A4, 10 });
    EXPECT_DOUBLE_EQ(small.MmPerPixel, 25.4 / 300);
    EXPECT_NEAR(small.LeftMm, (210 - 50.8) / 2, 1e-9);
    EXPECT_NEAR(small.TopMm, (297 - 76.2) / 2, 1e-9);

    // A big one shrinks to the room inside the margins: here its height limits it.
    const pictures::PageLayout big = LayOutPage(6000, 9000, { 300, Paper::A4, 10 });
    EXPECT_NEAR(9000 * big.MmPerPixel, 297 - 20, 1e-9);
    EXPECT_NEAR(big.TopMm, 10, 1e-9);
    EXPECT_NEAR(big.LeftMm, (210 - 6000 * big.MmPerPixel) / 2, 1e-9);
    EXPECT_GT(big.LeftMm, 10);
}

TEST(VectorPage, RefusesJunkOptions) {
    EXPECT_TRUE(pictures::PageRefusal(10, 10, { 0, Paper::None, 0 }).has_value());
    EXPECT_TRUE(pictures::PageRefusal(10, 10, { -72, Paper::None, 0 }).has_value());
    EXPECT_TRUE(pictures::PageRefusal(10, 10, { std::nan(""), Paper::None, 0 }).has_value());
    EXPECT_TRUE(pictures::PageRefusal(10, 10, { 96, Paper::A4, -1 }).has_value());
    EXPECT_TRUE(pictures::PageRefusal(10, 10, { 96, Paper::A4, 105 }).has_value()); // nothing left of 210 mm
    EXPECT_FALSE(pictures::PageRefusal(10, 10, { 96, Paper::A4, 104 }).has_value());
    EXPECT_FALSE(pictures::PageRefusal(10, 10, { 96, Paper::None, -1 }).has_value()); // no paper, no margin
}

} // namespace
