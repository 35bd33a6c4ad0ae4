// JPEG XL files against an independent decode of fixtures libjxl makes here: lossless pictures
// give their source pixels, lossy ones exactly libjxl's own plain decode, the orientation
// turns them as libjxl itself would, 16-bit samples are rounded to the nearest 8-bit value, an
// animation gives its first frame, a lossy picture with an ICC profile comes out in sRGB. Bad
// files are refused with a reason, and libjxl's own traces never reach standard error.
#include "ExifOrientation.h"
#include "FileBytes.h"
#include "JxlFixtures.h"
#include "PixelConversion.h"
#include "pictures/Header.h"
#include "pictures/Load.h"
#include "pictures/Reader.h"
#include "pictures/Source.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QList>
#include <QTemporaryDir>

#include <jxl/decode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using test_support::JxlFile;
using test_support::JxlRequest;

const platform::Color Background = platform::Rgb(200, 60, 10);

const unsigned char* Bytes(const std::string& data) {
    return reinterpret_cast<const unsigned char*>(data.data());
}

pictures::PictureResult Load(const std::string& file) {
    return pictures::LoadPictureData(Bytes(file), file.size(), Background, pictures::PictureLimits {});
}

// Samples like a photograph's: smooth with some texture; with alpha, every kind of it.
std::vector<std::uint8_t> Samples(int width, int height, int channels, unsigned seed = 1) {
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * height * channels);
    std::uint32_t noise = seed * 2654435761u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            std::uint8_t* p = samples.data() + (static_cast<std::size_t>(y) * width + x) * channels;
            const int colours = channels >= 3 ? 3 : 1;
            for (int c = 0; c < colours; ++c)
                p[c]
                    = static_cast<std::uint8_t>(x * 9 + y * (c + 3) + ((noise >> (24 + c)) & 15) + seed * 50);
            if (channels == 2 || channels == 4)
                p[colours] = static_cast<std::uint8_t>(y % 3 == 0 ? 255 : y % 3 == 1 ? 0 : x * 41 + 7);
        }
    return samples;
}

// Samples (8 bits) as the window shows them over Background.
platform::Surface Shown(int width, int height, int channels, const std::uint8_t* samples) {
    platform::Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = samples + (static_cast<std::size_t>(y) * width + x) * channels;
            const int r = p[0];
            const int g = channels >= 3 ? p[1] : p[0];
            const int b = channels >= 3 ? p[2] : p[0];
            const int a = channels == 4 ? p[3] : channels == 2 ? p[1] : 255;
            s.SetPixel(x, y, pictures::BlendOver(r, g, b, a, Background));
        }
    return s;
}

// libjxl's own plain decode to 8-bit RGBA of the first frame, turned upright by libjxl.
platform::Surface LibjxlDecode(const std::string& file) {
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(decoder, Bytes(file), file.size());
    JxlDecoderCloseInput(decoder);
    const JxlPixelFormat format { 4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0 };
    JxlBasicInfo info {};
    std::vector<std::uint8_t> rgba;
    for (bool done = false; !done;) {
        switch (JxlDecoderProcessInput(decoder)) {
        case JXL_DEC_BASIC_INFO:
            JxlDecoderGetBasicInfo(decoder, &info);
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            rgba.resize(std::size_t { info.xsize } * info.ysize * 4);
            JxlDecoderSetImageOutBuffer(decoder, &format, rgba.data(), rgba.size());
            break;
        case JXL_DEC_FULL_IMAGE:
            done = true;
            break;
        default:
            ADD_FAILURE() << "libjxl could not decode the fixture";
            done = true;
            break;
        }
    }
    JxlDecoderDestroy(decoder);
    return rgba.empty() ? platform::Surface {}
                        : Shown(static_cast<int>(info.xsize), static_cast<int>(info.ysize), 4, rgba.data());
}

::testing::AssertionResult SamePixels(const platform::Surface& actual, const platform::Surface& expected) {
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return ::testing::AssertionFailure()
            << "size " << actual.Width() << " x " << actual.Height() << ", expected " << expected.Width()
            << " x " << expected.Height();
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            if (actual.GetPixel(x, y) != expected.GetPixel(x, y))
                return ::testing::AssertionFailure()
                    << "pixel " << x << ", " << y << " is " << std::hex << actual.GetPixel(x, y)
                    << ", expected " << expected.GetPixel(x, y);
    return ::testing::AssertionSuccess();
}

