// How the companion writes its result beyond the sketch itself: the resolution each raster kind
// records, the ink and the transparent paper, the clean-up filters in their order, SVG and PDF
// as the tracing library makes them from the same drawing, and a trace refused for memory.
#include "CliTestSupport.h"

#include "FileBytes.h"
#include "pictures/InkBitmap.h"
#include "pictures/InkCleanup.h"
#include "pictures/Trace.h"
#include "pictures/VectorWriters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace clitest;
using test_support::ReadFileBytes;

// Lowest byte first, the order of the fields in a BMP header: 2835 is 0xB13 and lies there as 13
// 0B 00 00. Each byte passes through unsigned char, because a plain char of 0x80 or more may be
// negative and would fill the higher bits with ones. The caller makes sure that at + 3 is inside
// bytes.
std::uint32_t Little32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]))
        | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8
        | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16
        | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}
// Highest byte first, as PNG and JPEG store numbers: the bytes 01 2C with a count of 2 give 1 *
// 256 + 44 = 300. A count above 4 would push the first bytes out of the 32 bits.
std::uint32_t Big(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A PNG's chunk of that type (its data), empty when there is none.
std::string PngChunk(const std::string& png, const std::string& type) {
    // The walk starts after the 8-byte signature. A chunk is its length, its type, the data and a
    // checksum, 4 bytes each besides the data, so 12 bytes must remain for there to be another
    // one.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = Big(png, at, 4);
        if (png.compare(at + 4, 4, type) == 0)
            return png.substr(at + 8, length);
        // The length counts the data alone; the 12 bytes around it are added to land on the next
        // chunk's length.
        at += 12 + length;
    }
    // A chunk that is there but holds no data gives this same answer.
    return {};
}

// The drawing of a result: ink where it is black.
pictures::InkBitmap DrawingOf(const Surface& result) {
    auto drawing = pictures::InkBitmap::Create(result.Width(), result.Height());
    EXPECT_TRUE(drawing);
    // The pixels lie row after row without padding, so row y starts y * width pixels in.
    for (int y = 0; y < result.Height(); ++y)
        drawing->SetRowFromColors(y, result.Bits() + static_cast<std::size_t>(y) * result.Width());
    // Without the move, returning the dereferenced drawing would ask for a copy of it.
    return std::move(*drawing);
}

// Each test gets its own folder with photo.bmp and, made in this process from the same picture,
// the sketch that the program is expected to draw.
class DrawingOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pictures::WriteBmp24(Path("photo.bmp"), TestPicture(120, 90)).Ok);
        // Pattern 1 and effect 10 stand for the program's defaults: the tests run it on photo.bmp
        // without --pattern or --effect, so a change of those defaults has to be made here too.
        sketch_ = ReferenceSketch(TestPicture(120, 90), 1, 10);
    }
    std::string Path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    QString Q(const std::string& name) const { return QString::fromStdString(Path(name)); }
    // The program on photo.bmp into output with the options; its exit code 0 is checked.
    void Write(const QStringList& options, const std::string& output) {
        auto run = RunProgram(options + QStringList { Q("photo.bmp"), Q(output) });
        // A fatal failure leaves only this helper, not the test that called it, which is why the
        // callers wrap Write in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    }

    QTemporaryDir dir_;
    Surface sketch_;
};

TEST_F(DrawingOutput, EachRasterKindRecordsTheResolution) {
    for (const int dpi : { 72, 300 }) {
        SCOPED_TRACE(dpi);
        const QStringList options { "--dpi", QString::number(dpi) };
        // 72 / 0.0254 is 2834.6 and 300 / 0.0254 is 11811.02: the first rounds up and the second
        // down, so a writer that merely cut off the fraction would fail at 72.
        const std::uint32_t perMetre = dpi == 72 ? 2835 : 11811; // dpi / 0.0254, rounded
        ASSERT_NO_FATAL_FAILURE(Write(options, "r.bmp"));
        const std::string bmp = ReadFileBytes(Path("r.bmp"));
        // The horizontal resolution is 24 bytes into the info header, which follows the 14-byte
        // file header: 14 + 24 = 38. The vertical one comes right after it.
        EXPECT_EQ(Little32(bmp, 38), perMetre);
        EXPECT_EQ(Little32(bmp, 42), perMetre);

        ASSERT_NO_FATAL_FAILURE(Write(options, "r.png"));
        const std::string pHYs = PngChunk(ReadFileBytes(Path("r.png")), "pHYs");
        // Four bytes across, four down and one for the unit. The check also stops a file without
        // the chunk here, before byte 8 of an empty string is read.
        ASSERT_EQ(pHYs.size(), 9u);
        EXPECT_EQ(Big(pHYs, 0, 4), perMetre);
        EXPECT_EQ(Big(pHYs, 4, 4), perMetre);
        EXPECT_EQ(pHYs[8], 1) << "per metre";

        ASSERT_NO_FATAL_FAILURE(Write(options, "r.jpg"));
        const std::string jpeg = ReadFileBytes(Path("r.jpg"));
        // The name follows the start marker, the APP0 marker and the segment length, two bytes
        // each. Its length of 5 is given so that the closing zero byte is compared too.
        ASSERT_EQ(jpeg.compare(6, 5, std::string("JFIF\0", 5)), 0);
        EXPECT_EQ(jpeg[13], 1) << "dots per inch";
        // With the unit in inches the density is the option's number itself, in two bytes, with no
        // conversion to metres.
        EXPECT_EQ(Big(jpeg, 14, 2), static_cast<std::uint32_t>(dpi));
        EXPECT_EQ(Big(jpeg, 16, 2), static_cast<std::uint32_t>(dpi));
    }
}

