// BMP files decoded by our own bitmap decoder: every variant Qt's reader reads gives Qt's
// pixels; the variants it does not read give theirs; run-length codes leave the pixels they skip
// as the background; and a file that cannot be opened says why.
#include "DibBuilder.h"
#include "FileRoute.h"
#include "QtReference.h"
#include "SkippedPixelFixtures.h"
#include "pictures/Source.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

using pictures::PictureError;
using picturetest::Load;
using picturetest::SamePixels;
using platform::Color;
using testdib::Dib;

// Three unequal channels, none of them 0 or 255, so a skipped or blended pixel that came out
// black, white or with swapped channels differs from it.
constexpr Color Background = platform::Rgb(1, 2, 3);

// A failed open is recorded but does not stop the test: the result is then an empty string, and
// the caller's own check on the loaded picture fails next.
std::string ReadFixture(const char* name) {
    QFile file(QString(QUILLMARROW_TEST_DATA) + "/pictures/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

Color ColourOf(const testdib::Rgb& c) {
    return platform::Rgb(c.R, c.G, c.B);
}

// Rows of random palette indexes below colours, packed at bits a pixel and stored bottom-up
// (top-down when asked), with the indexes kept top row first.
struct IndexRows {
    std::string Stored;
    std::vector<int> Grid;
};

// The grid is drawn before anything is stored, so a seed gives the same indexes in either row
// order. bits must divide 8 and colours must not exceed 1 << bits, or an index would spill into
// its neighbour's bits.
IndexRows MakeIndexRows(int width, int height, int bits, int colours, unsigned seed, bool topDown = false) {
    std::mt19937 random(seed);
    IndexRows rows;
    rows.Grid.resize(static_cast<std::size_t>(width * height));
    for (int& index : rows.Grid)
        index = static_cast<int>(random() % static_cast<unsigned>(colours));
    const std::size_t stride = testdib::Stride(width, bits);
    // The rows must start as zeros, because the indexes are ORed in below and the padding at the
    // end of a row is never written.
    rows.Stored.assign(stride * height, '\0');
    for (int y = 0; y < height; ++y) {
        // Bottom-up, the top row lands last: with a height of 5, row 0 is stored as row 4.
        const std::size_t stored = static_cast<std::size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const int bit = x * bits;
            auto& byte = rows.Stored[stored * stride + bit / 8];
            // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 shifts by 4
            // and x = 1 by 0; at 1 bit, x = 10 goes to byte 1, shifted by 8 - 1 - 2 = 5.
            byte = static_cast<char>(byte | (rows.Grid[y * width + x] << (8 - bits - bit % 8)));
        }
    }
    return rows;
}

// Builds an expected picture by asking colourAt for each pixel, with y = 0 as the top row, so the
// callers turn stored bottom-up rows around themselves.
platform::Surface FromGrid(int width, int height, const std::function<Color(int, int)>& colourAt) {
    platform::Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.SetPixel(x, y, colourAt(x, y));
    return s;
}

// RLE codes setting every pixel of random values: in each row a run of three, the rest as they
// are (padded to an even count of bytes), a row end; the picture's end last.
std::string RunsOverEveryPixel(int bits, int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::string codes;
    // This count follows a zero byte, where 0, 1 and 2 mean row end, picture end and move, so it
    // must be 3 to 255. The width must therefore be 6 to 258; a width of 8 gives 5.
    const int rest = width - 3;
    for (int row = 0; row < height; ++row) {
        codes += '\x03';
        // In RLE4 this one byte holds two indexes used in turn, so a run of three takes the high
        // half, the low half and the high half again.
        codes += static_cast<char>(random() & (bits == 8 ? 0xFF : 0xFF));
        codes += '\0';
        codes += static_cast<char>(rest);
        // Two RLE4 pixels share a byte: 5 pixels take 3 bytes and one of padding, while in RLE8
        // they take 5 bytes and one of padding.
        const int bytes = bits == 8 ? rest : (rest + 1) / 2;
        for (int i = 0; i < bytes + bytes % 2; ++i)
            codes += static_cast<char>(random() & 0xFF);
        // The length is given because a plain literal would end at its first zero byte and add
        // nothing.
        codes += std::string("\0\0", 2);
    }
    return codes + std::string("\0\1", 2);
}

// Qt shifts a channel of fewer than 8 bits up; the decoder scales it to the nearest.
QRgb Nearest(QRgb qt, std::array<int, 3> bits) {
    // Takes the top n bits back out of Qt's value and rounds them to 0 to 255. A 5-bit 3 is 24
    // when shifted up, but (3 * 255 + 15) / 31 = 25 here. With n = 8 the value comes back
    // unchanged.
    const auto scale = [](int value, int n) {
        const int max = (1 << n) - 1;
        return ((value >> (8 - n)) * 255 + max / 2) / max;
    };
    return qRgba(scale(qRed(qt), bits[0]), scale(qGreen(qt), bits[1]), scale(qBlue(qt), bits[2]), qAlpha(qt));
}

// ChannelBits holds the widths of red, green and blue in that order. The default of 8 makes
// Nearest leave Qt's pixels as they are.
struct QtCase {
    const char* Name;
    Dib Bitmap;
    std::array<int, 3> ChannelBits = { 8, 8, 8 };
};

Dib Indexed(int width, int height, int bits, int colours, unsigned seed, std::uint32_t infoSize = 40) {
    Dib d;
    d.InfoSize = infoSize;
    d.Width = width;
    d.Height = height;
    d.BitCount = bits;
    d.Palette = testdib::Palette(colours);
    // A count of 0 stands for the full 1 << bits colours, so 16 colours at 4 bits write 0 and 11
    // colours write 11. The 12-byte header has no field for the count, so it stays 0 there too.
    d.ColoursUsed = infoSize == 12 || colours == (1 << bits) ? 0 : static_cast<std::uint32_t>(colours);
    d.Pixels = MakeIndexRows(width, height, bits, colours, seed).Stored;
    return d;
}

// A negative height asks for top-down rows. It goes into the header as it is, and only the amount
// of pixel data uses its absolute value: 7 by -3 at 24 bits needs three rows of 24 bytes.
Dib Direct(int width, int height, int bits, unsigned seed, std::uint32_t compression = 0,
    std::vector<std::uint32_t> masks = {}, std::uint32_t infoSize = 40) {
    Dib d;
    d.InfoSize = infoSize;
    d.Width = width;
    d.Height = height;
    d.BitCount = bits;
    d.Compression = compression;
    d.Masks = std::move(masks);
    d.Pixels = testdib::RandomBytes(
        testdib::Stride(width, bits) * static_cast<std::size_t>(std::abs(height)), seed);
    return d;
}

Dib RunLength(int bits, int width, int height, unsigned seed) {
    Dib d;
    d.Width = width;
    d.Height = height;
    d.BitCount = bits;
    // Compression 1 is RLE8 and 2 is RLE4; each goes with its own bit count, and a mismatch is one
    // of the refused cases further down.
    d.Compression = bits == 8 ? 1 : 2;
    d.Palette = testdib::Palette(1 << bits);
    d.Pixels = RunsOverEveryPixel(bits, width, height, seed);
    return d;
}

TEST(BmpLikeQt, EveryVariantQtReadsGivesQtsPixels) {
    Dib topDown24 = Direct(7, -3, 24, 13);
    Dib topDown8 = Indexed(9, 4, 8, 256, 14);
    // Indexed sizes its grid from the height and so needs it positive. Negating it afterwards
    // keeps the stored bytes and has them read from the top down; the picture is flipped, which
    // does not matter because Qt reads the same bytes.
    topDown8.Height = -4;
    const QtCase cases[] = {
        { "1-bit", Indexed(13, 5, 1, 2, 1) },
        { "4-bit", Indexed(7, 4, 4, 16, 2) },
        { "4-bit of 11 colours", Indexed(9, 3, 4, 11, 3) },
        { "8-bit", Indexed(5, 3, 8, 256, 4) },
        { "8-bit of 20 colours", Indexed(6, 5, 8, 20, 5) },
        { "24-bit", Direct(7, 3, 24, 6) },
        { "32-bit, the fourth byte unused", Direct(5, 4, 32, 7) },
        { "16-bit", Direct(7, 3, 16, 8), { 5, 5, 5 } },
        { "16-bit 5-6-5 masks", Direct(6, 3, 16, 9, 3, { 0xF800, 0x07E0, 0x001F }), { 5, 6, 5 } },
        { "32-bit masks in another order", Direct(5, 3, 32, 10, 3, { 0xFF, 0xFF00, 0xFF0000 }) },
        { "32-bit masks with alpha, 108-byte header",
            Direct(5, 3, 32, 11, 3, { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 }, 108) },
        { "32-bit with an alpha mask, 124-byte header",
            Direct(6, 2, 32, 12, 0, { 0, 0, 0, 0xFF000000 }, 124) },
        { "24-bit, 108-byte header", Direct(5, 2, 24, 15, 0, {}, 108) },
        { "24-bit top-down", topDown24 },
        { "8-bit top-down", topDown8 },
        { "OS/2 1.x 1-bit", Indexed(11, 3, 1, 2, 16, 12) },
        { "OS/2 1.x 8-bit", Indexed(5, 4, 8, 256, 17, 12) },
        { "OS/2 1.x 24-bit", Direct(5, 3, 24, 18, 0, {}, 12) },
        { "OS/2 2.x 8-bit, 64-byte header", Indexed(5, 3, 8, 256, 19, 64) },
        { "RLE8 over every pixel", RunLength(8, 8, 5, 20) },
        { "RLE4 over every pixel", RunLength(4, 8, 5, 21) },
    };
    for (const QtCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string bytes = testdib::BmpFile(c.Bitmap);
        // Qt gets the same bytes and background as the decoder, and its pixels pass through
        // Nearest, so the different rounding of narrow channels is not taken for a fault.
        const platform::Surface expected = picturetest::QtPixels(
            bytes, "bmp", Background, [&](QRgb p) { return Nearest(p, c.ChannelBits); });
        // Checked before our own result, so that Qt giving no picture is told apart from the
        // decoder giving wrong pixels.
        ASSERT_GT(expected.Width(), 0) << "Qt reads it";
        const pictures::PictureResult ours = Load(bytes, Background);
        ASSERT_TRUE(ours.Ok()) << ours.Message;
        EXPECT_TRUE(SamePixels(ours.Image, expected));
    }
}

TEST(BmpLikeQt, TheFixturesGiveQtsPixels) {
    for (const std::string& path : { std::string(QUILLMARROW_TEST_DATA) + "/pictures/tiny.bmp",
             std::string(QUILLMARROW_TEST_DATA) + "/fuzz/chelsea-64.bmp",
             std::string(QUILLMARROW_TEST_DATA) + "/fuzz/chelsea-32-argb.bmp" }) {
        SCOPED_TRACE(path);
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string bytes = file.readAll().toStdString();
        const pictures::PictureResult ours = Load(bytes, Background);
        ASSERT_TRUE(ours.Ok()) << ours.Message;
        // These files are compared with Qt's pixels directly, without the rounding through Nearest
        // that the 16-bit variants above need.
        EXPECT_TRUE(SamePixels(ours.Image, picturetest::QtPixels(bytes, "bmp", Background)));
    }
}

// Here the expected picture comes from the index grid and the palette rather than from Qt. Indexes
// is set above Colours where a pixel is to point past the palette, and equal to it or below where
// none may.
TEST(BmpPalettes, TakeWhatTheFileHoldsAndIndexesPastItAreBlack) {
    struct Case {
        const char* Name;
        int Bits;
        int Colours; // in the file
        int Indexes; // the indexes go up to this
        std::uint32_t InfoSize;
        // When set, it is passed to BmpFile as the pixel offset. An offset of 0 points at the
        // file's own start, yet the picture must come out as if the pixels were found behind the
        // palette.
        std::optional<std::uint32_t> PixelOffset;
    } cases[] = {
        { "2-bit", 2, 4, 4, 40, std::nullopt },
        { "8-bit with a palette of 300 colours", 8, 300, 256, 40, std::nullopt },
        { "4-bit with a palette of 3 colours", 4, 3, 16, 40, std::nullopt },
        { "OS/2 1.x with 6 colours before its pixels", 8, 6, 256, 12, std::nullopt },
        { "pixel offset of 0", 8, 256, 256, 40, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int width = 7;
        const int height = 3;
        Dib d;
        d.InfoSize = c.InfoSize;
        d.Width = width;
        d.Height = height;
        d.BitCount = c.Bits;
        d.Palette = testdib::Palette(c.Colours);
        // The count may be more than the pixels can index, as with 300 colours at 8 bits. A
        // 12-byte header cannot state one, so only the place where the pixels begin shows that the
        // palette has 6 colours and not 256.
        d.ColoursUsed = c.InfoSize == 12 ? 0 : static_cast<std::uint32_t>(c.Colours);
        const IndexRows rows = MakeIndexRows(width, height, c.Bits, c.Indexes, 30);
        d.Pixels = rows.Stored;
        const pictures::PictureResult ours = Load(testdib::BmpFile(d, c.PixelOffset));
        ASSERT_TRUE(ours.Ok()) << ours.Message;
        EXPECT_TRUE(SamePixels(ours.Image, FromGrid(width, height, [&](int x, int y) {
            const int index = rows.Grid[y * width + x];
            // With 3 colours in the file, index 2 takes the last of them and index 3 is black. The
            // test also keeps the lookup inside the palette.
            return index < c.Colours ? ColourOf(d.Palette[index]) : platform::Black;
        })));
    }
}

// One row of given 16 or 32-bit values.
Dib Values(int bits, std::uint32_t compression, std::vector<std::uint32_t> masks, std::uint32_t infoSize,
    const std::vector<std::uint32_t>& values) {
    Dib d;
    d.InfoSize = infoSize;
    d.Width = static_cast<std::int32_t>(values.size());
    d.BitCount = bits;
    d.Compression = compression;
    d.Masks = std::move(masks);
    // Sized to the whole stride and zeroed, so a row with an odd number of 16-bit values ends in
    // zero padding.
    d.Pixels.assign(testdib::Stride(d.Width, bits), '\0');
    // Values are stored lowest byte first: 0x7C00 becomes 00 7C, and 0x00112233 becomes 33 22 11
    // 00.
    for (std::size_t i = 0; i < values.size(); ++i)
        for (int b = 0; b < bits / 8; ++b)
            d.Pixels[i * (bits / 8) + b] = static_cast<char>(values[i] >> (8 * b));
    return d;
}

TEST(BmpMasks, ChannelsScaleToTheNearestAndAlphaBlends) {
    // Red at alpha 128 over the background, worked out by the library's own blend, so these cases
    // check that the alpha reaches that blend and not the blend's arithmetic.
    const Color half = pictures::BlendOver(255, 0, 0, 128, Background);
    // Expected values follow from value * 255 / max, rounded. A 5-bit blue of 3 gives 25. In
    // 0x3FF80001 the 10-bit red is 1023, green 512 and blue 1, giving 255, 128 and 0. With one
    // alpha bit, 0x801F is opaque blue and 0x001F shows the background. Without an alpha mask the
    // top byte of 0x80FF0000 is ignored and the red is solid.
    struct Case {
        const char* Name;
        Dib Bitmap;
        std::vector<Color> Expected;
    } cases[] = {
        { "16-bit default masks", Values(16, 0, {}, 40, { 0x7FFF, 0x0001, 0x0003, 0x7C00 }),
            { platform::White, platform::Rgb(0, 0, 8), platform::Rgb(0, 0, 25), platform::Rgb(255, 0, 0) } },
        { "10-bit channels", Values(32, 3, { 0x3FF00000, 0xFFC00, 0x3FF }, 40, { 0x3FF80001 }),
            { platform::Rgb(255, 128, 0) } },
        { "16-bit with one bit of alpha",
            Values(16, 3, { 0x7C00, 0x3E0, 0x1F, 0x8000 }, 108, { 0x801F, 0x001F }),
            { platform::Rgb(0, 0, 255), Background } },
        { "alpha masks after a 40-byte header",
            Values(32, 6, { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 }, 40, { 0x80FF0000 }), { half } },
        { "masks in a 56-byte header",
            Values(32, 3, { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 }, 56, { 0x80FF0000 }), { half } },
        { "alpha mask without colour masks, 56-byte header",
            Values(32, 0, { 0, 0, 0, 0xFF000000 }, 56, { 0x80FF0000, 0x00FF0000 }), { half, Background } },
        { "masks in a 52-byte header", Values(32, 3, { 0xFF, 0xFF00, 0xFF0000 }, 52, { 0x00112233 }),
            { platform::Rgb(0x33, 0x22, 0x11) } },
        { "a 40-byte header has no alpha", Values(32, 0, {}, 40, { 0x80FF0000 }),
            { platform::Rgb(255, 0, 0) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const pictures::PictureResult ours = Load(testdib::BmpFile(c.Bitmap), Background);
        ASSERT_TRUE(ours.Ok()) << ours.Message;
        // One expected colour stands for one column, so the width must match before the loop reads
        // pixels by those positions.
        ASSERT_EQ(ours.Image.Width(), static_cast<int>(c.Expected.size()));
        for (std::size_t x = 0; x < c.Expected.size(); ++x)
            EXPECT_EQ(ours.Image.GetPixel(static_cast<int>(x), 0), c.Expected[x]) << "pixel " << x;
    }
}

TEST(BmpOs2, ShortHeadersAndRle24) {
    // 24-bit runs: a count, then blue, green, red.
    const std::string rle24 = testfixtures::Bytes(
        { 2, 10, 20, 30, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 2, 1, 0, 1, 40, 50, 60, 0, 1 });
    const auto rle24Bitmap = [&](std::uint32_t infoSize) {
        Dib d;
        d.InfoSize = infoSize;
        d.Width = 5;
        d.Height = 2;
        d.BitCount = 24;
        // The same number that Wrapping gives a JPEG, but there with 0 bits per pixel and here
        // with 24. Both header lengths below must lead to run-length decoding.
        d.Compression = 4;
        d.Pixels = rle24;
        return d;
    };
    // The codes fill the bottom row first: a run of two, then three pixels as they are, whose 9
    // bytes get one of padding, then a row end. A move of 1 right and 0 up follows, so the single
    // pixel lands at x = 1 of the top row, and the rest of that row stays background.
    const platform::Surface expected = FromGrid(5, 2, [](int x, int y) {
        if (y == 0)
            return x == 1 ? platform::Rgb(60, 50, 40) : Background;
        const Color row[] = { platform::Rgb(30, 20, 10), platform::Rgb(30, 20, 10), platform::Rgb(3, 2, 1),
            platform::Rgb(6, 5, 4), platform::Rgb(9, 8, 7) };
        return row[x];
    });
    for (const std::uint32_t infoSize : { 64u, 40u }) {
        SCOPED_TRACE(infoSize);
        const pictures::PictureResult ours = Load(testdib::BmpFile(rle24Bitmap(infoSize)), Background);
        ASSERT_TRUE(ours.Ok()) << ours.Message;
        EXPECT_TRUE(SamePixels(ours.Image, expected));
    }

    // Sixteen bytes end right after the bit count, so there is no compression field and the pixels
    // must be taken as uncompressed.
    const Dib shortHeader = Direct(3, 2, 24, 40, 0, {}, 16);
    const pictures::PictureResult ours = Load(testdib::BmpFile(shortHeader));
    ASSERT_TRUE(ours.Ok()) << ours.Message;
    EXPECT_TRUE(SamePixels(ours.Image, FromGrid(3, 2, [&](int x, int y) {
        // Turns the bottom-up rows around: y = 0 reads the second stored row. A row of 9 bytes is
        // padded to 12, so pixel (2, 0) starts at 12 + 6 = 18, blue first.
        const std::size_t at = static_cast<std::size_t>(1 - y) * testdib::Stride(3, 24) + 3 * x;
        const auto byte
            = [&](std::size_t i) { return static_cast<unsigned char>(shortHeader.Pixels[at + i]); };
        return platform::Rgb(byte(2), byte(1), byte(0));
    })));
}

// With noise the pixels hardly compress, which keeps the file large enough to pass the source's
// head. Without it the colours form a small regular gradient, meant for a picture of a few pixels.
std::string QtPng(int width, int height, bool noise = false) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, noise ? random() & 0xFFFFFF : qRgb(40 * x, 90 * y, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "png").write(image));
    return bytes.toStdString();
}

// The width and height are what the bitmap header claims and may differ from the picture inside.
// The byte count is always that of the data given, so a cut picture is not betrayed by a count
// that is too large.
Dib Wrapping(const std::string& picture, std::uint32_t compression, int width, int height) {
    Dib d;
    d.Width = width;
    d.Height = height;
    // A bit count of 0 leaves the pixel format to the wrapped JPEG or PNG.
    d.BitCount = 0;
    d.Compression = compression;
    d.ImageBytes = static_cast<std::uint32_t>(picture.size());
    d.Pixels = picture;
    return d;
}

TEST(BmpWrapped, JpegAndPngPicturesGiveTheirPixels) {
    const std::string jpeg = ReadFixture("plasma.jpg");
    // The same JPEG loaded without its wrapper is the reference, so the JPEG decoder's own
    // rounding cancels out.
    const pictures::PictureResult direct = Load(jpeg);
    ASSERT_TRUE(direct.Ok());
    const pictures::PictureResult wrapped = Load(testdib::BmpFile(Wrapping(jpeg, 4, 24, 24)));
    ASSERT_TRUE(wrapped.Ok()) << wrapped.Message;
    EXPECT_TRUE(SamePixels(wrapped.Image, direct.Image));

    // The header says 20 wide while the JPEG says 24: the sizes must agree, and the picture is
    // refused rather than cropped.
    const pictures::PictureResult misfit = Load(testdib::BmpFile(Wrapping(jpeg, 4, 20, 24)));
    EXPECT_EQ(misfit.Message,
        "The BMP file is damaged: the JPEG picture it wraps is 24 x 24 pixels, not the 20 x 24 its header "
        "gives.");
    const pictures::PictureResult cut
        = Load(testdib::BmpFile(Wrapping(jpeg.substr(0, jpeg.size() - 40), 4, 24, 24)));
    EXPECT_EQ(cut.Message, "The BMP file is incomplete: its picture data ends early.");

    const std::string png = QtPng(3, 2);
    const pictures::PictureResult wrappedPng = Load(testdib::BmpFile(Wrapping(png, 5, 3, 2)));
    ASSERT_TRUE(wrappedPng.Ok()) << wrappedPng.Message;
    EXPECT_TRUE(SamePixels(wrappedPng.Image, Load(png).Image));
    const pictures::PictureResult cutPng
        = Load(testdib::BmpFile(Wrapping(png.substr(0, png.size() - 20), 5, 3, 2)));
    EXPECT_EQ(cutPng.Message, "The BMP file is incomplete: its picture data ends early.");
}

// The cases below count on a picture 6 pixels wide and 4 rows high, which is why a run of 6 fills
// a row and one of 7 is too long.
std::string RunLengthFile(const std::string& codes, int bits = 8) {
    return testfixtures::RunLengthBitmap(bits, codes);
}

TEST(BmpRunLength, SkippedPixelsAreTheBackground) {
    const std::vector<testdib::Rgb> palette = testfixtures::SkippedPixelsPalette();
    for (const auto& file : testfixtures::SkippedPixelFiles()) {
        // The fixtures also hold files without expected rows and files of other formats; only
        // bitmaps with known pixels can be compared here.
        if (file.Rows.empty() || file.Bytes.substr(0, 2) != "BM")
            continue;
        SCOPED_TRACE(file.Name);
        // Two backgrounds, because skipped pixels filled with one fixed colour would pass with one
        // of them and fail with the other.
        for (const Color background : { platform::White, Background }) {
            const pictures::PictureResult ours = Load(file.Bytes, background);
            ASSERT_TRUE(ours.Ok()) << ours.Message;
            EXPECT_TRUE(SamePixels(ours.Image, FromGrid(6, 4, [&](int x, int y) {
                const char c = file.Rows[y][x];
                // Each character of a row is one pixel: a dot is skipped, and a hexadecimal digit
                // is its palette index, so 'a' is colour 10.
                return c == '.' ? background : ColourOf(palette[std::stoi(std::string(1, c), nullptr, 16)]);
            })));
        }
    }
    // Codes that move past the last row end the picture as its end code does.
    const pictures::PictureResult movedOut
        = Load(RunLengthFile(testfixtures::Bytes({ 6, 1, 0, 2, 0, 3, 0, 0, 1, 2 })), Background);
    // The run of six fills the bottom row and the move goes 3 rows up to the top one. The row end
    // then steps past it, so the picture is complete without an end code and the last run is not
    // drawn.
    ASSERT_TRUE(movedOut.Ok()) << movedOut.Message;
    EXPECT_EQ(movedOut.Image.GetPixel(0, 3), ColourOf(palette[1]));
    EXPECT_EQ(movedOut.Image.GetPixel(0, 2), Background);
}

TEST(BmpRunLength, CodesThatLeaveThePictureOrStopEarlyAreRefused) {
    const std::string passesTheRow
        = "The BMP file is damaged: a run of its pixels passes the end of its row.";
    const std::string leaves = "The BMP file is damaged: a move in its run-length codes leaves the picture.";
    const std::string endsEarly = "The BMP file is incomplete: its picture data ends early.";
    // Lengths are measured against the row of 6: a run of 4 and 3 pixels as they are make 7. A
    // move of 5 rows passes the 4 there are. The endsEarly cases stop inside a code, or between
    // codes while rows are still missing and no end code has come.
    struct Case {
        const char* Name;
        std::string Codes;
        int Bits;
        std::string Message;
    } cases[] = {
        { "a run past the row's end", testfixtures::Bytes({ 7, 1 }), 8, passesTheRow },
        { "pixels as they are past the row's end", testfixtures::Bytes({ 4, 1, 0, 3, 1, 2, 3, 0 }), 8,
            passesTheRow },
        { "a move past the right edge", testfixtures::Bytes({ 0, 2, 7, 0 }), 8, leaves },
        { "a move past the last row", testfixtures::Bytes({ 0, 2, 0, 5 }), 8, leaves },
        { "a pair cut in half", testfixtures::Bytes({ 6, 1, 0, 0, 3 }), 8, endsEarly },
        { "pixels as they are, cut", testfixtures::Bytes({ 0, 4, 1, 2 }), 8, endsEarly },
        { "a move cut", testfixtures::Bytes({ 0, 2, 1 }), 8, endsEarly },
        { "no end before the last row", testfixtures::Bytes({ 6, 1, 0, 0 }), 8, endsEarly },
        { "RLE4 run past the row's end", testfixtures::Bytes({ 7, 0x12 }), 4, passesTheRow },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const pictures::PictureResult ours = Load(RunLengthFile(c.Codes, c.Bits));
        EXPECT_EQ(ours.Error, PictureError::Damaged);
        EXPECT_EQ(ours.Message, c.Message);
        // Pixels decoded before the bad code are not handed over: a refused picture is empty.
        EXPECT_EQ(ours.Image.Width(), 0);
    }
}

TEST(BmpMessages, SayWhatIsWrongOrWhatKindCannotBeOpened) {
    // Starts from a sound 4 by 3 bitmap of 24 bits and applies one change to its description. The
    // 36 pixel bytes stay, too few for 64-bit pixels, for example, so the header's fault has to be
    // reported before any lack of data.
    const auto with = [](std::function<void(Dib&)> change) {
        Dib d = Direct(4, 3, 24, 50);
        change(d);
        return testdib::BmpFile(d);
    };
    std::string twoPlanes = with([](Dib&) {});
    // The plane count lies 12 bytes into the info header, behind the 14-byte file header. It is
    // set in the finished bytes, and the low byte comes first.
    twoPlanes[14 + 12] = 2;
    // A row of 4 pixels is 12 bytes and has no padding, so cutting 5 bytes loses real pixels.
    // Cutting the file at 40 bytes leaves 26 of the 40 header bytes.
    const std::string whole = with([](Dib&) {});
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        { "64-bit", with([](Dib& d) { d.BitCount = 64; }),
            "It is a kind of BMP file that cannot be opened (64-bit colour)." },
        { "CMYK", with([](Dib& d) { d.Compression = 11; }),
            "It is a kind of BMP file that cannot be opened (CMYK colour)." },
        { "OS/2 Huffman coding", with([](Dib& d) {
             d.InfoSize = 64;
             d.BitCount = 1;
             d.Compression = 3;
         }),
            "It is a kind of BMP file that cannot be opened (Huffman-coded pixels)." },
        { "OS/2 Huffman coding, header cut at 40 bytes", with([](Dib& d) {
             // Compression 3 means colour masks for 16 and 32-bit pixels. With 1-bit pixels it
             // means Huffman coding, even where the header is not the 64-byte one.
             d.BitCount = 1;
             d.Compression = 3;
         }),
            "It is a kind of BMP file that cannot be opened (Huffman-coded pixels)." },
        { "13 bits per pixel", with([](Dib& d) { d.BitCount = 13; }),
            "The BMP file is damaged: its header gives 13 bits per pixel." },
        { "a header of 77 bytes", with([](Dib& d) { d.InfoSize = 77; }),
            "The BMP file is damaged: its header is 77 bytes long, which no bitmap header is." },
        { "masks with a gap", with([](Dib& d) {
             // The first mask has bits 28 to 31 and 20 to 23 set but not the four between them, so
             // no single shift gives the channel's value.
             d.BitCount = 32;
             d.Compression = 3;
             d.Masks = { 0xF0F00000, 0xFF00, 0xFF };
         }),
            "The BMP file is damaged: its colour masks are not contiguous." },
        { "masks for 24-bit pixels", with([](Dib& d) {
             d.Compression = 3;
             d.Masks = { 0xFF0000, 0xFF00, 0xFF };
         }),
            "The BMP file is damaged: it has colour masks, which need 16 or 32-bit pixels, but its pixels "
            "are 24 bits." },
        { "no width", with([](Dib& d) { d.Width = 0; }),
            "The BMP file is damaged: its header gives a size of 0 x 3 pixels." },
        { "two colour planes", twoPlanes,
            "The BMP file is damaged: its header gives 2 colour planes, not 1." },
        { "RLE8 with 4-bit pixels", with([](Dib& d) {
             d.BitCount = 4;
             d.Compression = 1;
         }),
            "The BMP file is damaged: it is run-length coded for 8-bit pixels, but its pixels are 4 bits." },
        { "an unknown compression", with([](Dib& d) { d.Compression = 9; }),
            "The BMP file is damaged: its header gives an unknown compression (9)." },
        { "rows cut short", whole.substr(0, whole.size() - 5),
            "The BMP file is incomplete: its picture data ends early." },
        { "header cut short", whole.substr(0, 40), "The BMP file is incomplete: its header ends early." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const pictures::PictureResult ours = Load(c.Bytes);
        // Kinds that cannot be opened share this error code with damaged and incomplete files, and
        // only the message tells them apart.
        EXPECT_EQ(ours.Error, PictureError::Damaged);
        EXPECT_EQ(ours.Message, c.Message);
        EXPECT_EQ(ours.Image.Width(), 0);
    }
}

// RLE8 or RLE4 codes of any width setting every pixel: random runs and pixels as they are, a row
// end after each row, the picture's end last.
Dib LongRunLength(int bits, int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::string codes;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width;) {
            const int left = width - x;
            // The sign of n picks the code: positive for 3 to 255 pixels as they are, negative for
            // a run of 1 to 255. With fewer than 3 pixels left it must be a run, since a count of
            // 1 or 2 after a zero byte is not a pixel count.
            const int n = left >= 3 && random() % 2 == 0
                ? std::min(left, 3 + static_cast<int>(random() % 253))
                : -std::min(left, 1 + static_cast<int>(random() % 255));
            if (n < 0) {
                codes += static_cast<char>(-n);
                codes += static_cast<char>(random() & 0xFF);
            } else {
                codes += '\0';
                codes += static_cast<char>(n);
                const int bytes = bits == 8 ? n : (n + 1) / 2;
                for (int i = 0; i < bytes + bytes % 2; ++i)
                    codes += static_cast<char>(random() & 0xFF);
            }
            // Neither kind of code is longer than what is left, so x ends exactly at the width and
            // no code crosses a row's end.
            x += std::abs(n);
        }
        codes += std::string("\0\0", 2);
    }
    // Only the header fields and the palette are kept from here. The codes it makes suit narrow
    // pictures and are replaced on the next line.
    Dib d = RunLength(bits, width, height, seed);
    d.Pixels = codes + std::string("\0\1", 2);
    return d;
}

