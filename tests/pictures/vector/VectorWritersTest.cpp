// The SVG and PDF files' sizes, colours and backgrounds, and what a failure or a cancel leaves.
#include "VectorTestSupport.h"

#include "pictures/Trace.h"
#include "pictures/VectorWriters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

using pictures::LayOutPage;
using pictures::Paper;
using vectortest::TemporaryFolder;

// A 300 x 150 drawing: a filled square with a square hole.
pictures::TracedDrawing SquareWithHole() {
    // The image is wider than tall, so the layouts below take it as landscape, and the shape stays
    // clear of every edge.
    pictures::InkBitmap bitmap = pictures::InkBitmap::Create(300, 150).value();
    // Ink covers 20 to 129 both ways, a 110 pixel square; pixels with both x and y in 50 to 99
    // stay paper and make the 50 pixel hole.
    for (int y = 20; y < 130; ++y)
        for (int x = 20; x < 130; ++x)
            bitmap.SetInk(x, y, x < 50 || x >= 100 || y < 50 || y >= 100);
    pictures::TraceResult traced = pictures::Trace(bitmap, {});
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result cannot do.
    EXPECT_EQ(traced.Outcome, pictures::TraceOutcome::Traced) << traced.Message;
    // Drawing is a member of a local, so a plain return would copy it; the move takes it over
    // instead.
    return std::move(traced.Drawing);
}

// The numbers written after the first `after` in text; -1 for those not there.
std::pair<double, double> NumbersAfter(const std::string& text, const std::string& after) {
    const std::size_t at = text.find(after);
    if (at == std::string::npos)
        return { -1, -1 };
    // The pointer goes into text's own zero-ended buffer, so strtod cannot run past the end and
    // text must outlive the parsing.
    const char* start = text.c_str() + at + after.size();
    char* end = nullptr;
    const double first = std::strtod(start, &end);
    // strtod leaves end at the start when it converts nothing, which tells a missing number from a
    // real 0.
    if (end == start)
        return { -1, -1 };
    const char* second = end;
    // strtod skips leading spaces, so "72 36]" gives 72 and 36, while "25.4mm" gives 25.4 and then
    // -1, as "mm" is no number.
    const double next = std::strtod(second, &end);
    return { first, end == second ? -1 : next };
}

TEST(VectorWriters, ResolutionGivesTheSvgSizeAndThePdfMediaBox) {
    const pictures::TracedDrawing drawing = SquareWithHole();
    TemporaryFolder folder;
    // At 72 dpi a pixel is one PDF point, so the MediaBox is 300 x 150; at 300 dpi it is 72 x 36
    // points, and the SVG is 25.4 x 12.7 mm.
    for (const double dpi : { 72.0, 300.0 }) {
        SCOPED_TRACE(dpi);
        const pictures::PageLayout page = LayOutPage(300, 150, { dpi, Paper::None, 0 });
        ASSERT_TRUE(pictures::WriteSvg(folder.File("d.svg"), drawing, page, {}).Ok);
        ASSERT_TRUE(pictures::WritePdf(folder.File("d.pdf"), drawing, page, {}).Ok);
        const std::string svg = vectortest::ReadText(folder.File("d.svg"));
        const std::string pdf = vectortest::ReadText(folder.File("d.pdf"));
        EXPECT_NEAR(
            NumbersAfter(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"").first,
            300 * 25.4 / dpi, 1e-3);
        EXPECT_NEAR(NumbersAfter(svg, "mm\" height=\"").first, 150 * 25.4 / dpi, 1e-3);
        // The viewBox stays in pixels at both resolutions; only the width and height in mm carry
        // the dpi.
        EXPECT_THAT(svg, testing::HasSubstr("mm\" viewBox=\"0 0 300 150\""));
        const auto [width, height] = NumbersAfter(pdf, "/MediaBox [0 0 ");
        EXPECT_NEAR(width, 300 * 72 / dpi, 1e-3);
        EXPECT_NEAR(height, 150 * 72 / dpi, 1e-3);
    }
    // On paper: the MediaBox is the sheet, here A4 turned for a landscape drawing.
    ASSERT_TRUE(
        pictures::WritePdf(folder.File("a4.pdf"), drawing, LayOutPage(300, 150, { 300, Paper::A4, 10 }), {})
            .Ok);
    const std::string a4 = vectortest::ReadText(folder.File("a4.pdf"));
    // 297 mm is about 841.89 points and 210 mm about 595.28; the long side comes first because the
    // drawing is wider than tall.
    const auto [a4Width, a4Height] = NumbersAfter(a4, "/MediaBox [0 0 ");
    EXPECT_NEAR(a4Width, 297 * 72 / 25.4, 1e-3);
    EXPECT_NEAR(a4Height, 210 * 72 / 25.4, 1e-3);
}