TEST_F(DrawingOutput, InkAndTransparentPaper) {
    const platform::Color navy = platform::Rgb(0, 0, 0x80);
    // The ink is given as Navy here and as navy and #000080 below; all three must mean the same
    // colour.
    ASSERT_NO_FATAL_FAILURE(Write({ "--ink", "Navy", "--transparent" }, "ink.png"));
    const std::string png = ReadFileBytes(Path("ink.png"));
    // The length is spelled out because the string starts with zero bytes, which would otherwise
    // end it at once. Six bytes also mean that the palette has exactly two colours.
    EXPECT_EQ(PngChunk(png, "PLTE"), std::string("\x00\x00\x80\xFF\xFF\xFF", 6)) << "index 0 ink, 1 paper";
    // One opacity for each palette entry, in the palette's order: 255 for the ink, 0 for the
    // paper.
    EXPECT_EQ(PngChunk(png, "tRNS"), std::string("\xFF\x00", 2)) << "the paper transparent";
    ASSERT_NO_FATAL_FAILURE(Write({}, "plain.png"));
    EXPECT_EQ(PngChunk(ReadFileBytes(Path("plain.png")), "tRNS"), "");

    // A BMP on a file and on a pipe: the sketch's black in the ink, its white white.
    ASSERT_NO_FATAL_FAILURE(Write({ "--ink", "navy" }, "ink.bmp"));
    // The output "-" has no extension to tell the kind, so --format names it.
    auto piped = RunProgram({ "--ink", "#000080", "--format", "bmp", Q("photo.bmp"), "-" });
    EXPECT_TRUE(piped.OutBytes.toStdString() == ReadFileBytes(Path("ink.bmp")));
    auto inked = pictures::LoadPicture(Path("ink.bmp"));
    ASSERT_TRUE(inked.Ok());
    // Only the black pixels change; whatever else the sketch holds must come back as it was.
    Surface expected = sketch_;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            if (expected.GetPixel(x, y) == platform::Black)
                expected.SetPixel(x, y, navy);
    EXPECT_TRUE(SamePixels(inked.Image, expected));

    ASSERT_NO_FATAL_FAILURE(Write({ "--ink", "navy", "--transparent" }, "ink.svg"));
    const std::string svg = ReadFileBytes(Path("ink.svg"));
    EXPECT_NE(svg.find("fill=\"#000080\""), std::string::npos);
    EXPECT_EQ(svg.find("<rect"), std::string::npos) << "no white page behind the drawing";
}

TEST_F(DrawingOutput, DespeckleThenThickenOnTheResult) {
    for (const char* kind : { "bmp", "png" }) {
        SCOPED_TRACE(kind);
        const std::string output = std::string("clean.") + kind;
        // The options stand in the opposite order to the steps expected below: the program
        // despeckles first wherever --despeckle is written. Thickened first, a speck would have
        // grown and might outlast the filter.
        ASSERT_NO_FATAL_FAILURE(Write({ "--thicken", "1", "--despeckle", "3" }, output));
        pictures::InkBitmap drawing = DrawingOf(sketch_);
        ASSERT_TRUE(pictures::Despeckle(drawing, 3));
        pictures::Thicken(drawing, 1);
        auto written = pictures::LoadPicture(Path(output));
        ASSERT_TRUE(written.Ok());
        // Counting gives one failure with the number of wrong pixels instead of a message for each
        // of them.
        int differing = 0;
        for (int y = 0; y < drawing.Height(); ++y)
            for (int x = 0; x < drawing.Width(); ++x)
                differing += (written.Image.GetPixel(x, y) == platform::Black) != drawing.Ink(x, y);
        EXPECT_EQ(differing, 0);
    }
    // Both off: the very bytes of no clean-up.
    ASSERT_NO_FATAL_FAILURE(Write({ "--despeckle", "0", "--thicken", "0" }, "off.png"));
    ASSERT_NO_FATAL_FAILURE(Write({}, "none.png"));
    EXPECT_TRUE(ReadFileBytes(Path("off.png")) == ReadFileBytes(Path("none.png")));
}

