#include "FifoRescue.h"
#include "pictures/Load.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {

using pictures::LoadPicture;
using pictures::PictureError;
using platform::Rgb;

std::string Fixture(const char* name) {
    return std::string(QUILLMARROW_TEST_DATA) + "/pictures/" + name;
}

QByteArray ReadFixture(const char* name) {
    QFile file(QString::fromStdString(Fixture(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

int MaxChannelError(std::int64_t got, platform::Color expected) {
    auto c = static_cast<platform::Color>(got);
    return std::max({ std::abs(platform::RedOf(c) - platform::RedOf(expected)),
        std::abs(platform::GreenOf(c) - platform::GreenOf(expected)),
        std::abs(platform::BlueOf(c) - platform::BlueOf(expected)) });
}

class PictureFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    std::string Write(const char* name, const QByteArray& bytes) {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName().toStdString();
    }
};

TEST(PictureLoad, BmpGivesExactPixels) {
    auto result = LoadPicture(Fixture("tiny.bmp"));
    ASSERT_TRUE(result.Ok()) << result.Message;
    ASSERT_EQ(result.Image.Width(), 5);
    ASSERT_EQ(result.Image.Height(), 3);
    EXPECT_EQ(result.Image.GetPixel(0, 0), Rgb(200, 100, 50));
    EXPECT_EQ(result.Image.GetPixel(4, 2), Rgb(0, 255, 0));
    EXPECT_EQ(result.Image.GetPixel(2, 1), Rgb(10, 20, 30));
    EXPECT_TRUE(result.Message.empty());
}

TEST(PictureLoad, JpegGivesCloseColours) {
    auto result = LoadPicture(Fixture("tiny.jpg"));
    ASSERT_TRUE(result.Ok()) << result.Message;
    ASSERT_EQ(result.Image.Width(), 8);
    ASSERT_EQ(result.Image.Height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_LE(MaxChannelError(result.Image.GetPixel(x, y), Rgb(200, 40, 40)), 4);
}

TEST(PictureLoad, GifGivesPalettePixels) {
    auto result = LoadPicture(Fixture("tiny.gif"));
    ASSERT_TRUE(result.Ok()) << result.Message;
    ASSERT_EQ(result.Image.Width(), 5);
    ASSERT_EQ(result.Image.Height(), 4);
    EXPECT_EQ(result.Image.GetPixel(0, 0), Rgb(0, 0, 255));
    EXPECT_EQ(result.Image.GetPixel(1, 1), Rgb(255, 0, 0));
    EXPECT_EQ(result.Image.GetPixel(2, 3), Rgb(0, 255, 0));
}

TEST(PictureLoad, TransparentPixelsTakeTheBackground) {
    auto result = LoadPicture(Fixture("transparent.gif"), Rgb(1, 2, 3));
    ASSERT_TRUE(result.Ok()) << result.Message;
    EXPECT_EQ(result.Image.GetPixel(0, 0), Rgb(1, 2, 3));
    EXPECT_EQ(result.Image.GetPixel(3, 3), Rgb(0, 255, 0));
}

TEST(PictureLoad, IconGivesItsLargestImage) {
    // The file holds a 16 x 16 yellow image first and a 32 x 32 blue one second.
    auto result = LoadPicture(Fixture("icon-16-then-32.ico"));
    ASSERT_TRUE(result.Ok()) << result.Message;
    EXPECT_EQ(result.Image.Width(), 32);
    EXPECT_EQ(result.Image.Height(), 32);
    EXPECT_EQ(result.Image.GetPixel(5, 5), Rgb(0, 0, 255));
}

TEST(PictureLoad, KindComesFromContentNotName) {
    auto jpeg = LoadPicture(Fixture("jpeg-named.bmp"));
    ASSERT_TRUE(jpeg.Ok()) << jpeg.Message;
    EXPECT_EQ(jpeg.Image.Width(), 7);
    EXPECT_LE(MaxChannelError(jpeg.Image.GetPixel(3, 1), Rgb(90, 80, 70)), 4);

    auto png = LoadPicture(Fixture("png-named.jpg"));
    ASSERT_TRUE(png.Ok()) << png.Message;
    EXPECT_EQ(png.Image.Width(), 6);
    EXPECT_EQ(png.Image.GetPixel(5, 4), Rgb(10, 200, 10)); // its gAMA chunk is not applied
}

// A GIF with a screen descriptor and a trailer but no image in between.
QByteArray FramelessGif() {
    return QByteArray("GIF89a\x05\x00\x04\x00\x00\x00\x00\x3B", 14);
}

QByteArray WithUint32(QByteArray bytes, int at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// The GIF's screen and first image descriptor with another size.
QByteArray GifClaiming(int width, int height) {
    QByteArray bytes = ReadFixture("tiny.gif");
    auto put16 = [&bytes](int at, int value) {
        bytes[at] = static_cast<char>(value);
        bytes[at + 1] = static_cast<char>(value >> 8);
    };
    put16(6, width);
    put16(8, height);
    const int image = bytes.indexOf(',');
    EXPECT_GT(image, 0);
    put16(image + 5, width);
    put16(image + 7, height);
    return bytes;
}

// The JPEG's frame header (SOF0) with another size.
QByteArray JpegClaiming(int width, int height) {
    QByteArray bytes = ReadFixture("tiny.jpg");
    int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    bytes[sof + 5] = static_cast<char>(height >> 8);
    bytes[sof + 6] = static_cast<char>(height);
    bytes[sof + 7] = static_cast<char>(width >> 8);
    bytes[sof + 8] = static_cast<char>(width);
    return bytes;
}

TEST_F(PictureFileTest, BadFilesGiveTheirErrorAndNoImage) {
    const QByteArray bmp = ReadFixture("tiny.bmp");
    const QByteArray plasma = ReadFixture("plasma.jpg");
    const QByteArray gif = ReadFixture("tiny.gif");
    struct Case {
        const char* Name;
        QByteArray Content;
        PictureError Expected;
    } cases[] = {
        { "zero bytes", {}, PictureError::Empty },
        { "text", "hello, world", PictureError::UnsupportedKind },
        { "truncated JPEG scan", plasma.left(plasma.size() * 2 / 3), PictureError::Damaged },
        { "JPEG without its end marker", plasma.left(plasma.size() - 2), PictureError::Damaged },
        { "JPEG header only", plasma.left(100), PictureError::Damaged },
        { "BMP signature only", "BM", PictureError::Damaged },
        { "BMP with a bad header", WithUint32(bmp, 14, 77), PictureError::Damaged },
        { "BMP cut short", bmp.left(bmp.size() - 20), PictureError::Damaged },
        { "GIF with no frames", FramelessGif(), PictureError::Damaged },
        { "GIF cut short", gif.left(gif.size() - 12), PictureError::Damaged },
        { "icon directory only", QByteArray("\0\0\1\0\1\0", 6), PictureError::Damaged },
        { "BMP claiming 60000 x 60000", WithUint32(WithUint32(bmp, 18, 60000), 22, 60000),
            PictureError::TooLarge },
        { "JPEG claiming 60000 x 60000", JpegClaiming(60000, 60000), PictureError::TooLarge },
        { "JPEG claiming 40000 x 10", JpegClaiming(40000, 10), PictureError::TooLarge },
        { "GIF claiming 60000 x 60000", GifClaiming(60000, 60000), PictureError::TooLarge },
        { "JPEG claiming 32768 x 1", JpegClaiming(32768, 1), PictureError::TooLarge },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto start = std::chrono::steady_clock::now();
        auto result = LoadPicture(Write("bad.pic", c.Content));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.Error, c.Expected) << result.Message;
        EXPECT_FALSE(result.Ok());
        EXPECT_FALSE(result.Message.empty());
        EXPECT_EQ(result.Image.Width(), 0);
        // A refused size is refused from the header, without decoding anything large.
        if (c.Expected == PictureError::TooLarge) {
            EXPECT_LT(elapsed, std::chrono::seconds(2));
        }
    }
}

TEST_F(PictureFileTest, MissingAndUnreadablePaths) {
    EXPECT_EQ(LoadPicture(dir_.filePath("missing.bmp").toStdString()).Error, PictureError::FileMissing);
    EXPECT_EQ(
        LoadPicture(dir_.filePath("no-folder/missing.bmp").toStdString()).Error, PictureError::FileMissing);
    EXPECT_EQ(LoadPicture("").Error, PictureError::FileMissing);
    auto folder = LoadPicture(dir_.path().toStdString());
    EXPECT_EQ(folder.Error, PictureError::Unreadable);
    EXPECT_NE(folder.Message.find("folder"), std::string::npos) << folder.Message;

    // A FIFO is refused at once rather than waited on for a writer.
    const std::string fifo = dir_.filePath("pipe.jpg").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pictures::PictureResult fromFifo;
    EXPECT_FALSE(test_support::NeededAWriterOn(fifo, [&] { fromFifo = LoadPicture(fifo); }));
    EXPECT_EQ(fromFifo.Error, PictureError::Unreadable);
    EXPECT_NE(fromFifo.Message.find("not a regular file"), std::string::npos) << fromFifo.Message;
}

TEST_F(PictureFileTest, LargestAllowedSidePassesTheSizeCheck) {
    // 32767 x 1 is within the limits: it must get past the size check and decode.
    auto result = LoadPicture(Write("wide.jpg", JpegClaiming(32767, 1)));
    EXPECT_NE(result.Error, PictureError::TooLarge) << result.Message;
}

} // namespace
