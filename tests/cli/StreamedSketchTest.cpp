// A picture sketched while it is decoded gives exactly what the whole-picture route gives, and
// both give the window's sketch, for every pattern, effect and reduction; the pictures that
// cannot stream take the whole-picture route. Every output kind holds the same pixels: a PNG
// decodes to the bitmap's, and a JPEG has the very bytes the converter makes from the bitmap.
#include "CliTestSupport.h"
#include "ConverterLibrary.h"
#include "ExifOrientation.h"
#include "SketchJob.h"
#include "pictures/Load.h"

#include "FileBytes.h"
#if !defined(QUILLMARROW_WITHOUT_JXL)
#include "JxlFixtures.h"
#endif
#include "PngBuilder.h"
#include "PngChunks.h"
#include "TiffBuilder.h"
#include "WebpFixtures.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <png.h>

namespace {

using namespace clitest;
using cli::OutputKind;
using cli::SketchRoute;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// A JPEG whose EXIF data asks for a quarter turn clockwise (orientation 6), its block right
// after the start-of-image marker.
QByteArray TurnedJpeg(const QByteArray& jpeg) {
    // Big-endian TIFF with one directory entry: Orientation (0x0112), SHORT, 1, value 6.
    const QByteArray tiff("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment += static_cast<char>((payload.size() + 2) >> 8);
    segment += static_cast<char>((payload.size() + 2) & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// The picture's pixels as R, G, B, A bytes, for the WebP and JPEG XL encoders.
test_support::RgbaPicture RgbaOf(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    test_support::RgbaPicture picture { rgba.width(), rgba.height(), {} };
    for (int y = 0; y < rgba.height(); ++y)
        picture.Rgba.insert(
            picture.Rgba.end(), rgba.constScanLine(y), rgba.constScanLine(y) + rgba.width() * 4);
    return picture;
}

#if !defined(QUILLMARROW_WITHOUT_JXL)
std::string JxlOf(const QImage& image, bool lossless, int orientation = 1) {
    test_support::JxlRequest request;
    request.Width = image.width();
    request.Height = image.height();
    request.Channels = 4;
    request.Lossless = lossless;
    request.Orientation = orientation;
    request.Frames = { RgbaOf(image).Rgba };
    return test_support::JxlFile(request);
}
#endif

// The data cut in the middle of its scans, closed by an end-of-image marker: complete by its
// markers, damaged to the decoder.
QByteArray CutShort(const QByteArray& jpeg) {
    return jpeg.left(jpeg.size() * 3 / 5) + QByteArray("\xFF\xD9", 2);
}

// A PNG of the picture in the colour type and bit depth given: 16-bit samples carry low bits
// that rounding sees, alpha varies across the picture, and exif (when given) goes in an eXIf
// chunk before the image data.
std::string PngOf(
    const QImage& image, int colorType, int bitDepth, bool interlaced = false, const std::string& exif = {}) {
    testpng::PngPicture png;
    png.Width = image.width();
    png.Height = image.height();
    png.ColorType = colorType;
    png.BitDepth = bitDepth;
    png.Interlaced = interlaced;
    png.ExifBefore = exif;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            std::vector<int> channels;
            if (colorType & PNG_COLOR_MASK_COLOR)
                channels = { qRed(c), qGreen(c), qBlue(c) };
            else
                channels = { qGray(c) };
            if (colorType & PNG_COLOR_MASK_ALPHA)
                channels.push_back((x * 5 + y * 3) % 256);
            for (const int v : channels)
                png.Samples.push_back(static_cast<std::uint16_t>(
                    bitDepth == 16 ? v << 8 | ((x * 37 + y * 11) & 0xFF) : v >> (8 - bitDepth)));
        }
    return testpng::WritePng(png);
}

// A TIFF structure whose one entry asks for a quarter turn clockwise, as a PNG eXIf chunk holds it.
const std::string TurnedExif("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);

// A TIFF of the picture's RGB samples, as libtiff writes it (its directory after the data).
QByteArray TiffOf(const QImage& image, std::uint16_t compression, int tile = 0, int orientation = 0) {
    test_support::TiffPage page;
    page.Width = image.width();
    page.Height = image.height();
    page.Compression = compression;
    page.TileWidth = tile;
    page.TileHeight = tile;
    page.Orientation = orientation;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            page.Values.insert(page.Values.end(),
                { static_cast<std::uint16_t>(qRed(pixel)), static_cast<std::uint16_t>(qGreen(pixel)),
                    static_cast<std::uint16_t>(qBlue(pixel)) });
        }
    const std::string bytes = test_support::WriteTiff(page);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

const cli::SketchSettings AllSettings[]
    = { { 1, 10, 100 }, { 2, 50, 100 }, { 1, 5, 33 }, { 2, 111, 70 }, { 1, 30, 10 }, { 2, 1, 100 } };

std::string SettingsName(const cli::SketchSettings& s) {
    return "pattern " + std::to_string(s.Pattern) + ", effect " + std::to_string(s.Effect) + ", reduce "
        + std::to_string(s.Reduce);
}

struct PictureCase {
    const char* Name; // a fixture in tests/data/pictures, or one made below
    SketchRoute Route;
};

class StreamedSketch : public ::testing::TestWithParam<PictureCase> {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        // Many bands of rows, and several blocks of bitmap rows.
        const QImage large = PhotoLike(2000, 600);
        WriteFileBytes(Made("large.jpg"), JpegOf(large, false).toStdString());
        WriteFileBytes(Made("large-progressive.jpg"), JpegOf(large, true).toStdString());
        WriteFileBytes(Made("turned.jpg"), TurnedJpeg(JpegOf(PhotoLike(41, 27), false)).toStdString());
        // Pattern 1 compares only along a single row or column.
        WriteFileBytes(Made("row.jpg"), JpegOf(PhotoLike(57, 1), false).toStdString());
        WriteFileBytes(Made("column.jpg"), JpegOf(PhotoLike(1, 43), true).toStdString());
        // The largest side the engine takes, cheaply: tall and thin, wide and flat.
        WriteFileBytes(
            Made("widest.jpg"), JpegOf(PhotoLike(pictures::MaxPictureSide, 16), false).toStdString());
        WriteFileBytes(
            Made("tallest.jpg"), JpegOf(PhotoLike(16, pictures::MaxPictureSide), true).toStdString());
        // PNG files stream row by row unless interlaced or turned.
        WriteFileBytes(Made("large.png"), PngOf(large, PNG_COLOR_TYPE_RGB, 8));
        WriteFileBytes(Made("alpha16.png"), PngOf(PhotoLike(301, 207), PNG_COLOR_TYPE_RGB_ALPHA, 16));
        WriteFileBytes(Made("grey2.png"), PngOf(PhotoLike(97, 61), PNG_COLOR_TYPE_GRAY, 2));
        WriteFileBytes(
            Made("interlaced.png"), PngOf(PhotoLike(301, 207), PNG_COLOR_TYPE_GRAY_ALPHA, 8, true));
        WriteFileBytes(
            Made("turned.png"), PngOf(PhotoLike(41, 27), PNG_COLOR_TYPE_RGB, 8, false, TurnedExif));
        // TIFF strips and rows of tiles stream; a turned TIFF is decoded whole.
        WriteFileBytes(Made("large.tif"), TiffOf(large, COMPRESSION_LZW).toStdString());
        WriteFileBytes(
            Made("tiles.tif"), TiffOf(PhotoLike(301, 203), COMPRESSION_ADOBE_DEFLATE, 64).toStdString());
        WriteFileBytes(Made("turned.tif"), TiffOf(PhotoLike(41, 27), COMPRESSION_NONE, 0, 6).toStdString());
        // WebP streams when it is a still picture stored upright, lossy or lossless, with or
        // without transparency; JPEG XL never does.
        WriteFileBytes(Made("large.webp"), test_support::WebpLossy(RgbaOf(large)));
        WriteFileBytes(Made("lossless.webp"), test_support::WebpLossless(RgbaOf(PhotoLike(700, 260))));
        WriteFileBytes(Made("alpha.webp"), test_support::WebpLossy(test_support::PhotoRgba(301, 97, true)));
        WriteFileBytes(Made("turned.webp"),
            test_support::WebpWithExif(
                test_support::WebpLossy(RgbaOf(PhotoLike(41, 27))), test_support::ExifTiff(6)));
        WriteFileBytes(Made("animated.webp"),
            test_support::WebpAnimation(64, 40,
                { { test_support::WebpLossless(test_support::PhotoRgba(30, 20, true)), 10, 8 },
                    { test_support::WebpLossy(RgbaOf(PhotoLike(64, 40))), 0, 0 } }));
#if !defined(QUILLMARROW_WITHOUT_JXL)
        WriteFileBytes(Made("photo.jxl"), JxlOf(PhotoLike(400, 300), false));
        WriteFileBytes(Made("turned.jxl"), JxlOf(PhotoLike(57, 31), true, 6));
#endif
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string Made(const std::string& name) {
        return dir_->filePath(QString::fromStdString(name)).toStdString();
    }
    static std::string Picture(const std::string& name) {
        const std::string fixture = std::string(QUILLMARROW_TEST_DATA) + "/pictures/" + name;
        return QFile::exists(QString::fromStdString(fixture)) ? fixture : Made(name);
    }

    static QTemporaryDir* dir_;
};

QTemporaryDir* StreamedSketch::dir_ = nullptr;

TEST_P(StreamedSketch, BothRoutesGiveTheWindowsSketch) {
    const PictureCase c = GetParam();
    const std::string input = Picture(c.Name);
    const pictures::PictureResult loaded = pictures::LoadPicture(input);
    ASSERT_TRUE(loaded.Ok()) << loaded.Message;
    QTemporaryDir out;
    for (const cli::SketchSettings& settings : AllSettings) {
        SCOPED_TRACE(SettingsName(settings));
        const std::string streamed = out.filePath("streamed.bmp").toStdString();
        const std::string whole = out.filePath("whole.bmp").toStdString();
        std::remove(streamed.c_str());
        std::remove(whole.c_str());
        const cli::JobResult first = cli::RunSketchJob(Job(input, streamed, OutputKind::Bmp, settings));
        cli::JobRequest wholeRequest = Job(input, whole, OutputKind::Bmp, settings);
        wholeRequest.AllowStreaming = false;
        const cli::JobResult second = cli::RunSketchJob(wholeRequest);
        EXPECT_EQ(second.Route, SketchRoute::WholePicture);

        const Surface reduced = ReferenceReduction(loaded.Image, settings.Reduce);
        if (reduced.Width() == 0 || reduced.Height() == 0) {
            EXPECT_FALSE(first.Ok);
            EXPECT_EQ(first.Message, second.Message);
            EXPECT_TRUE(Entries(out.path()).isEmpty());
            continue;
        }
        EXPECT_EQ(first.Route, c.Route);
        ASSERT_TRUE(first.Ok) << first.Message;
        ASSERT_TRUE(second.Ok) << second.Message;
        const std::string bytes = ReadFileBytes(streamed);
        EXPECT_TRUE(bytes == ReadFileBytes(whole)) << "the two routes' bitmaps differ";
        const pictures::PictureResult sketch = pictures::LoadPicture(streamed);
        ASSERT_TRUE(sketch.Ok()) << sketch.Message;
        EXPECT_TRUE(SamePixels(sketch.Image, ReferenceSketch(reduced, settings.Pattern, settings.Effect)));
    }
}

const PictureCase PictureCases[] = {
    { "plasma.jpg", SketchRoute::Streamed },
    { "plasma-422-progressive.jpg", SketchRoute::Streamed },
    { "plasma-444.jpg", SketchRoute::Streamed },
    { "grey.jpg", SketchRoute::Streamed },
    { "tiny.jpg", SketchRoute::Streamed },
    { "large.jpg", SketchRoute::Streamed },
    { "large-progressive.jpg", SketchRoute::Streamed },
    { "row.jpg", SketchRoute::Streamed },
    { "column.jpg", SketchRoute::Streamed },
    { "widest.jpg", SketchRoute::Streamed },
    { "tallest.jpg", SketchRoute::Streamed },
    { "cmyk.jpg", SketchRoute::Streamed },
    { "turned.jpg", SketchRoute::WholePicture },
    { "large.png", SketchRoute::Streamed },
    { "alpha16.png", SketchRoute::Streamed },
    { "grey2.png", SketchRoute::Streamed },
    { "png-named.jpg", SketchRoute::Streamed },
    { "interlaced.png", SketchRoute::WholePicture },
    { "turned.png", SketchRoute::WholePicture },
    { "large.tif", SketchRoute::Streamed },
    { "tiles.tif", SketchRoute::Streamed },
    { "turned.tif", SketchRoute::WholePicture },
    { "tiny.gif", SketchRoute::WholePicture },
    { "tiny.bmp", SketchRoute::WholePicture },
    { "icon-16-then-32.ico", SketchRoute::WholePicture },
    { "large.webp", SketchRoute::Streamed },
    { "lossless.webp", SketchRoute::Streamed },
    { "alpha.webp", SketchRoute::Streamed },
    { "turned.webp", SketchRoute::WholePicture },
    { "animated.webp", SketchRoute::WholePicture },
#if !defined(QUILLMARROW_WITHOUT_JXL)
    { "photo.jxl", SketchRoute::WholePicture },
    { "turned.jxl", SketchRoute::WholePicture },
#endif
};

INSTANTIATE_TEST_SUITE_P(Pictures, StreamedSketch, ::testing::ValuesIn(PictureCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.Name; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});

// libpng's reading of a PNG as 8-bit grey levels, row after row; empty when it fails.
std::vector<std::vector<unsigned char>> DecodePng(const std::string& path, int& width, int& height) {
    std::vector<std::vector<unsigned char>> rows;
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return rows;
    image.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return rows;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    for (int y = 0; y < height; ++y)
        rows.emplace_back(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width,
            pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * width);
    return rows;
}

class ResultFiles : public ::testing::TestWithParam<bool> { };

TEST_P(ResultFiles, PngAndJpegHoldTheBitmapsPixels) {
    const bool streamed = GetParam();
    QTemporaryDir dir;
    const std::string input = dir.filePath("photo.jpg").toStdString();
    WriteFileBytes(input, JpegOf(PhotoLike(333, 251), false).toStdString());
    const cli::SketchSettings settings { 1, 12, 100 };
    auto run = [&](const char* name, OutputKind kind, int quality) {
        cli::JobRequest request = Job(input, dir.filePath(name).toStdString(), kind, settings);
        request.Output.Quality = quality;
        request.AllowStreaming = streamed;
        const cli::JobResult result = cli::RunSketchJob(request);
        EXPECT_TRUE(result.Ok) << result.Message;
        EXPECT_EQ(result.Route, streamed ? SketchRoute::Streamed : SketchRoute::WholePicture);
        return dir.filePath(name).toStdString();
    };
    const std::string bmp = run("out.bmp", OutputKind::Bmp, 90);
    const pictures::PictureResult bitmap = pictures::LoadPicture(bmp);
    ASSERT_TRUE(bitmap.Ok()) << bitmap.Message;

    int width = 0;
    int height = 0;
    const auto png = DecodePng(run("out.png", OutputKind::Png, 90), width, height);
    ASSERT_EQ(width, bitmap.Image.Width());
    ASSERT_EQ(height, bitmap.Image.Height());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(png[y][x] == 255 ? platform::White : platform::Black, bitmap.Image.GetPixel(x, y))
                << x << "," << y;
    // The companion and the window read the 1-bit PNG it writes: the very bitmap's pixels,
    // and a sketch of it made as of any picture.
    const pictures::PictureResult ownPng = pictures::LoadPicture(dir.filePath("out.png").toStdString());
    ASSERT_TRUE(ownPng.Ok()) << ownPng.Message;
    EXPECT_TRUE(SamePixels(ownPng.Image, bitmap.Image));
    cli::JobRequest again = Job(dir.filePath("out.png").toStdString(),
        dir.filePath("again.bmp").toStdString(), OutputKind::Bmp, settings);
    again.AllowStreaming = streamed;
    const cli::JobResult readBack = cli::RunSketchJob(again);
    ASSERT_TRUE(readBack.Ok) << readBack.Message;
    EXPECT_EQ(readBack.Route, streamed ? SketchRoute::Streamed : SketchRoute::WholePicture);
    const pictures::PictureResult sketchOfSketch
        = pictures::LoadPicture(dir.filePath("again.bmp").toStdString());
    ASSERT_TRUE(sketchOfSketch.Ok()) << sketchOfSketch.Message;
    EXPECT_TRUE(
        SamePixels(sketchOfSketch.Image, ReferenceSketch(bitmap.Image, settings.Pattern, settings.Effect)));

    // The window's JPEG save: the converter library from the result's bitmap.
    for (int quality : { 90, 37 }) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        const std::string ours = run("out.jpg", OutputKind::Jpeg, quality);
        const std::string converted = dir.filePath("converted.jpg").toStdString();
        const auto result = platform::ConverterLibrary(
            platform::ConverterLibrary::StandardCandidatePaths(QUILLMARROW_CONVERTER_BUILD_DIR))
                                .Convert(bmp, converted, -1, quality, -1);
        ASSERT_TRUE(result.Ok) << result.Message;
        const std::string expected = ReadFileBytes(converted);
        EXPECT_GT(expected.size(), 100u);
        EXPECT_TRUE(ReadFileBytes(ours) == expected) << "the JPEG bytes differ from the converter's";
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, ResultFiles, ::testing::Bool(),
    [](const auto& info) { return info.param ? "Streamed" : "WholePicture"; });

// The PNG with every 97th byte of its image data's second half set, its chunks' checksums
// mended: damage that decoding meets half way down.
std::string MangledPng(std::string png) {
    std::size_t total = 0;
    for (std::size_t at = testpng::FindChunk(png, "IDAT"); at != std::string::npos;
         at = testpng::FindChunk(png, "IDAT", at + 12 + testpng::Be32(png, at)))
        total += testpng::Be32(png, at);
    std::size_t seen = 0;
    for (std::size_t at = testpng::FindChunk(png, "IDAT"); at != std::string::npos;
         at = testpng::FindChunk(png, "IDAT", at + 12 + testpng::Be32(png, at))) {
        const std::size_t length = testpng::Be32(png, at);
        for (std::size_t i = 0; i < length; ++i, ++seen)
            if (seen > total / 2 && seen % 97 == 0)
                png[at + 8 + i] = static_cast<char>(0xFF);
        testpng::MendCrc(png, at);
    }
    return png;
}

// The PNG with a header claiming 60000 x 60000 pixels, refused before decoding.
std::string Claiming60000(std::string png) {
    testpng::PutBe32(png, 16, 60000);
    testpng::PutBe32(png, 20, 60000);
    testpng::MendCrc(png, 8);
    return png;
}

// The PNG cut in the middle of its image data.
std::string CutPng(const std::string& png) {
    return png.substr(0, png.size() * 3 / 5);
}

// A TIFF whose last strip is said to run far past the file's end.
QByteArray LastStripPastTheEnd(const QByteArray& tiff) {
    std::string bytes = tiff.toStdString();
    std::uint32_t last = 0;
    while (test_support::TiffEntry(bytes, TIFFTAG_STRIPBYTECOUNTS, last + 1) != 0)
        ++last;
    EXPECT_TRUE(test_support::PatchTiffEntry(bytes, TIFFTAG_STRIPBYTECOUNTS, last, 0x7FFFFFF0));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The second half of the file's bytes overwritten, its sizes kept: damage that only decoding
// finds.
std::string Scrambled(std::string file) {
    for (std::size_t i = file.size() / 2; i < file.size(); ++i)
        file[i] = static_cast<char>(i * 131 + 17);
    return file;
}

// Damage that only decoding finds fails as the picture loader words it, and no output is left;
// so does a PNG header too large to decode.
TEST(DamagedWhileStreaming, FailsAsTheLoaderDoesAndLeavesNothing) {
    QTemporaryDir dir;
    const QImage picture = PhotoLike(640, 480);
    const struct {
        const char* Name;
        QByteArray Data;
    } cases[] = {
        { "cut-baseline.jpg", CutShort(JpegOf(picture, false)) },
        { "cut-progressive.jpg", CutShort(JpegOf(picture, true)) },
        { "truncated.jpg", JpegOf(picture, false).left(20000) },
        { "truncated.png", QByteArray::fromStdString(CutPng(PngOf(picture, PNG_COLOR_TYPE_RGB, 8))) },
        { "damaged.png", QByteArray::fromStdString(MangledPng(PngOf(picture, PNG_COLOR_TYPE_RGB, 8))) },
        { "claims-60000.png",
            QByteArray::fromStdString(Claiming60000(PngOf(picture, PNG_COLOR_TYPE_RGB, 8))) },
        { "last-strip-missing.tif", LastStripPastTheEnd(TiffOf(picture, COMPRESSION_LZW)) },
        { "cut.tif", TiffOf(picture, COMPRESSION_LZW).left(300000) },
        { "cut.webp", QByteArray::fromStdString(test_support::WebpLossy(RgbaOf(picture)).substr(0, 9000)) },
        { "damaged.webp", QByteArray::fromStdString(Scrambled(test_support::WebpLossless(RgbaOf(picture)))) },
#if !defined(QUILLMARROW_WITHOUT_JXL)
        { "cut.jxl", QByteArray::fromStdString(JxlOf(picture, false).substr(0, 5000)) },
        { "damaged.jxl", QByteArray::fromStdString(Scrambled(JxlOf(picture, true))) },
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string input = dir.filePath(c.Name).toStdString();
        WriteFileBytes(input, c.Data.toStdString());
        const pictures::PictureResult loaded = pictures::LoadPicture(input);
        ASSERT_FALSE(loaded.Ok());
        QTemporaryDir out;
        const cli::JobResult result
            = cli::RunSketchJob(Job(input, out.filePath("out.jpg").toStdString(), OutputKind::Jpeg));
        EXPECT_FALSE(result.Ok);
        EXPECT_EQ(result.File, input);
        EXPECT_EQ(result.Message, loaded.Message);
        EXPECT_TRUE(Entries(out.path()).isEmpty());
    }
}

} // namespace
