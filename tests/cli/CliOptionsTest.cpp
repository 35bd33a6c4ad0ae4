/*
 * Checks how an argument list becomes options or an error message, and how a picture is sized and
 * sampled for a display percentage. The parsing tests hand ParseCommandLine the arguments without
 * a program name, then read the filled Options on success or the exact Error text on failure.
 * Names such as in.jpg are plain text here: no test creates the files it names. The remaining
 * tests call smaller helpers directly: the refusal to write to a terminal takes options that were
 * just parsed, while the extension lookup and the two reduction functions need no parsing at all.
 */
#include "CliOptions.h"
#include "DisplayReduction.h"

#include <gtest/gtest.h>

namespace {

using cli::OutputKind;
using cli::ParseCommandLine;

TEST(CommandLine, DefaultsAndOneFile) {
    auto parsed = ParseCommandLine({ "in.jpg", "out.BMP" });
    // ASSERT leaves the test at this point, so the lines below never look into an empty Options,
    // and the parser's own message is printed as the reason.
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    EXPECT_EQ(parsed.Options->Settings.Pattern, 1);
    EXPECT_EQ(parsed.Options->Settings.Effect, 10);
    EXPECT_EQ(parsed.Options->Settings.Reduce, 100);
    EXPECT_EQ(parsed.Options->Inputs, std::vector<std::string> { "in.jpg" });
    EXPECT_EQ(parsed.Options->Output, "out.BMP");
    // The kind comes from OUTPUT's extension, which counts in capitals too.
    EXPECT_EQ(parsed.Options->Kind, OutputKind::Bmp);
    EXPECT_TRUE(parsed.Options->ManageColour);
}

TEST(CommandLine, OptionsInBothSpellings) {
    // The values 2, 111 and 10 sit on the limits that the error table below states, so this also
    // shows that the limits themselves are accepted.
    auto parsed = ParseCommandLine({ "--pattern", "2", "--effect=111", "--reduce", "10",
        "--no-colour-management", "in.gif", "out.JPEG" });
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    // The switch takes no value. Had it swallowed in.gif, only out.JPEG would be left as a file
    // and the parse would fail for want of INPUT and OUTPUT.
    EXPECT_FALSE(parsed.Options->ManageColour);
    EXPECT_EQ(parsed.Options->Settings.Pattern, 2);
    EXPECT_EQ(parsed.Options->Settings.Effect, 111);
    EXPECT_EQ(parsed.Options->Settings.Reduce, 10);
    EXPECT_EQ(parsed.Options->Kind, OutputKind::Jpeg);
}

// With --out-dir each plain argument is an input and none is the output, so the kind has to come
// from --format, whose value may also be in capitals.
TEST(CommandLine, OutDirTakesManyInputs) {
    auto parsed = ParseCommandLine(
        { "--out-dir", "sketches", "--format", "JPG", "--jobs", "3", "a.jpg", "b.bmp", "c.gif" });
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    EXPECT_EQ(parsed.Options->OutDir, "sketches");
    EXPECT_EQ(parsed.Options->Kind, OutputKind::Jpeg);
    EXPECT_EQ(parsed.Options->Jobs, 3);
    EXPECT_EQ(parsed.Options->Inputs.size(), 3u);

    auto bmp = ParseCommandLine({ "--out-dir=o", "a.jpg" });
    ASSERT_TRUE(bmp.Options) << bmp.Error;
    EXPECT_EQ(bmp.Options->Kind, OutputKind::Bmp);
    // 0 stands for "--jobs not given". It cannot be confused with a user's choice, because --jobs
    // 0 is refused.
    EXPECT_EQ(bmp.Options->Jobs, 0);
}

TEST(CommandLine, PngQualityAndTheStandardStreams) {
    auto png = ParseCommandLine({ "in.jpg", "out.PNG" });
    ASSERT_TRUE(png.Options) << png.Error;
    EXPECT_EQ(png.Options->Kind, OutputKind::Png);
    // The default quality is filled in even for a PNG; only giving --quality explicitly with a
    // kind other than JPEG is an error.
    EXPECT_EQ(png.Options->Quality, 90);

    auto quality = ParseCommandLine({ "--quality=55", "in.jpg", "out.jpg" });
    ASSERT_TRUE(quality.Options) << quality.Error;
    EXPECT_EQ(quality.Options->Quality, 55);

    // "-" is a file name here, never an option: standard input, and standard output of the
    // kind --format names.
    auto pipes = ParseCommandLine({ "--format", "png", "-", "-" });
    ASSERT_TRUE(pipes.Options) << pipes.Error;
    EXPECT_EQ(pipes.Options->Inputs, std::vector<std::string> { "-" });
    EXPECT_EQ(pipes.Options->Output, "-");
    EXPECT_EQ(pipes.Options->Kind, OutputKind::Png);

    auto batch = ParseCommandLine({ "--out-dir", "o", "--format", "png", "a.jpg" });
    ASSERT_TRUE(batch.Options) << batch.Error;
    // The input's own .jpg has no say in the kind of output.
    EXPECT_EQ(batch.Options->Kind, OutputKind::Png);
}

TEST(CommandLine, FileNamesComeBackByteForByte) {
    // Not UTF-8: a Latin-1 name, and bytes that are no character at all.
    const std::string odd = "caf\xE9 \xFF\xFE.jpg";
    // In UTF-8 the byte C3 opens a two-byte character that "(" cannot complete. Decoding the name
    // to text and encoding it again would replace the byte, and the folder would no longer be the
    // one the user named.
    auto parsed = ParseCommandLine({ "--out-dir", "d\xC3(", odd });
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    EXPECT_EQ(parsed.Options->Inputs.front(), odd);
    EXPECT_EQ(parsed.Options->OutDir, "d\xC3(");
    auto bad = ParseCommandLine({ "--effect", "\xFF", odd, "x.bmp" });
    // The message quotes the faulty value with its raw byte too, so errors must not pass through a
    // text conversion either.
    EXPECT_EQ(bad.Error, "--effect takes a whole number from 1 to 111, not \"\xFF\"");
}

TEST(CommandLine, DoubleDashEndsOptions) {
    auto parsed = ParseCommandLine({ "--", "--odd-name.jpg", "out.bmp" });
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    // Without the "--" before it, this name would be reported as an unknown option.
    EXPECT_EQ(parsed.Options->Inputs.front(), "--odd-name.jpg");
}

// An empty command line is refused for lack of INPUT and OUTPUT, so these two options must be
// settled before the files are counted.
TEST(CommandLine, HelpAndVersionNeedNoFiles) {
    EXPECT_TRUE(ParseCommandLine({ "--help" }).Options->Help);
    EXPECT_TRUE(ParseCommandLine({ "--version" }).Options->Version);
    EXPECT_NE(cli::UsageText().find("--out-dir"), std::string::npos);
}

// Each row is one faulty command line with the whole message it must give, so rewording a message
// means changing its row. Numeric options are tried just outside their limits, such as 0 and 112
// for an effect of 1 to 111, and with text that is only partly a number, such as "1x" or " 5". The
// margin of 74 is the smallest whole one that fails on A5: the sheet is 148 mm wide, and 148 - 2 *
// 74 leaves 0.
TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
    const struct {
        std::vector<std::string> Arguments;
        const char* Message;
    } cases[] = {
        { {}, "INPUT and OUTPUT are needed" },
        { { "in.jpg" }, "INPUT and OUTPUT are needed" },
        { { "in.jpg", "out.bmp", "extra.bmp" }, "too many files: give INPUT OUTPUT, or use --out-dir" },
        { { "in.jpg", "out.tif" }, "OUTPUT must end in .bmp, .jpg, .jpeg, .png, .svg or .pdf: out.tif" },
        { { "in.jpg", "out" }, "OUTPUT must end in .bmp, .jpg, .jpeg, .png, .svg or .pdf: out" },
        { { "--pattern", "3", "in.jpg", "out.bmp" }, "--pattern takes 1 or 2, not \"3\"" },
        { { "--pattern", "1x", "in.jpg", "out.bmp" }, "--pattern takes 1 or 2, not \"1x\"" },
        { { "--effect", "0", "in.jpg", "out.bmp" },
            "--effect takes a whole number from 1 to 111, not \"0\"" },
        { { "--effect", "112", "in.jpg", "out.bmp" },
            "--effect takes a whole number from 1 to 111, not \"112\"" },
        { { "--effect", " 5", "in.jpg", "out.bmp" },
            "--effect takes a whole number from 1 to 111, not \" 5\"" },
        { { "--reduce", "9", "in.jpg", "out.bmp" },
            "--reduce takes a whole percentage from 10 to 100, not \"9\"" },
        { { "--reduce", "101", "in.jpg", "out.bmp" },
            "--reduce takes a whole percentage from 10 to 100, not \"101\"" },
        { { "--jobs", "0", "--out-dir", "d", "in.jpg" },
            "--jobs takes a whole number from 1 to 1024, not \"0\"" },
        { { "--format", "tif", "--out-dir", "d", "in.jpg" },
            "--format takes bmp, jpg, png, svg or pdf, not \"tif\"" },
        { { "--format", "bmp", "in.jpg", "out.bmp" },
            "--format goes with --out-dir or - as OUTPUT; OUTPUT's extension gives its kind" },
        { { "--jobs", "2", "in.jpg", "out.bmp" }, "--jobs goes with --out-dir" },
        { { "--out-dir", "d" }, "no INPUT files given" },
        { { "--out-dir=", "in.jpg" }, "--out-dir needs a folder" },
        { { "--colour", "in.jpg", "out.bmp" }, "unknown option --colour" },
        { { "-x", "in.jpg", "out.bmp" }, "unknown option -x" },
        { { "in.jpg", "out.bmp", "--effect" }, "--effect needs a value" },
        { { "--quality", "0", "in.jpg", "out.jpg" },
            "--quality takes a whole number from 1 to 100, not \"0\"" },
        { { "--quality", "101", "in.jpg", "out.jpg" },
            "--quality takes a whole number from 1 to 100, not \"101\"" },
        { { "--quality", "50", "in.jpg", "out.bmp" }, "--quality goes with JPEG output" },
        { { "in.jpg", "-" }, "--format is needed to write to standard output (-)" },
        { { "--format", "jpg", "in.jpg", "out.jpg" },
            "--format goes with --out-dir or - as OUTPUT; OUTPUT's extension gives its kind" },
        { { "--out-dir", "d", "a.jpg", "-" },
            "standard input (-) goes with INPUT OUTPUT, not with --out-dir" },
        { { "--help=yes" }, "--help takes no value" },
        // Names of dashes alone, with and without a value.
        { { "---", "a.jpg", "b.bmp" }, "unknown option ---" },
        { { "--=x", "a.jpg", "b.bmp" }, "unknown option --=x" },
        { { "-=x", "a.jpg", "b.bmp" }, "unknown option -=x" },
        { { "-=", "a.jpg", "b.bmp" }, "unknown option -=" },
        { { "-hx", "a.jpg", "b.bmp" }, "unknown option -hx" },
        { { "-h=x", "a.jpg", "b.bmp" }, "-h takes no value" },
        { { "--h=x", "a.jpg", "b.bmp" }, "--h takes no value" },
        // The drawing's options: their values, and the kinds they go with.
        { { "--dpi", "0", "in.jpg", "out.png" }, "--dpi takes a whole number from 1 to 65535, not \"0\"" },
        { { "--dpi", "65536", "in.jpg", "out.png" },
            "--dpi takes a whole number from 1 to 65535, not \"65536\"" },
        { { "--dpi", "72.5", "in.jpg", "out.png" },
            "--dpi takes a whole number from 1 to 65535, not \"72.5\"" },
        { { "--ink", "#12345", "in.jpg", "out.png" },
            "--ink takes #RRGGBB or a CSS colour name, not \"#12345\"" },
        { { "--ink", "transparent", "in.jpg", "out.png" },
            "--ink takes #RRGGBB or a CSS colour name, not \"transparent\"" },
        { { "--despeckle", "-1", "in.jpg", "out.png" },
            "--despeckle takes a whole number of pixels, 0 or more, not \"-1\"" },
        { { "--thicken", "32768", "in.jpg", "out.png" },
            "--thicken takes a whole number of pixels from 0 to 32767, not \"32768\"" },
        { { "--turdsize", "2.5", "in.jpg", "out.svg" },
            "--turdsize takes a whole number of pixels, 0 or more, not \"2.5\"" },
        { { "--alphamax", "-0.5", "in.jpg", "out.svg" },
            "--alphamax takes a number, 0 or more, not \"-0.5\"" },
        { { "--alphamax", "nan", "in.jpg", "out.svg" }, "--alphamax takes a number, 0 or more, not \"nan\"" },
        { { "--opttolerance", "inf", "in.jpg", "out.pdf" },
            "--opttolerance takes a number of pixels, 0 or more, not \"inf\"" },
        { { "--opttolerance", " 1", "in.jpg", "out.pdf" },
            "--opttolerance takes a number of pixels, 0 or more, not \" 1\"" },
        { { "--paper", "B5", "in.jpg", "out.pdf" }, "--paper takes A3, A4, A5, Letter or Legal, not \"B5\"" },
        { { "--margin", "x", "--paper", "A4", "in.jpg", "out.pdf" },
            "--margin takes a number of millimetres, 0 or more, not \"x\"" },
        { { "--margin", "5", "in.jpg", "out.pdf" }, "--margin goes with --paper" },
        { { "--margin", "74", "--paper", "A5", "in.jpg", "out.pdf" },
            "--margin 74 leaves no room for the drawing on A5 paper" },
        { { "--transparent", "in.jpg", "out.bmp" },
            "--transparent goes with PNG, SVG or PDF output: BMP and JPEG files have no transparency" },
        { { "--transparent", "--format", "jpg", "--out-dir", "d", "in.jpg" },
            "--transparent goes with PNG, SVG or PDF output: BMP and JPEG files have no transparency" },
        { { "--turdsize", "5", "in.jpg", "out.png" }, "--turdsize goes with SVG or PDF output" },
        { { "--alphamax", "0", "in.jpg", "out.bmp" }, "--alphamax goes with SVG or PDF output" },
        { { "--opttolerance", "1", "in.jpg", "out.jpg" }, "--opttolerance goes with SVG or PDF output" },
        { { "--paper", "A4", "in.jpg", "out.png" }, "--paper goes with SVG or PDF output" },
        { { "--quality", "50", "in.jpg", "out.svg" }, "--quality goes with JPEG output" },
        // A value that looks like an option is the value: the fault is further on.
        { { "--out-dir", "-h=x", "--colour", "a.jpg" }, "unknown option --colour" },
    };
    for (const auto& c : cases) {
        // The brackets keep apart what a plain join would blur: the value " 5" shows its space,
        // and the row without arguments gives an empty trace.
        std::string joined;
        for (const auto& a : c.Arguments)
            joined += "[" + a + "] ";
        SCOPED_TRACE(joined);
        auto parsed = ParseCommandLine(c.Arguments);
        // EXPECT, not ASSERT, so one wrong row does not hide the rows after it.
        EXPECT_FALSE(parsed.Options);
        EXPECT_EQ(parsed.Error, c.Message);
    }
}

