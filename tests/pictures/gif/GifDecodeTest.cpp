// GIF files decoded by giflib: the first frame gives Qt's pixels where Qt's are defined, the
// pixels no frame colours are the background, and a first frame cut short is refused.
#include "FileRoute.h"
#include "GifBuilder.h"
#include "QtReference.h"
#include "pictures/Source.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using pictures::PictureError;
using picturetest::Load;
using picturetest::SamePixels;
using platform::Color;
using testgif::Frame;

// Both the loader and Qt are given this colour to paint behind a picture, so transparent or
// uncovered pixels can be compared too.
constexpr Color Background = platform::Rgb(1, 2, 3);
// Compared whole against the loader's message, so a change to its wording must be made here as
// well.
const std::string EndsEarly = "The GIF file is incomplete or damaged: its data ends early.";

// A file that won't open records a failure but does not stop the test: the caller gets empty
// bytes.
std::string ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

// Fills the frame row by row with (i * 7 + row * 3 + seed) % colours. Width 3, height 2 and 4
// colours give 0 3 2 on both rows, the "032" that the expected rows below spell out, so a change
// to the formula changes those too. Colours must be 1 to 256, for an index to fit its byte.
Frame Pattern(int width, int height, int colours, int seed = 0) {
    Frame f;
    f.Width = width;
    f.Height = height;
    for (int i = 0; i < width * height; ++i)
        f.Indexes.push_back(static_cast<std::uint8_t>((i * 7 + i / width * 3 + seed) % colours));
    return f;
}

Color ColourOf(const testgif::Rgb& c) {
    return platform::Rgb(c.R, c.G, c.B);
}

TEST(GifLikeQt, FirstFramesGiveQtsPixels) {
    struct Case {
        std::string Name;
        std::string Bytes;
    };
    std::vector<Case> cases;
    const QString data = QUILLMARROW_TEST_DATA;
    for (const QString& path : { data + "/pictures/tiny.gif", data + "/pictures/transparent.gif",
             data + "/app/animated.gif", data + "/app/coffee-30x20.gif", data + "/fuzz/coffee-48.gif",
             data + "/../../fuzz/corpus/picture/gif87.gif" })
        cases.push_back({ path.toStdString(), ReadFile(path) });
    // Thirteen rows put several into each of the four interlace passes: 0 and 8, then 4 and 12,
    // then 2, 6 and 10, then the odd ones.
    Frame interlaced = Pattern(9, 13, 16);
    interlaced.Interlaced = true;
    Frame local = Pattern(7, 5, 8);
    // The frame uses indexes up to 7 while the file's global table has 4 colours, so a decoder
    // that took the global table could not give these pixels.
    local.LocalColours = testgif::Colours(8);
    std::reverse(local.LocalColours.begin(), local.LocalColours.end());
    Frame transparent = Pattern(6, 6, 4);
    transparent.Transparent = 2;
    cases.push_back({ "interlaced", testgif::GifFile(9, 13, testgif::Colours(16), { interlaced }) });
    cases.push_back({ "a local colour table", testgif::GifFile(7, 5, testgif::Colours(4), { local }) });
    cases.push_back({ "a transparent index", testgif::GifFile(6, 6, testgif::Colours(4), { transparent }) });
    cases.push_back(
        { "256 colours", testgif::GifFile(32, 9, testgif::Colours(256), { Pattern(32, 9, 256) }) });
    // With 2 colours a seed of 1 flips every index, so each pixel would differ if the second frame
    // were drawn over the first.
    cases.push_back({ "2 colours, then a second frame",
        testgif::GifFile(5, 3, testgif::Colours(2), { Pattern(5, 3, 2), Pattern(5, 3, 2, 1) }) });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const platform::Surface expected = picturetest::QtPixels(c.Bytes, "gif", Background);
        // Stops the test when Qt gives no picture, as there would be nothing to compare with.
        ASSERT_GT(expected.Width(), 0) << "Qt reads it";
        const pictures::PictureResult ours = Load(c.Bytes, Background);
        ASSERT_TRUE(ours.Ok()) << ours.Message;
        EXPECT_TRUE(SamePixels(ours.Image, expected));
    }
}