TEST(VectorWriters, InkColourAndTransparentBackground) {
    const pictures::TracedDrawing drawing = SquareWithHole();
    const pictures::PageLayout page = LayOutPage(300, 150, { 96, Paper::None, 0 });
    TemporaryFolder folder;
    // The false turns the background off, so these two files may hold no filled rectangle; the
    // default style used for the w files paints a white one.
    const pictures::VectorStyle inked { platform::Rgb(0x12, 0x34, 0xAB), false };
    ASSERT_TRUE(pictures::WriteSvg(folder.File("t.svg"), drawing, page, inked).Ok);
    ASSERT_TRUE(pictures::WritePdf(folder.File("t.pdf"), drawing, page, inked).Ok);
    ASSERT_TRUE(pictures::WriteSvg(folder.File("w.svg"), drawing, page, {}).Ok);
    ASSERT_TRUE(pictures::WritePdf(folder.File("w.pdf"), drawing, page, {}).Ok);
    const std::string svg = vectortest::ReadText(folder.File("t.svg"));
    const std::string pdf = vectortest::ReadText(folder.File("t.pdf"));
    EXPECT_THAT(svg, testing::HasSubstr("fill=\"#1234ab\""));
    EXPECT_THAT(svg, testing::Not(testing::HasSubstr("<rect")));
    // PDF colour parts run from 0 to 1: 0x12 is 18 / 255 = 0.0706, 0x34 is 52 / 255 = 0.2039 and
    // 0xAB is 171 / 255 = 0.6706.
    EXPECT_THAT(pdf, testing::HasSubstr("0.0706 0.2039 0.6706 rg"));
    EXPECT_THAT(pdf, testing::Not(testing::HasSubstr(" re f")));
    EXPECT_THAT(vectortest::ReadText(folder.File("w.svg")), testing::HasSubstr("fill=\"#ffffff\""));
    // "1 g" sets white as the fill grey, and the rectangle is the whole page in points: 300 * 72 /
    // 96 = 225 by 150 * 72 / 96 = 112.5.
    EXPECT_THAT(vectortest::ReadText(folder.File("w.pdf")), testing::HasSubstr("1 g 0 0 225 112.5 re f"));
    // One shape: the outline and its hole in one path element.
    EXPECT_EQ(drawing.Curves.size(), 2u);
    // Each curve starts with one absolute move. The count runs over the whole file, so a capital M
    // anywhere else in the SVG text would break it too.
    EXPECT_EQ(std::count(svg.begin(), svg.end(), 'M'), 2);
    EXPECT_THAT(svg, testing::HasSubstr("<path d=\"")) << svg;
}

TEST(VectorWriters, FailuresAndCancelsLeaveNoFile) {
    const pictures::TracedDrawing drawing = SquareWithHole();
    const pictures::PageLayout page = LayOutPage(300, 150, { 96, Paper::None, 0 });
    TemporaryFolder folder;
    const std::string target = folder.File("kept.svg");
    {
        // The inner block ends the stream's life, which flushes the text to disk before the
        // writers run.
        std::ofstream existing(target);
        existing << "the user's file";
    }
    // Set before either writer starts, so the outcome does not depend on timing.
    const std::atomic<bool> cancel { true };
    for (const bool pdf : { false, true }) {
        SCOPED_TRACE(pdf ? "PDF" : "SVG");
        const platform::FileResult result = pdf ? pictures::WritePdf(target, drawing, page, {}, &cancel)
                                                : pictures::WriteSvg(target, drawing, page, {}, &cancel);
        EXPECT_FALSE(result.Ok);
        EXPECT_EQ(result.ErrorNumber, ECANCELED);
        EXPECT_EQ(result.Message, "The save was cancelled.");
        EXPECT_EQ(vectortest::ReadText(target), "the user's file");
        // Names lists hidden files too, so a temporary file left beside the target would fail
        // this.
        EXPECT_THAT(folder.Names(), testing::ElementsAre("kept.svg"));
    }

    // The folder "none" was never made, so creating a file in it fails with ENOENT.
    const platform::FileResult missing = pictures::WriteSvg(folder.File("none/d.svg"), drawing, page, {});
    EXPECT_EQ(missing.Message, "The file cannot be created: No such file or directory.");
    // On Linux /dev/full opens normally but fails each write with ENOSPC, which gives a full disk
    // without filling one.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const platform::FileResult noRoom = pictures::WritePdfTo(full, drawing, page, {});
    // The descriptor is still the test's to close after the call; the error number is already kept
    // in the result, so close cannot disturb it.
    close(full);
    EXPECT_EQ(noRoom.ErrorNumber, ENOSPC);
    EXPECT_EQ(noRoom.Message, "The file cannot be written: No space left on device.");
}

} // namespace