TEST(CommandLine, TheDrawingsOptionsAndTheirDefaults) {
    auto plain = ParseCommandLine({ "in.jpg", "out.png" });
    ASSERT_TRUE(plain.Options) << plain.Error;
    // A reference into plain, which therefore has to stay alive and unchanged while the defaults
    // are read.
    const cli::DrawingSettings& defaults = plain.Options->Drawing;
    EXPECT_EQ(defaults.Style.Dpi, 96);
    EXPECT_EQ(defaults.Style.Ink, platform::Black);
    EXPECT_FALSE(defaults.Style.TransparentPaper);
    EXPECT_EQ(defaults.Despeckle, 0);
    EXPECT_EQ(defaults.Thicken, 0);
    EXPECT_FALSE(defaults.Collected(OutputKind::Png)) << "without a clean-up the rows go straight out";
    EXPECT_EQ(defaults.Trace.TurdSize, 2);
    EXPECT_EQ(defaults.Trace.AlphaMax, 1.0);
    EXPECT_TRUE(defaults.Trace.OptiCurve);
    EXPECT_EQ(defaults.Trace.OptTolerance, 0.2);
    EXPECT_EQ(defaults.Paper, pictures::Paper::None);
    // Without --paper there is no margin; the default of 10 mm appears only once a paper is
    // chosen, as the next case shows.
    EXPECT_EQ(defaults.MarginMm, 0);

    // Mixes both spellings, names in other capitals (RebeccaPurple, letter) and a number with an
    // exponent. --transparent, --turdsize and --paper are accepted because out.SVG makes this a
    // vector drawing.
    auto svg = ParseCommandLine({ "--dpi=300", "--ink", "RebeccaPurple", "--transparent", "--despeckle", "4",
        "--thicken", "1", "--turdsize", "0", "--alphamax", "1.3334", "--opttolerance", "1e-1", "--paper",
        "letter", "in.jpg", "out.SVG" });
    ASSERT_TRUE(svg.Options) << svg.Error;
    EXPECT_EQ(svg.Options->Kind, OutputKind::Svg);
    const cli::DrawingSettings& drawing = svg.Options->Drawing;
    EXPECT_EQ(drawing.Style.Dpi, 300);
    // The CSS colour rebeccapurple is #663399.
    EXPECT_EQ(drawing.Style.Ink, platform::Rgb(0x66, 0x33, 0x99));
    EXPECT_TRUE(drawing.Style.TransparentPaper);
    EXPECT_EQ(drawing.Despeckle, 4);
    EXPECT_EQ(drawing.Thicken, 1);
    // The clean-up steps asked for here, despeckling by 4 and thickening by 1, are what turn this
    // answer from the false seen with the defaults.
    EXPECT_TRUE(drawing.Collected(OutputKind::Png));
    // 0 is a value in its own right and must not fall back to the default of 2.
    EXPECT_EQ(drawing.Trace.TurdSize, 0);
    EXPECT_EQ(drawing.Trace.AlphaMax, 1.3334);
    // Compared exactly, not within a tolerance: 1e-1 has to be read as the very number that the
    // literal 0.1 gives.
    EXPECT_EQ(drawing.Trace.OptTolerance, 0.1);
    EXPECT_EQ(drawing.Paper, pictures::Paper::Letter);
    EXPECT_EQ(drawing.MarginMm, 10) << "a paper's margin is 10 mm unless --margin says";

    auto pdf = ParseCommandLine({ "--paper", "A4", "--margin", "0", "--ink", "#00ff7F", "-", "x.pdf" });
    ASSERT_TRUE(pdf.Options) << pdf.Error;
    EXPECT_EQ(pdf.Options->Kind, OutputKind::Pdf);
    // An explicit 0 must survive, so the parser has to tell "--margin 0" from no --margin at all,
    // which would give 10 with this paper.
    EXPECT_EQ(pdf.Options->Drawing.MarginMm, 0);
    EXPECT_EQ(pdf.Options->Drawing.Style.Ink, platform::Rgb(0, 0xFF, 0x7F));
    // No clean-up is asked for here, yet the answer is true: for a PDF the kind alone is enough.
    EXPECT_TRUE(pdf.Options->Drawing.Collected(OutputKind::Pdf));

    // --turdsize is judged against the kind that --format names. Without --format the batch would
    // write BMP and the option would be refused.
    auto batch = ParseCommandLine({ "--out-dir", "o", "--format", "pdf", "--turdsize", "9", "a.jpg" });
    ASSERT_TRUE(batch.Options) << batch.Error;
    EXPECT_EQ(batch.Options->Kind, OutputKind::Pdf);
    EXPECT_EQ(cli::ExtensionOf(OutputKind::Pdf), std::string(".pdf"));
}