TEST(GifFirstFrame, PixelsNoFrameColoursAreTheBackground) {
    const std::vector<testgif::Rgb> four = testgif::Colours(4);
    struct Case {
        const char* Name;
        int ScreenWidth;
        int ScreenHeight;
        std::vector<testgif::Rgb> Global;
        Frame First;
        std::vector<std::string> Rows; // a digit is that index of the four colours, '.' the background
    };
    Frame small = Pattern(3, 2, 4);
    small.Left = 2;
    small.Top = 1;
    Frame withTransparency = small;
    withTransparency.Transparent = 3;
    // Indexes 5, 7 and 4 lie past a table of 4 and leave the background, while 0, 3 and 1 keep
    // their colours: rows "0.3" and ".1.".
    Frame pastTheTable = small;
    pastTheTable.Indexes = { 0, 5, 3, 7, 1, 4 };
    Frame overTheEdge = Pattern(3, 2, 4);
    overTheEdge.Left = 4;
    overTheEdge.Top = 3;
    // Each picture is the frame placed at Left and Top on its screen. A screen of 0 by 0 grows to
    // hold the frame, 2 + 3 = 5 wide and 1 + 2 = 3 high. The frame at 4, 3 on a 6 by 4 screen
    // keeps two columns and one row, the "03" of its first "032".
    const Case cases[] = {
        { "a frame smaller than the screen", 6, 4, four, small, { "......", "..032.", "..032.", "......" } },
        { "a transparent index", 6, 4, four, withTransparency, { "......", "..0.2.", "..0.2.", "......" } },
        { "indexes past the colour table", 6, 4, four, pastTheTable,
            { "......", "..0.3.", "...1..", "......" } },
        { "no colour table", 6, 4, {}, small, { "......", "......", "......", "......" } },
        { "a screen of no size", 0, 0, four, small, { ".....", "..032", "..032" } },
        { "a frame past the screen's edge", 6, 4, four, overTheEdge,
            { "......", "......", "......", "....03" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const pictures::PictureResult ours
            = Load(testgif::GifFile(c.ScreenWidth, c.ScreenHeight, c.Global, { c.First }), Background);
        ASSERT_TRUE(ours.Ok()) << ours.Message;
        const int width = static_cast<int>(c.Rows[0].size());
        const int height = static_cast<int>(c.Rows.size());
        // The size comes from the expected rows and not from the case's screen, which is 0 by 0 in
        // one of them.
        platform::Surface expected(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                expected.SetPixel(
                    x, y, c.Rows[y][x] == '.' ? Background : ColourOf(four[c.Rows[y][x] - '0']));
        EXPECT_TRUE(SamePixels(ours.Image, expected));
    }
}

TEST(GifFirstFrame, DataEndingInsideItIsRefusedAndLaterDamageIsNot) {
    const Frame first = Pattern(20, 10, 16);
    const std::string whole
        = testgif::GifFile(20, 10, testgif::Colours(16), { first, Pattern(20, 10, 16, 5) });
    const pictures::PictureResult full = Load(whole);
    ASSERT_TRUE(full.Ok()) << full.Message;
    // The second frame starts where a file of the first alone has its trailer.
    const std::size_t secondFrame = testgif::GifFile(20, 10, testgif::Colours(16), { first }).size() - 1;
    // The cut is the number of bytes kept. The last one tried drops just the final byte of the
    // first frame, and even that is refused.
    for (std::size_t cut = 10; cut < secondFrame; ++cut) {
        SCOPED_TRACE(cut);
        const pictures::PictureResult ours = Load(whole.substr(0, cut));
        EXPECT_EQ(ours.Error, PictureError::Damaged);
        EXPECT_EQ(ours.Message, EndsEarly);
        EXPECT_EQ(ours.Image.Width(), 0);
    }
    // From here on the first frame is whole: nothing after it, 12 bytes after it, or all but the
    // file's last 3 bytes must give the same picture as the full file.
    for (const std::size_t cut : { secondFrame, secondFrame + 12, whole.size() - 3 }) {
        SCOPED_TRACE(cut);
        const pictures::PictureResult ours = Load(whole.substr(0, cut));
        ASSERT_TRUE(ours.Ok()) << ours.Message;
        EXPECT_TRUE(SamePixels(ours.Image, full.Image));
    }

    // Codes for fewer pixels than the frame has, in whole blocks with their end: ends early too.
    Frame fewer = Pattern(20, 10, 16);
    const std::string complete = testgif::GifFile(20, 10, testgif::Colours(16), { fewer });
    // 150 of 200 indexes fill seven rows of 20 and half of the eighth. The complete file is built
    // before this line, while the frame still has them all.
    fewer.Indexes.resize(150);
    std::string shortCodes = testgif::GifFile(20, 10, testgif::Colours(16), { fewer });
    EXPECT_EQ(Load(shortCodes).Message, EndsEarly);
    // The same frame with all its indexes opens, so the refusal above comes from the missing codes
    // alone.
    EXPECT_TRUE(Load(complete).Ok());
}

TEST(GifMessages, SayWhatIsWrong) {
    std::string junk = testgif::GifFile(2, 2, testgif::Colours(2), { Pattern(2, 2, 2) });
    // Puts an unknown byte where the image separator was expected. This relies on the separator
    // being the first comma byte in the file, so the header and colour table must not hold 0x2C.
    junk.insert(junk.find(','), "\x99");
    std::string wideCodes = testgif::GifFile(2, 2, testgif::Colours(2), { Pattern(2, 2, 2) });
    // The separator and the nine bytes of the image descriptor take offsets 0 to 9, and with no
    // local colour table the code size follows at 10.
    wideCodes[wideCodes.find(',') + 10] = 12; // LZW codes of more than 8 bits a pixel
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        { "no frame", std::string("GIF89a\x05\x00\x04\x00\x00\x00\x00\x3B", 14),
            "The GIF file holds no complete picture." },
        { "a block of no known kind", junk,
            "The GIF file is damaged: it holds a block of no kind a GIF file has." },
        { "codes of 12 bits", wideCodes, "The GIF file is damaged: its picture data is broken." },
        { "the screen descriptor cut", "GIF89a\x05", EndsEarly },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const pictures::PictureResult ours = Load(c.Bytes);
        EXPECT_EQ(ours.Error, PictureError::Damaged);
        EXPECT_EQ(ours.Message, c.Message);
    }
}

// Files of a few megabytes, read by giflib a window at a time as it goes: the same pixels and
// verdicts as the bytes in memory.
TEST(GifFromFile, GivesWhatTheBytesInMemoryGive) {
    Frame interlaced = Pattern(2000, 1000, 16, 3);
    interlaced.Interlaced = true;
    interlaced.Left = 50;
    interlaced.Top = 20;
    Frame transparent = Pattern(2000, 1000, 16, 4);
    transparent.Transparent = 5;
    const std::string onCanvas = testgif::GifFile(2100, 1050, testgif::Colours(16), { interlaced });
    // Guards the premise of the test: the file must reach more than 128 KiB past the head. It also
    // keeps the cut of 5000 bytes below well past the head.
    ASSERT_GT(onCanvas.size(), pictures::Source::HeadBytes + 2 * (std::size_t { 64 } << 10));
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Message; // empty: it opens
    } cases[] = {
        { "an interlaced frame on a bigger canvas", onCanvas, "" },
        { "a transparent index, and a second frame",
            testgif::GifFile(2000, 1000, testgif::Colours(16), { transparent, Pattern(30, 20, 16) }), "" },
        { "cut past the head", onCanvas.substr(0, onCanvas.size() - 5000), EndsEarly },
        { "cut in its last byte", onCanvas.substr(0, onCanvas.size() - 1), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Checks the verdict from memory first, so that the comparison after it cannot pass by
        // both routes being wrong in the same way about whether the file opens.
        EXPECT_EQ(Load(c.Bytes, Background).Message, c.Message);
        EXPECT_TRUE(picturetest::FileGivesWhatMemoryGives(c.Bytes, Background));
    }
}

} // namespace
