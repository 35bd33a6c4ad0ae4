// WebP files against an independent decode of fixtures libwebp makes here: lossless pictures
// give their source pixels, lossy ones exactly libwebp's own plain decode, transparency is
// blended over the background, an animation gives its first frame, the EXIF chunk turns the
// picture, and the band reader gives the loader's rows. Bad files are refused with a reason.
#include "BandReading.h"
#include "ExifOrientation.h"
#include "FileBytes.h"
#include "PixelConversion.h"
#include "WebpFixtures.h"
#include "pictures/Header.h"
#include "pictures/Load.h"
#include "pictures/Source.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::PhotoRgba;
using test_support::RgbaPicture;

const platform::Color Background = platform::Rgb(30, 140, 230);

const unsigned char* Bytes(const std::string& data) {
    return reinterpret_cast<const unsigned char*>(data.data());
}

pictures::PictureResult Load(const std::string& file) {
    return pictures::LoadPictureData(Bytes(file), file.size(), Background, pictures::PictureLimits {});
}

// R, G, B, A bytes as the window shows them over Background.
platform::Surface Blended(int width, int height, const std::uint8_t* rgba) {
    platform::Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
            s.SetPixel(x, y, pictures::BlendOver(p[0], p[1], p[2], p[3], Background));
        }
    return s;
}

// libwebp's own plain decode of a still file, over Background.
platform::Surface LibwebpDecode(const std::string& file) {
    int width = 0;
    int height = 0;
    std::uint8_t* rgba = WebPDecodeRGBA(Bytes(file), file.size(), &width, &height);
    EXPECT_NE(rgba, nullptr);
    if (rgba == nullptr)
        return {};
    platform::Surface s = Blended(width, height, rgba);
    WebPFree(rgba);
    return s;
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

TEST(WebpStill, LosslessGivesItsSourceAndLossyLibwebpsOwnDecode) {
    const RgbaPicture opaque = PhotoRgba(37, 23, false);
    const RgbaPicture transparent = PhotoRgba(29, 18, true);
    const struct {
        const char* Name;
        std::string File;
        platform::Surface Expected;
    } cases[] = {
        { "lossless", test_support::WebpLossless(opaque),
            Blended(opaque.Width, opaque.Height, opaque.Rgba.data()) },
        { "lossless with alpha", test_support::WebpLossless(transparent),
            Blended(transparent.Width, transparent.Height, transparent.Rgba.data()) },
        { "lossy", test_support::WebpLossy(opaque), {} },
        { "lossy with alpha", test_support::WebpLossy(transparent), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const pictures::PictureResult loaded = Load(c.File);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        EXPECT_TRUE(SamePixels(loaded.Image, c.Expected.Width() > 0 ? c.Expected : LibwebpDecode(c.File)));
        const auto header = pictures::ReadPictureHeader(Bytes(c.File), c.File.size());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->Kind, pictures::PictureKind::WebP);
        EXPECT_TRUE(header->Streams);
    }
}

// The first frame where its offsets put it, on a canvas that is clear elsewhere, as libwebp's
// animation decoder shows it at the start; the frames after it change nothing.
TEST(WebpAnimation, GivesTheFirstFrameOnItsCanvas) {
    const RgbaPicture first = PhotoRgba(12, 9, true, 3);
    const RgbaPicture second = PhotoRgba(20, 16, false, 4);
    for (bool lossless : { true, false }) {
        SCOPED_TRACE(lossless ? "lossless frames" : "lossy frames");
        auto encode = [&](const RgbaPicture& p) {
            return lossless ? test_support::WebpLossless(p) : test_support::WebpLossy(p);
        };
        const std::string file
            = test_support::WebpAnimation(20, 16, { { encode(first), 4, 6 }, { encode(second), 0, 0 } });

        const WebPData data { reinterpret_cast<const std::uint8_t*>(file.data()), file.size() };
        WebPAnimDecoderOptions options;
        ASSERT_TRUE(WebPAnimDecoderOptionsInit(&options));
        options.color_mode = MODE_RGBA;
        WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
        ASSERT_NE(decoder, nullptr);
        std::uint8_t* canvas = nullptr;
        int timestamp = 0;
        ASSERT_TRUE(WebPAnimDecoderGetNext(decoder, &canvas, &timestamp));
        const platform::Surface expected = Blended(20, 16, canvas);
        WebPAnimDecoderDelete(decoder);

        const pictures::PictureResult loaded = Load(file);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        EXPECT_TRUE(SamePixels(loaded.Image, expected));
        EXPECT_EQ(loaded.Image.GetPixel(0, 0), Background);
        EXPECT_FALSE(pictures::ReadPictureHeader(Bytes(file), file.size())->Streams);
    }
}

TEST(WebpOrientation, TheExifChunkTurnsThePicture) {
    const RgbaPicture source = PhotoRgba(7, 4, false);
    const std::string plain = test_support::WebpLossless(source);
    const pictures::PictureResult upright = Load(plain);
    ASSERT_TRUE(upright.Ok()) << upright.Message;
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const char* prefix : { "", "Exif\0\0" }) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) + (*prefix ? " after Exif\\0\\0" : ""));
            const std::string file = test_support::WebpWithExif(
                plain, std::string(prefix, *prefix ? 6 : 0) + test_support::ExifTiff(orientation));
            platform::Surface expected = upright.Image;
            pictures::ApplyExifOrientation(expected, orientation);
            const pictures::PictureResult loaded = Load(file);
            ASSERT_TRUE(loaded.Ok()) << loaded.Message;
            EXPECT_TRUE(SamePixels(loaded.Image, expected));
            const auto header = pictures::ReadPictureHeader(Bytes(file), file.size());
            ASSERT_TRUE(header);
            EXPECT_EQ(header->Orientation, orientation);
            EXPECT_EQ(header->Streams, orientation == 1);
        }
    // A damaged or empty EXIF chunk leaves the picture as it is stored.
    EXPECT_TRUE(SamePixels(Load(test_support::WebpWithExif(plain, "II*\0garbage")).Image, upright.Image));
    std::string empty = test_support::WebpWithExif(plain, "X");
    empty = empty.substr(0, empty.rfind("EXIF") + 4) + std::string(4, '\0');
    const std::size_t riff = empty.size() - 8;
    for (int i = 0; i < 4; ++i)
        empty[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
    EXPECT_TRUE(SamePixels(Load(empty).Image, upright.Image));
}