TEST(CommandLine, BinaryOutputToATerminalIsRefused) {
    // SVG is text, yet it is refused on a terminal as well.
    const auto toStandardOutput = ParseCommandLine({ "--format", "svg", "in.jpg", "-" });
    const auto toFile = ParseCommandLine({ "in.jpg", "out.png" });
    ASSERT_TRUE(toStandardOutput.Options && toFile.Options);
    // The flag says whether standard output is a terminal. Passing it in keeps the result
    // independent of where the tests run.
    EXPECT_EQ(cli::TerminalOutputRefusal(*toStandardOutput.Options, true),
        "standard output is a terminal: redirect it to a file or a pipe, or name an OUTPUT file");
    EXPECT_FALSE(cli::TerminalOutputRefusal(*toStandardOutput.Options, false));
    // A terminal does not matter when OUTPUT is a file.
    EXPECT_FALSE(cli::TerminalOutputRefusal(*toFile.Options, true));
}

TEST(OutputKindFromName, ExtensionsInAnyCase) {
    EXPECT_EQ(cli::KindFromExtension("a.bmp"), OutputKind::Bmp);
    EXPECT_EQ(cli::KindFromExtension("a.Png"), OutputKind::Png);
    EXPECT_EQ(cli::KindFromExtension("dir/a.BmP"), OutputKind::Bmp);
    EXPECT_EQ(cli::KindFromExtension("a.jpg"), OutputKind::Jpeg);
    EXPECT_EQ(cli::KindFromExtension("a.JPEG"), OutputKind::Jpeg);
    EXPECT_EQ(cli::KindFromExtension("a.svg"), OutputKind::Svg);
    EXPECT_EQ(cli::KindFromExtension("a.PDF"), OutputKind::Pdf);
    // The whole extension has to match: .svgz is not taken for .svg, nor .jpe for .jpeg.
    EXPECT_FALSE(cli::KindFromExtension("a.svgz"));
    EXPECT_FALSE(cli::KindFromExtension("a.jpe"));
    // A dot in a folder's name does not count, and a bare "bmp" has no extension at all.
    EXPECT_FALSE(cli::KindFromExtension("dir.bmp/a"));
    EXPECT_FALSE(cli::KindFromExtension("bmp"));
}