TEST_F(DrawingOutput, SvgAndPdfAreTheTraceOfTheSketch) {
    // Every option that reaches the trace or the page, against the library given the same.
    const struct {
        // The extension decides what the program writes, and below also which library writer makes
        // the reference.
        const char* Output;
        QStringList Options;
        // In the first case 5, 0.5 and 0.4 repeat --turdsize, --alphamax and --opttolerance, while
        // no option there sets the true. Empty braces take the library's defaults, which the
        // program must therefore share.
        pictures::TraceParameters Trace;
        // Resolution, paper and margin. Without options they are 96, no paper and 0; the last case
        // names a paper but no margin and must get 10.
        pictures::PageOptions Page;
        pictures::VectorStyle Style;
    } cases[] = {
        { "a.svg",
            { "--dpi", "300", "--paper", "A4", "--margin", "15", "--ink", "navy", "--transparent",
                "--turdsize", "5", "--alphamax", "0.5", "--opttolerance", "0.4" },
            { 5, 0.5, true, 0.4 }, { 300, pictures::Paper::A4, 15 }, { platform::Rgb(0, 0, 0x80), false } },
        { "b.pdf", {}, {}, { 96, pictures::Paper::None, 0 }, {} },
        { "c.pdf", { "--paper", "letter", "--thicken", "1" }, {}, { 96, pictures::Paper::Letter, 10 }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Output);
        ASSERT_NO_FATAL_FAILURE(Write(c.Options, c.Output));
        pictures::InkBitmap drawing = DrawingOf(sketch_);
        // The thickening changes the bitmap, so it has to come before the trace.
        if (c.Options.contains("--thicken"))
            pictures::Thicken(drawing, 1);
        const pictures::TraceResult traced = pictures::Trace(drawing, c.Trace);
        ASSERT_EQ(traced.Outcome, pictures::TraceOutcome::Traced) << traced.Message;
        const pictures::PageLayout page = pictures::LayOutPage(drawing.Width(), drawing.Height(), c.Page);
        // The bare name has no extension; the writer is chosen by the call below, not by the file
        // name.
        const std::string reference = Path("reference");
        const bool svg = std::string(c.Output).ends_with(".svg");
        ASSERT_TRUE((svg ? pictures::WriteSvg(reference, traced.Drawing, page, c.Style)
                         : pictures::WritePdf(reference, traced.Drawing, page, c.Style))
                        .Ok);
        // Equal bytes also require that the writers put in nothing that differs between runs, such
        // as the time of writing.
        EXPECT_TRUE(ReadFileBytes(Path(c.Output)) == ReadFileBytes(reference));
    }
}

TEST_F(DrawingOutput, ATraceThatDoesNotFitIsRefusedNamingTheOption) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit lets it start";
#endif
    // Noise, whose edge marks at effect 50 are a dense drawing: its trace needs about 440 MB.
    std::mt19937 random(3);
    // The generator's fixed seed makes the same noise, and so the same dense drawing, in each run.
    Surface noise(1200, 1200);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1200; ++x)
            noise.SetPixel(x, y, static_cast<platform::Color>(random() & 0xFFFFFF));
    ASSERT_TRUE(pictures::WriteBmp24(Path("noise.bmp"), noise).Ok);
    // The outputs get a folder of their own, so that the check for leftovers does not meet the
    // input pictures.
    const QString out = dir_.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    for (const char* kind : { "svg", "pdf" }) {
        SCOPED_TRACE(kind);
        // 300 << 20 is 314572800 bytes: below what the trace needs, yet enough for the program to
        // load and sketch the picture and reach the trace.
        const LimitedRun run
            = RunWithin(300ull << 20, { "--effect", "50", Q("noise.bmp"), out + "/dense." + kind });
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 1);
        // The two amounts of memory in the message can vary, so only the text before and after
        // them is compared.
        const std::string lead = "quillmarrow-sketch: " + Path("noise.bmp")
            + ": There is not enough memory to trace it (it needs about ";
        // Searching backwards from position 0 can match only at the very start, so 0 means that
        // the line begins with the lead.
        EXPECT_EQ(run.Err.rfind(lead, 0), 0u) << run.Err;
        EXPECT_TRUE(run.Err.ends_with(" MB are available); a larger --turdsize needs less.\n")) << run.Err;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        EXPECT_TRUE(Entries(out).isEmpty()) << "no file, not even a partial one";
    }
}

} // namespace