JxlRequest Request(int width, int height, int channels, bool lossless) {
    JxlRequest request;
    request.Width = width;
    request.Height = height;
    request.Channels = channels;
    request.Lossless = lossless;
    request.Frames = { Samples(width, height, channels) };
    return request;
}

TEST(JxlStill, LosslessGivesItsSourceAndLossyLibjxlsOwnDecode) {
    for (int channels : { 1, 2, 3, 4 })
        for (bool lossless : { true, false }) {
            SCOPED_TRACE(std::to_string(channels) + (lossless ? " channels, lossless" : " channels, lossy"));
            const JxlRequest request = Request(23, 17, channels, lossless);
            const std::string file = JxlFile(request);
            const pictures::PictureResult loaded = Load(file);
            ASSERT_TRUE(loaded.Ok()) << loaded.Message;
            EXPECT_TRUE(SamePixels(loaded.Image,
                lossless ? Shown(request.Width, request.Height, channels, request.Frames[0].data())
                         : LibjxlDecode(file)));
            const auto header = pictures::ReadPictureHeader(Bytes(file), file.size());
            ASSERT_TRUE(header);
            EXPECT_EQ(header->Kind, pictures::PictureKind::JpegXl);
            EXPECT_FALSE(header->Streams);
        }
}

// The loader turns the picture by the codestream's orientation after decoding; libjxl turning
// it itself is the independent reference.
TEST(JxlOrientation, TurnedAsLibjxlTurnsIt) {
    for (bool lossless : { true, false })
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(
                "orientation " + std::to_string(orientation) + (lossless ? ", lossless" : ", lossy"));
            JxlRequest request = Request(13, 6, 3, lossless);
            request.Orientation = orientation;
            const std::string file = JxlFile(request);
            const auto header = pictures::ReadPictureHeader(Bytes(file), file.size());
            ASSERT_TRUE(header);
            EXPECT_EQ(header->Orientation, orientation);
            EXPECT_EQ(header->Width, 13); // as stored
            const pictures::PictureResult loaded = Load(file);
            ASSERT_TRUE(loaded.Ok()) << loaded.Message;
            EXPECT_TRUE(SamePixels(loaded.Image, LibjxlDecode(file)));
        }
}

// 16-bit samples (colour and alpha) come to v * 255 / 65535 to the nearest: 129 is 0.502, so
// 1 and not the 0 that truncation would give.
TEST(JxlSixteenBits, SamplesAreRoundedToTheNearest) {
    const std::uint16_t values[] = { 0, 128, 129, 257, 32767, 32896, 65406, 65407, 65534, 65535 };
    const int count = static_cast<int>(std::size(values));
    JxlRequest request;
    request.Width = count;
    request.Height = 2;
    request.Channels = 4;
    request.SixteenBits = true;
    std::vector<std::uint16_t> words;
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < count; ++i) {
            const std::uint16_t v = values[i];
            // Row 0: the value in every colour, opaque; row 1: grey 65535 - v under alpha v.
            if (y == 0)
                words.insert(words.end(), { v, v, v, 65535 });
            else
                words.insert(words.end(), { static_cast<std::uint16_t>(65535 - v), 0, 0, v });
        }
    request.Frames = { std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(words.data()),
        reinterpret_cast<const std::uint8_t*>(words.data() + words.size())) };
    const pictures::PictureResult loaded = Load(JxlFile(request));
    ASSERT_TRUE(loaded.Ok()) << loaded.Message;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(values[i]);
        const int v = pictures::EightBitsOf(values[i]);
        EXPECT_EQ(loaded.Image.GetPixel(i, 0), platform::Rgb(v, v, v));
        EXPECT_EQ(loaded.Image.GetPixel(i, 1),
            pictures::BlendOver(
                pictures::EightBitsOf(static_cast<std::uint16_t>(65535 - values[i])), 0, 0, v, Background));
    }
    EXPECT_EQ(loaded.Image.GetPixel(2, 0), platform::Rgb(1, 1, 1));
    EXPECT_EQ(loaded.Image.GetPixel(7, 0), platform::Rgb(255, 255, 255));
}

