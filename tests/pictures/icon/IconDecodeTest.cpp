// Icon files decoded by our own bitmap decoder: the fixtures and masked images give Qt's pixels,
// the AND mask or the alpha decides what is background, and a damaged or cut image is refused.
#include "DibBuilder.h"
#include "FileRoute.h"
#include "QtReference.h"
#include "pictures/Source.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace {

using pictures::PictureError;
using picturetest::Load;
using picturetest::SamePixels;
using platform::Color;

// The three channels differ, so a mix-up of red and blue shows even where only background is
// drawn.
constexpr Color Background = platform::Rgb(1, 2, 3);

// A file that does not open fails the test but does not stop it: the caller goes on with an empty
// string.
std::string ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

// Qt keeps an icon's alpha premultiplied, which moves a channel of a partly transparent pixel
// by up to 1 once blended.
::testing::AssertionResult NearPixels(const platform::Surface& got, const platform::Surface& expected) {
    // The sizes come first because the loop below reads both surfaces at the same coordinates,
    // within the bounds of got.
    if (got.Width() != expected.Width() || got.Height() != expected.Height())
        return ::testing::AssertionFailure() << "size " << got.Width() << " x " << got.Height();
    // Stops at the first pixel with a channel more than 1 away, so one message gives its place and
    // both values in hex.
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x) {
            const auto a = static_cast<Color>(got.GetPixel(x, y));
            const auto b = static_cast<Color>(expected.GetPixel(x, y));
            if (std::abs(platform::RedOf(a) - platform::RedOf(b)) > 1
                || std::abs(platform::GreenOf(a) - platform::GreenOf(b)) > 1
                || std::abs(platform::BlueOf(a) - platform::BlueOf(b)) > 1)
                return ::testing::AssertionFailure()
                    << "pixel " << x << "," << y << " is " << std::hex << a << ", expected " << b;
        }
    return ::testing::AssertionSuccess();
}

// An icon of one bitmap image: stored pixel rows, then the AND mask's rows (each row's mask
// bytes repeated from maskRow).
std::string Icon(int width, int height, int bits, const std::string& pixels, unsigned char maskRow,
    std::uint32_t coloursUsed = 0) {
    testdib::Dib d;
    d.Width = width;
    // An icon's bitmap header counts the colour rows and the mask rows together: an image 5 pixels
    // high is stored with a height of 10.
    d.Height = 2 * height;
    d.BitCount = bits;
    d.ColoursUsed = coloursUsed;
    // The palette is written in full, 2 to 256 entries, whatever coloursUsed claims; that lets a
    // test state a count the file does not hold.
    if (bits <= 8)
        d.Palette = testdib::Palette(1 << bits);
    // Mask rows hold one bit a pixel, padded to four bytes: 13 pixels take 4 bytes, so 5 rows add
    // 20. As the same byte fills them all, bottom-up storage makes no difference, and the pattern
    // repeats every 8 pixels across.
    const std::size_t maskStride = testdib::Stride(width, 1);
    d.Pixels = pixels + std::string(maskStride * height, static_cast<char>(maskRow));
    return testdib::IconFile(testdib::DibBytes(d), width, height, bits);
}

// Random bytes for exactly the colour rows, padding included; the mask is left to Icon. At 32 bits
// the alpha bytes are random too.
std::string Rows(int width, int height, int bits, unsigned seed) {
    return testdib::RandomBytes(testdib::Stride(width, bits) * height, seed);
}