// Without an EXIF chunk, XMP's tiff:Orientation turns the picture; the EXIF chunk wins over it.
TEST(WebpOrientation, XmpTurnsThePictureUnlessAnExifChunkDoes) {
    const RgbaPicture source = PhotoRgba(7, 4, false);
    const std::string plain = test_support::WebpLossless(source);
    const pictures::PictureResult upright = Load(plain);
    ASSERT_TRUE(upright.Ok()) << upright.Message;
    const auto xmp = [](const std::string& orientation) {
        return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
               "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Orientation='"
            + orientation + "'/></rdf:RDF></x:xmpmeta>";
    };
    const struct {
        const char* Name;
        std::string File;
        int Orientation;
    } cases[] = {
        { "XMP alone", test_support::WebpWithChunk(plain, "XMP ", xmp("6")), 6 },
        { "XMP and EXIF",
            test_support::WebpWithExif(
                test_support::WebpWithChunk(plain, "XMP ", xmp("6")), test_support::ExifTiff(3)),
            3 },
        { "XMP and an EXIF chunk of no orientation",
            test_support::WebpWithExif(test_support::WebpWithChunk(plain, "XMP ", xmp("6")), "II*\0garbage"),
            1 },
        { "XMP of no orientation", test_support::WebpWithChunk(plain, "XMP ", xmp("0")), 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::Surface expected = upright.Image;
        pictures::ApplyExifOrientation(expected, c.Orientation);
        const pictures::PictureResult loaded = Load(c.File);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        EXPECT_TRUE(SamePixels(loaded.Image, expected));
        const auto header = pictures::ReadPictureHeader(Bytes(c.File), c.File.size());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->Orientation, c.Orientation);
    }
}