// Files of several megabytes, their rows past the source's head and over several bands (read
// from the end of the file back when stored bottom-up), their codes over several windows.
TEST(BmpFromFile, GivesWhatTheBytesInMemoryGive) {
    Dib topDown = Direct(1501, -900, 24, 61);
    Dib masked = Direct(700, 500, 32, 62, 3, { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 }, 108);
    Dib rle8 = LongRunLength(8, 3000, 1000, 63);
    Dib rle8Cut = rle8;
    rle8Cut.Pixels.resize(rle8.Pixels.size() - 1000);
    // A row of 1501 pixels is 4503 bytes and one of padding. Dropping the file's last byte
    // therefore loses no pixel and the file still opens, while dropping 4504 bytes loses a whole
    // row.
    const std::string bottomUp = testdib::BmpFile(Direct(1501, 900, 24, 60));
    const std::string jpeg = ReadFixture("plasma.jpg");
    const std::string png = QtPng(800, 600, true);
    const std::string endsEarly = "The BMP file is incomplete: its picture data ends early.";
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Message; // empty: it opens
    } cases[] = {
        { "24-bit, bottom-up", bottomUp, "" },
        { "24-bit, the last row without its padding", bottomUp.substr(0, bottomUp.size() - 1), "" },
        { "24-bit, a row short", bottomUp.substr(0, bottomUp.size() - 4504), endsEarly },
        { "24-bit, top-down", testdib::BmpFile(topDown), "" },
        { "8-bit", testdib::BmpFile(Indexed(3001, 400, 8, 256, 64)), "" },
        { "1-bit", testdib::BmpFile(Indexed(9000, 1000, 1, 2, 65)), "" },
        { "16-bit 5-6-5 masks", testdib::BmpFile(Direct(1200, 600, 16, 66, 3, { 0xF800, 0x07E0, 0x001F })),
            "" },
        { "32-bit with alpha", testdib::BmpFile(masked), "" },
        { "RLE8", testdib::BmpFile(rle8), "" },
        { "RLE4", testdib::BmpFile(LongRunLength(4, 3000, 700, 67)), "" },
        { "RLE8 cut short past the head", testdib::BmpFile(rle8Cut), endsEarly },
        { "a wrapped JPEG", testdib::BmpFile(Wrapping(jpeg, 4, 24, 24)), "" },
        { "a wrapped JPEG cut short", testdib::BmpFile(Wrapping(jpeg.substr(0, jpeg.size() - 40), 4, 24, 24)),
            endsEarly },
        { "a wrapped PNG past the head", testdib::BmpFile(Wrapping(png, 5, 800, 600)), "" },
    };
    // The cut and the wrapped PNG must reach past the bytes held as the source's head, or their
    // cases would not test reading further into the file.
    ASSERT_GT(rle8Cut.Pixels.size(), pictures::Source::HeadBytes);
    ASSERT_GT(png.size(), pictures::Source::HeadBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The in-memory result is checked first, since the comparison with the file says only that
        // both routes agree and not that they are right.
        EXPECT_EQ(Load(c.Bytes, Background).Message, c.Message);
        EXPECT_TRUE(picturetest::FileGivesWhatMemoryGives(c.Bytes, Background));
    }
}

} // namespace