// Each file is drawn over the same background by Qt and by the program's loader, and the two may
// differ by 1 in a channel. The 32-bit case has a mask that marks every pixel as background, so a
// decoder that applied it despite the alpha would give a blank picture.
TEST(IconLikeQt, FixturesAndMaskedImagesGiveQtsPixels) {
    const QString data = QUILLMARROW_TEST_DATA;
    struct Case {
        std::string Name;
        std::string Bytes;
        int Largest = 0; // the image the loader takes
    } cases[] = {
        { "logo.ico", ReadFile(data + "/app/logo.ico") },
        { "icon-16-then-32.ico", ReadFile(data + "/pictures/icon-16-then-32.ico"), 1 },
        { "alpha.ico", ReadFile(data + "/../../fuzz/corpus/picture/alpha.ico") },
        { "1-bit, masked", Icon(13, 5, 1, Rows(13, 5, 1, 1), 0x3C) },
        { "4-bit, masked", Icon(7, 4, 4, Rows(7, 4, 4, 2), 0x81) },
        { "8-bit, masked", Icon(5, 6, 8, Rows(5, 6, 8, 3), 0x5A) },
        { "32-bit", Icon(6, 3, 32, Rows(6, 3, 32, 4), 0xFF) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const platform::Surface expected = picturetest::QtPixels(c.Bytes, "ico", Background, {}, c.Largest);
        // Without this, a file Qt could not read would be blamed on our decoder.
        ASSERT_GT(expected.Width(), 0) << "Qt reads it";
        const pictures::PictureResult ours = Load(c.Bytes, Background);
        ASSERT_TRUE(ours.Ok()) << ours.Message;
        EXPECT_TRUE(NearPixels(ours.Image, expected));
    }
}

TEST(IconImages, TheMaskDecidesUnlessThereIsAlpha) {
    // Two pixels a row; the mask's first bit set, so the first pixel of each row is background.
    const std::string bgra = std::string("\x10\x20\x30\x00\x40\x50\x60\x00", 8);
    // Bytes 3 and 7 are the alphas of the two pixels: the first becomes half transparent, the
    // second opaque. The mask still marks the first as background, so a blended colour there shows
    // that the alpha won.
    std::string translucent = bgra;
    translucent[3] = static_cast<char>(0x80);
    translucent[7] = static_cast<char>(0xFF);
    // First and Second are worked out from the stored bytes, not taken from Qt. In the 16-bit row
    // the second pixel is 0x001F, the five blue bits all set, hence 255. In the 2-bit row 0x1B
    // holds the indexes 0, 1, 2, 3, of which a width of 2 uses the first two.
    struct Case {
        const char* Name;
        std::string Bytes;
        Color First;
        Color Second;
    } cases[] = {
        { "24-bit", Icon(2, 1, 24, std::string("\x10\x20\x30\x40\x50\x60\0\0", 8), 0x80), Background,
            platform::Rgb(0x60, 0x50, 0x40) },
        { "16-bit", Icon(2, 1, 16, std::string("\xFF\x7F\x1F\x00", 4), 0x80), Background,
            platform::Rgb(0, 0, 255) },
        { "2-bit", Icon(2, 1, 2, std::string("\x1B\0\0\0", 4), 0x80), Background,
            platform::Rgb(20, 244, 141) }, // palette entry 1
        { "32-bit with no alpha at all", Icon(2, 1, 32, bgra, 0x80), Background,
            platform::Rgb(0x60, 0x50, 0x40) },
        { "32-bit with alpha", Icon(2, 1, 32, translucent, 0x80),
            pictures::BlendOver(0x30, 0x20, 0x10, 0x80, Background), platform::Rgb(0x60, 0x50, 0x40) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const pictures::PictureResult ours = Load(c.Bytes, Background);
        ASSERT_TRUE(ours.Ok()) << ours.Message;
        ASSERT_EQ(ours.Image.Width(), 2);
        // The header says 2, one colour row and one mask row; only the colour row counts as
        // picture.
        ASSERT_EQ(ours.Image.Height(), 1);
        EXPECT_EQ(ours.Image.GetPixel(0, 0), c.First);
        EXPECT_EQ(ours.Image.GetPixel(1, 0), c.Second);
    }
}

// A PNG image stored in an icon must give what the same PNG gives as a file of its own. The first
// column is fully transparent and the rest opaque, so both background and picture colours are
// compared.
TEST(IconImages, PngImagesGiveThePngsPixels) {
    QImage image(5, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgba(50 * x, 60 * y, 90, x == 0 ? 0 : 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "png").write(image));
    const std::string file = testdib::IconFile(png.toStdString(), 5, 4, 32);
    const pictures::PictureResult ours = Load(file, Background);
    ASSERT_TRUE(ours.Ok()) << ours.Message;
    EXPECT_TRUE(SamePixels(ours.Image, Load(png.toStdString(), Background).Image));
    // 30 bytes are the 22 of header and directory entry and the 8 of the PNG signature. The
    // message must be the icon's, not one about a PNG file.
    EXPECT_EQ(
        Load(file.substr(0, 30)).Message, "The icon file is incomplete or damaged: its data ends early.");
}

TEST(IconImages, DamagedOrCutImagesAreRefused) {
    const std::string endsEarly = "The icon file is incomplete or damaged: its data ends early.";
    // At 8 bits a row of 7 pixels takes 8 bytes, so the file ends in 32 bytes of pixels and 16 of
    // mask. Cutting 40 leaves one pixel row; cutting 4 loses only the last mask row.
    const std::string whole = Icon(7, 4, 8, Rows(7, 4, 8, 5), 0);
    std::string pastTheEnd = whole;
    // The directory entry starts at byte 6, after the file header, and its field at 12 is where
    // the image begins.
    testdib::Put32(pastTheEnd, 6 + 12, 5000);
    std::string runLength = whole;
    // The image begins at byte 22, and the field at 16 of its bitmap header is the compression; 1
    // is 8-bit run-length coding.
    testdib::Put32(runLength, 22 + 16, 1);
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        { "cut in its pixels", whole.substr(0, whole.size() - 40), endsEarly },
        { "cut in its mask", whole.substr(0, whole.size() - 4), endsEarly },
        { "an image past the file's end", pastTheEnd, endsEarly },
        { "a directory cut short", whole.substr(0, 15), endsEarly },
        { "a palette longer than the file", Icon(4, 2, 4, Rows(4, 2, 4, 6), 0, 0xFC000000u), endsEarly },
        { "no image", std::string("\0\0\1\0\0\0", 6), "The icon file holds no image." },
        { "a run-length coded image", runLength,
            "It is a kind of icon file that cannot be opened (a compressed bitmap image)." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const pictures::PictureResult ours = Load(c.Bytes);
        EXPECT_EQ(ours.Error, PictureError::Damaged);
        EXPECT_EQ(ours.Message, c.Message);
        // A refused icon hands out no partly decoded picture.
        EXPECT_EQ(ours.Image.Width(), 0);
    }
}

// An icon whose image lies past the source's head, read from the file: the image read whole
// there, or a PNG image through its part of the file, gives what the bytes in memory give.
TEST(IconFromFile, GivesWhatTheBytesInMemoryGive) {
    // Moves the image back by putting filler between the directory and the image, then corrects
    // the offset in the directory entry. It fits icons of one image only, whose data starts at 6 +
    // 16 = 22.
    const auto pastTheHead = [](std::string icon) {
        const std::size_t gap = pictures::Source::HeadBytes + 1000;
        icon.insert(22, gap, '\x77');
        testdib::Put32(icon, 6 + 12, static_cast<std::uint32_t>(22 + gap));
        return icon;
    };
    QImage image(700, 500, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, (x + y) % 256));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "png").write(image));
    const std::string alpha = pastTheHead(Icon(256, 256, 32, Rows(256, 256, 32, 7), 0));
    const std::string masked = pastTheHead(Icon(256, 256, 8, Rows(256, 256, 8, 8), 0x6C));
    // The directory has one byte for each side, and 0 there means 256, so it cannot state the
    // PNG's real 700 x 500.
    const std::string pngIcon = pastTheHead(testdib::IconFile(png.toStdString(), 0, 0, 32));
    const std::string endsEarly = "The icon file is incomplete or damaged: its data ends early.";
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Message; // empty: it opens
    } cases[] = {
        { "32-bit with alpha", alpha, "" },
        { "8-bit, masked", masked, "" },
        { "8-bit, cut in its mask", masked.substr(0, masked.size() - 1), endsEarly },
        { "a PNG image", pngIcon, "" },
        { "a PNG image cut short", pngIcon.substr(0, pngIcon.size() - 100), endsEarly },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The message is pinned as well, since reading from the file and from memory would also
        // agree if both failed in the same wrong way.
        EXPECT_EQ(Load(c.Bytes, Background).Message, c.Message);
        EXPECT_TRUE(picturetest::FileGivesWhatMemoryGives(c.Bytes, Background));
    }
}

} // namespace