TEST(WebpDamage, CutAndDamagedFilesAreRefusedWithAReason) {
    const std::string ends = "The WebP file is incomplete or damaged: its data ends early.";
    for (const std::string& file : { test_support::WebpLossy(PhotoRgba(64, 48, true)),
             test_support::WebpLossless(PhotoRgba(64, 48, true)),
             test_support::WebpAnimation(40, 30,
                 { { test_support::WebpLossy(PhotoRgba(40, 30, false)), 0, 0 },
                     { test_support::WebpLossy(PhotoRgba(40, 30, false, 2)), 0, 0 } }) }) {
        for (std::size_t cut : { file.size() - 1, file.size() * 2 / 3, file.size() / 3, std::size_t { 40 },
                 std::size_t { 20 } }) {
            SCOPED_TRACE("cut to " + std::to_string(cut) + " of " + std::to_string(file.size()));
            const pictures::PictureResult loaded = Load(file.substr(0, cut));
            EXPECT_EQ(loaded.Error, pictures::PictureError::Damaged);
            EXPECT_EQ(loaded.Message, ends);
            EXPECT_EQ(loaded.Image.Width(), 0);
        }
        // Bytes changed inside the image data: refused, or (where the change lands on something
        // the decoder does not check) a whole picture, never a crash or a half one.
        for (std::size_t at = 30; at < file.size(); at += 29) {
            std::string damaged = file;
            damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
            const pictures::PictureResult loaded = Load(damaged);
            if (!loaded.Ok()) {
                EXPECT_EQ(loaded.Image.Width(), 0);
                EXPECT_TRUE(
                    loaded.Message.rfind("The WebP file is damaged: ", 0) == 0 || loaded.Message == ends)
                    << loaded.Message;
            } else {
                EXPECT_EQ(loaded.Image.Width() * loaded.Image.Height(),
                    Load(file).Image.Width() * Load(file).Image.Height());
            }
        }
    }
}

// Chunks before the picture that reach past a file source's head (here one of no kind libwebp
// knows, which it skips): the header is read from as much of the file as it takes, so that a
// lossless picture is known as one and its memory counted, and the file gives the pixels the
// same bytes in memory give, whole or streamed.
TEST(WebpHeader, IsFoundBeyondTheHeadOfAFile) {
    const std::string plain = test_support::WebpWithExif(
        test_support::WebpLossless(PhotoRgba(120, 80, true)), test_support::ExifTiff(1));
    ASSERT_EQ(plain.substr(12, 4), "VP8X");
    std::string file = plain.substr(0, 30) + "ZZZZ";
    const std::uint32_t skipped = static_cast<std::uint32_t>(pictures::Source::HeadBytes) + 4000;
    for (int i = 0; i < 4; ++i)
        file += static_cast<char>((skipped >> (8 * i)) & 0xFF);
    file += std::string(skipped, '\x5A') + plain.substr(30);
    const std::uint32_t riff = static_cast<std::uint32_t>(file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
    QTemporaryDir dir;
    const std::string path = dir.filePath("far.webp").toStdString();
    test_support::WriteFileBytes(path, file);

    const pictures::PictureResult expected = Load(plain);
    ASSERT_TRUE(expected.Ok()) << expected.Message;
    const pictures::PictureResult fromMemory = Load(file);
    ASSERT_TRUE(fromMemory.Ok()) << fromMemory.Message;
    EXPECT_TRUE(SamePixels(fromMemory.Image, expected.Image));
    const pictures::PictureResult fromFile
        = pictures::LoadPicture(path, Background, pictures::PictureLimits {});
    ASSERT_TRUE(fromFile.Ok()) << fromFile.Message;
    EXPECT_TRUE(SamePixels(fromFile.Image, expected.Image));

    auto stream = pictures::Source::OpenFile(path);
    auto reader = picturetest::StartBandReader(stream, Background, pictures::PictureLimits {});
    ASSERT_TRUE(reader);
    // libwebp's own copy of the picture, and the file's bytes, which its decoder reads in place.
    EXPECT_GE(reader->Header().DecoderBytes, 4u * 120 * 80 + file.size());
    std::vector<std::uint32_t> row(120);
    std::uint32_t* rows[] = { row.data() };
    for (int y = 0; y < 80; ++y) {
        ASSERT_EQ(reader->ReadRows(rows, 1), 1) << reader->Message();
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(row[x], expected.Image.GetPixel(x, y)) << x << ", " << y;
    }
    EXPECT_TRUE(reader->Finish()) << reader->Message();

    // Cut inside the skipped chunk: the data ends early, from a file as from memory.
    const std::string cut = file.substr(0, pictures::Source::HeadBytes + 100);
    test_support::WriteFileBytes(path, cut);
    EXPECT_EQ(pictures::LoadPicture(path, Background, pictures::PictureLimits {}).Message,
        "The WebP file is incomplete or damaged: its data ends early.");
}

// An extended header names a canvas of any size up to 2^24 on a side: one over the limit is
// refused from the header, before anything of its size is held.
TEST(WebpLimits, ACanvasOverTheLimitIsRefusedFromTheHeader) {
    auto vp8x = [](int width, int height, bool animated) {
        std::string file("RIFF\0\0\0\0WEBPVP8X\x0A\0\0\0", 20);
        file += static_cast<char>(animated ? 0x02 : 0x00);
        file += std::string(3, '\0');
        for (int side : { width - 1, height - 1 })
            for (int i = 0; i < 3; ++i)
                file += static_cast<char>((side >> (8 * i)) & 0xFF);
        const std::size_t riff = file.size() - 8;
        for (int i = 0; i < 4; ++i)
            file[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
        return file;
    };
    for (bool animated : { false, true }) {
        SCOPED_TRACE(animated ? "animated" : "still");
        const pictures::PictureResult loaded = Load(vp8x(60000, 40, animated));
        EXPECT_EQ(loaded.Error, pictures::PictureError::TooLarge);
        EXPECT_EQ(loaded.Message, "The picture is 60000 x 40 pixels; at most 32767 on a side can be opened.");
    }
    EXPECT_EQ(
        Load(vp8x(300, 200, false)).Message, "The WebP file is incomplete or damaged: its data ends early.");
}

std::vector<std::uint32_t> ReadAllRows(pictures::PictureReader& reader, bool& failed) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(reader.Width()) * reader.Height());
    failed = false;
    for (int y = 0; y < reader.Height() && !failed;) {
        std::uint32_t* rows[5];
        const int count = std::min(5, reader.Height() - y);
        for (int i = 0; i < count; ++i)
            rows[i] = pixels.data() + static_cast<std::size_t>(y + i) * reader.Width();
        const int got = reader.ReadRows(rows, count);
        failed = got <= 0;
        y += std::max(got, 0);
    }
    failed = failed || !reader.Finish();
    for (std::uint32_t& p : pixels)
        p &= 0x00FFFFFFu;
    return pixels;
}