TEST(JxlAnimation, GivesTheFirstFrame) {
    JxlRequest request = Request(21, 11, 4, true);
    request.Frames.push_back(Samples(21, 11, 4, 9));
    const std::string file = JxlFile(request);
    const pictures::PictureResult loaded = Load(file);
    ASSERT_TRUE(loaded.Ok()) << loaded.Message;
    EXPECT_TRUE(SamePixels(loaded.Image, Shown(21, 11, 4, request.Frames[0].data())));
}

// A lossy file whose colours are named by an ICC profile that the format's own encoding cannot
// name comes out in sRGB (libjxl by itself gives linear light, far too dark): close to what a
// colour transform from that profile makes of the source.
TEST(JxlColour, ALossyFileWithAnIccProfileComesOutInSrgb) {
    JxlRequest request = Request(32, 32, 3, false);
    QList<std::uint16_t> curve;
    for (int i = 0; i < 32; ++i)
        curve.append(static_cast<std::uint16_t>(std::lround(std::pow(i / 31.0, 1.7) * 65535)));
    const QColorSpace space(QColorSpace::Primaries::SRgb, curve);
    request.IccProfile = space.iccProfile().toStdString();
    ASSERT_FALSE(request.IccProfile.empty());
    const pictures::PictureResult loaded = Load(JxlFile(request));
    ASSERT_TRUE(loaded.Ok()) << loaded.Message;
    const QColorTransform toSrgb = space.transformationToColorSpace(QColorSpace::SRgb);
    const std::vector<std::uint8_t>& source = request.Frames[0];
    double difference = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const std::uint8_t* p = source.data() + (static_cast<std::size_t>(y) * 32 + x) * 3;
            const QRgb expected = toSrgb.map(qRgb(p[0], p[1], p[2]));
            const auto shown = static_cast<platform::Color>(loaded.Image.GetPixel(x, y));
            difference += std::abs(platform::RedOf(shown) - qRed(expected))
                + std::abs(platform::GreenOf(shown) - qGreen(expected))
                + std::abs(platform::BlueOf(shown) - qBlue(expected));
        }
    EXPECT_LT(difference / (32 * 32 * 3), 10.0);
}

// Everything written to standard error while it runs.
template <class Run> std::string StandardErrorOf(Run run) {
    std::fflush(stderr);
    char name[] = "/tmp/quillmarrow-stderr-XXXXXX";
    const int capture = mkstemp(name);
    const int saved = dup(2);
    dup2(capture, 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text(static_cast<std::size_t>(lseek(capture, 0, SEEK_END)), '\0');
    pread(capture, text.data(), text.size(), 0);
    close(capture);
    unlink(name);
    return text;
}

TEST(JxlDamage, CutAndDamagedFilesAreRefusedSilently) {
    const std::string ends = "The JPEG XL file is incomplete or damaged: its data ends early.";
    for (bool lossless : { true, false }) {
        SCOPED_TRACE(lossless ? "lossless" : "lossy");
        const std::string file = JxlFile(Request(64, 48, 4, lossless));
        const std::string printed = StandardErrorOf([&] {
            for (std::size_t cut :
                { file.size() - 1, file.size() / 2, std::size_t { 12 }, std::size_t { 3 } }) {
                SCOPED_TRACE("cut to " + std::to_string(cut));
                const pictures::PictureResult loaded = Load(file.substr(0, cut));
                EXPECT_EQ(loaded.Error, pictures::PictureError::Damaged);
                EXPECT_EQ(loaded.Message, ends);
                EXPECT_EQ(loaded.Image.Width(), 0);
            }
            for (std::size_t at = 8; at < file.size(); at += file.size() / 60) {
                std::string damaged = file;
                damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
                const pictures::PictureResult loaded = Load(damaged);
                if (loaded.Ok()) {
                    EXPECT_EQ(loaded.Image.Width(), 64);
                } else {
                    EXPECT_EQ(loaded.Image.Width(), 0);
                    EXPECT_TRUE(loaded.Message.rfind("The JPEG XL file is damaged: ", 0) == 0
                        || loaded.Message == ends)
                        << loaded.Message;
                }
            }
        });
        EXPECT_EQ(printed, "");
    }
}

// A file read in order, a chunk at a time, gives what its bytes in memory give (libjxl fed the
// whole file at once): the same picture, or the same refusal. The picture takes three chunks
// of 1 MiB.
TEST(JxlSource, AFileReadInChunksGivesWhatItsBytesInMemoryGive) {
    JxlRequest big = Request(1100, 1000, 4, true);
    big.Effort = 1;
    const std::string file = JxlFile(big);
    ASSERT_GT(file.size(), std::size_t { 2 } << 20) << "too small for three chunks";
    std::string damaged = file;
    damaged[file.size() * 3 / 4] = static_cast<char>(damaged[file.size() * 3 / 4] ^ 0x5A);
    JxlRequest animation = Request(21, 11, 4, true);
    animation.Frames.push_back(Samples(21, 11, 4, 9));
    const std::string animated = JxlFile(animation);
    const struct {
        const char* Name;
        std::string File;
    } files[] = {
        { "whole", file },
        { "cut in its first chunk", file.substr(0, 400000) },
        { "cut in its second chunk", file.substr(0, 1500000) },
        { "cut in its third chunk", file.substr(0, 2100000) },
        { "cut before its last byte", file.substr(0, file.size() - 1) },
        { "damaged in its last chunk", damaged },
        { "animation cut after its first frame", animated.substr(0, animated.size() - 20) },
    };
    QTemporaryDir folder;
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        const std::string path = folder.filePath("picture.jxl").toStdString();
        test_support::WriteFileBytes(path, f.File);
        const pictures::PictureResult read
            = pictures::LoadPicture(path, Background, pictures::PictureLimits {});
        const pictures::PictureResult inMemory = Load(f.File);
        EXPECT_EQ(read.Error, inMemory.Error);
        EXPECT_EQ(read.Message, inMemory.Message);
        EXPECT_TRUE(SamePixels(read.Image, inMemory.Image));
    }
}