TEST(ReductionSize, RoundsLikeTheWindow) {
    // Each side is side * percent / 100 rounded down, never to the nearest: 451 * 45 / 100 is
    // 202.95 and gives 202. A small side may reach 0, as 5 at 10 percent does, and is not raised
    // to 1.
    struct Case {
        int W, H, Percent, ExpectedW, ExpectedH;
    } cases[] = {
        { 1001, 667, 33, 330, 220 },
        { 5, 5, 10, 0, 0 },
        { 640, 480, 100, 640, 480 },
        { 451, 300, 45, 202, 135 },
        { 19, 11, 99, 18, 10 },
        { 32767, 3, 10, 3276, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " at " + std::to_string(c.Percent));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(cli::ReducedSize(c.W, c.H, c.Percent), (platform::Size { c.ExpectedW, c.ExpectedH }));
    }
}

TEST(ReductionPixels, PointSamplesWithoutBlending) {
    platform::Surface full(10, 7);
    // Red tells the column and green the row, both at most 180, so all 70 pixels differ and a
    // sample from the wrong place cannot pass unnoticed.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            full.SetPixel(x, y, platform::Rgb(x * 20, y * 30, 7));
    // 40 percent of 10 x 7 is 4 x 2.8, which rounds down to 4 x 2.
    const platform::Surface reduced = cli::ReduceForDisplay(full, 40, platform::White);
    ASSERT_EQ(reduced.Width(), 4);
    ASSERT_EQ(reduced.Height(), 2);
    // Column i takes source column floor((2i + 1) * 10 / 8): 1, 3, 6, 8; rows floor((2j + 1) * 7 / 4): 1, 5.
    const int columns[] = { 1, 3, 6, 8 };
    const int rows[] = { 1, 5 };
    // Each reduced pixel must equal one source pixel exactly. Averaging columns 1 and 2, for
    // instance, would give a red of 30, which no source pixel has.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(reduced.GetPixel(i, j), full.GetPixel(columns[i], rows[j])) << i << "," << j;

    const platform::Surface same = cli::ReduceForDisplay(full, 100, platform::White);
    ASSERT_EQ(same.Width(), 10);
    // 70 is 10 * 7: the rows lie one after another without padding, so a single run compares the
    // whole picture.
    EXPECT_TRUE(std::equal(same.Bits(), same.Bits() + 70, full.Bits()));
}

} // namespace