// A stream gives the rows the loader gives, for every kind of still file, with its EXIF chunk
// read from after the picture. A cut file is left to the loader, and a damaged one never gives
// what the loader would not.
TEST(WebpBands, StreamGivesTheLoadersRowsAndRefusesACutFile) {
    const std::string upright = test_support::ExifTiff(1);
    const std::string files[] = {
        test_support::WebpLossy(PhotoRgba(300, 70, false)),
        test_support::WebpLossy(PhotoRgba(211, 90, true)),
        test_support::WebpLossless(PhotoRgba(260, 75, true)),
        test_support::WebpWithExif(test_support::WebpLossless(PhotoRgba(40, 30, false)), upright),
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file.size());
        const pictures::PictureResult loaded = Load(file);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        auto stream = pictures::Source::FromMemory(Bytes(file), file.size());
        auto reader = picturetest::StartBandReader(stream, Background, pictures::PictureLimits {});
        ASSERT_TRUE(reader);
        bool failed = false;
        const std::vector<std::uint32_t> rows = ReadAllRows(*reader, failed);
        ASSERT_FALSE(failed) << reader->Message();
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), loaded.Image.Bits()));

        // The RIFF header says the file is longer: the loader gets it, and refuses it.
        const std::string cut = file.substr(0, file.size() * 3 / 4);
        auto cutStream = pictures::Source::FromMemory(Bytes(cut), cut.size());
        EXPECT_FALSE(picturetest::StartBandReader(cutStream, Background, pictures::PictureLimits {}));
        // Damage the stream finds fails it; damage it does not find leaves the loader's pixels.
        for (std::size_t at = 40; at < file.size(); at += file.size() / 7) {
            std::string damaged = file;
            damaged[at] = static_cast<char>(damaged[at] ^ 0x21);
            auto damagedStream = pictures::Source::FromMemory(Bytes(damaged), damaged.size());
            auto damagedReader
                = picturetest::StartBandReader(damagedStream, Background, pictures::PictureLimits {});
            if (!damagedReader)
                continue;
            const std::vector<std::uint32_t> damagedRows = ReadAllRows(*damagedReader, failed);
            if (failed)
                continue;
            const pictures::PictureResult whole = Load(damaged);
            ASSERT_TRUE(whole.Ok()) << "streamed where the loader refuses: " << whole.Message;
            EXPECT_TRUE(std::equal(damagedRows.begin(), damagedRows.end(), whole.Image.Bits()));
        }
    }
    // Turned, or animated: the loader's.
    const std::string turned = test_support::WebpWithExif(
        test_support::WebpLossy(PhotoRgba(30, 20, false)), test_support::ExifTiff(6));
    auto turnedStream = pictures::Source::FromMemory(Bytes(turned), turned.size());
    EXPECT_FALSE(picturetest::StartBandReader(turnedStream, Background, pictures::PictureLimits {}));
}

} // namespace