// Rows read without the whole picture gathered into a surface of the caller's, a few at a
// time, are the whole picture's rows (before its turn).
TEST(JxlSource, RowsReadAFewAtATimeAreTheWholePicturesRows) {
    const std::string file = JxlFile(Request(37, 29, 4, false));
    const pictures::PictureResult whole = Load(file);
    ASSERT_TRUE(whole.Ok()) << whole.Message;
    pictures::Source source = pictures::Source::FromMemory(Bytes(file), file.size());
    pictures::PictureResult failure;
    const auto reader = pictures::PictureReader::Open(source, Background, {}, failure);
    ASSERT_TRUE(reader) << failure.Message;
    platform::Surface read(37, 29);
    for (int y = 0; y < 29; y += 5) {
        std::uint32_t* rows[5];
        for (int i = 0; i < 5; ++i)
            rows[i] = read.Bits() + static_cast<std::size_t>(std::min(y + i, 28)) * 37;
        ASSERT_EQ(reader->ReadRows(rows, 5), std::min(5, 29 - y));
    }
    EXPECT_EQ(reader->ReadRows(nullptr, 1), 0);
    EXPECT_TRUE(reader->Finish());
    EXPECT_TRUE(SamePixels(read, whole.Image));
}

// The codestream's size header, written bit by bit (least significant first): a side over the
// limit is refused from it alone.
TEST(JxlLimits, ASideOverTheLimitIsRefusedFromTheHeader) {
    std::string file;
    int bits = 0;
    auto put = [&](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i, ++bits) {
            if (bits % 8 == 0)
                file += '\0';
            if ((value >> i) & 1)
                file.back() = static_cast<char>(file.back() | (1 << (bits % 8)));
        }
    };
    put(0x0AFF, 16); // the signature, FF 0A
    put(0, 1); // sides not multiples of 8
    put(2, 2); // height - 1 in 18 bits
    put(39, 18);
    put(0, 3); // no aspect ratio: the width follows
    put(2, 2);
    put(59999, 18);
    put(1, 1); // all the image metadata at its defaults
    const pictures::PictureResult loaded = Load(file);
    EXPECT_EQ(loaded.Error, pictures::PictureError::TooLarge);
    EXPECT_EQ(loaded.Message, "The picture is 60000 x 40 pixels; at most 32767 on a side can be opened.");
}

} // namespace
