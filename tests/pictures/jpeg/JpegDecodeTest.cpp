// JPEG pictures decoded straight into the surface give exactly the pixels of Qt's JPEG
// reader, across the kinds a camera or an editor writes; a scan cut short is refused.
#include "BandReading.h"
#include "pictures/Load.h"
#include "pictures/Source.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using pictures::LoadPicture;
using pictures::PictureError;

std::string Fixture(const char* name) {
    return std::string(QUILLMARROW_TEST_DATA) + "/pictures/" + name;
}

// Qt's reading of the file as 0x00BBGGRR values, row by row.
std::vector<std::uint32_t> QtPixels(const std::string& path, int& width, int& height) {
    QImage image(QString::fromStdString(path), "jpeg");
    EXPECT_FALSE(image.isNull()) << path;
    image.convertTo(QImage::Format_RGBX8888);
    width = image.width();
    height = image.height();
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            pixels.push_back(row[x] & 0x00FFFFFFu);
    }
    return pixels;
}

void ExpectSameAsQt(const std::string& path) {
    int width = 0;
    int height = 0;
    const auto expected = QtPixels(path, width, height);
    auto result = LoadPicture(path);
    ASSERT_TRUE(result.Ok()) << result.Message;
    ASSERT_EQ(result.Image.Width(), width);
    ASSERT_EQ(result.Image.Height(), height);
    const std::uint32_t* got = result.Image.Bits();
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "pixel " << i % width << "," << i / width;
}

// A photograph-like picture of an awkward size (not a whole number of blocks), written by Qt.
std::string WriteQtJpeg(const QTemporaryDir& dir, const char* name, QImage::Format format, bool progressive) {
    QImage image(301, 203, QImage::Format_RGB32);
    std::mt19937 random(3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int base = (x / 9 + y / 7) % 4 * 55 + static_cast<int>(random() % 30);
            image.setPixel(x, y, qRgb(base, (base + x) & 0xFF, (base + 2 * y) & 0xFF));
        }
    image.convertTo(format);
    const QString path = dir.filePath(name);
    QImageWriter writer(path, "jpeg");
    writer.setQuality(88);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return path.toStdString();
}

TEST(JpegDecoding, GivesQtsPixelsForEveryKind) {
    for (const char* name : { "tiny.jpg", "plasma.jpg", "plasma-444.jpg", "plasma-422-progressive.jpg",
             "grey.jpg", "cmyk.jpg" }) {
        SCOPED_TRACE(name);
        ExpectSameAsQt(Fixture(name));
    }
    QTemporaryDir dir;
    ExpectSameAsQt(WriteQtJpeg(dir, "baseline.jpg", QImage::Format_RGB32, false));
    ExpectSameAsQt(WriteQtJpeg(dir, "progressive.jpg", QImage::Format_RGB32, true));
    ExpectSameAsQt(WriteQtJpeg(dir, "grey.jpg", QImage::Format_Grayscale8, false));
}

// A CMYK JPEG written by libjpeg, in every cyan, magenta and yellow level against every
// black level, stored as CMYK or as YCCK, with or without Adobe's marker.
std::string WriteCmykJpeg(const QTemporaryDir& dir, const char* name, J_COLOR_SPACE stored, bool adobe) {
    const std::string path = dir.filePath(name).toStdString();
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = 256;
    info.image_height = 256;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    jpeg_set_quality(&info, 60, TRUE);
    info.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(256 * 4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            row[4 * x] = static_cast<JSAMPLE>(x);
            row[4 * x + 1] = static_cast<JSAMPLE>(255 - x);
            row[4 * x + 2] = static_cast<JSAMPLE>(x * 7);
            row[4 * x + 3] = static_cast<JSAMPLE>(y);
        }
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return path;
}

TEST(JpegDecoding, CmykGivesQtsPixelsForEveryInkLevel) {
    QTemporaryDir dir;
    ExpectSameAsQt(WriteCmykJpeg(dir, "cmyk.jpg", JCS_CMYK, true));
    ExpectSameAsQt(WriteCmykJpeg(dir, "cmyk-no-adobe.jpg", JCS_CMYK, false));
    ExpectSameAsQt(WriteCmykJpeg(dir, "ycck.jpg", JCS_YCCK, true));
}

TEST(JpegDecoding, ScanCutShortBeforeTheEndMarkerIsDamaged) {
    // The markers are all there, but the scan's data stops halfway: libjpeg would fill the rest
    // with grey.
    QTemporaryDir dir;
    QFile source(QString::fromStdString(WriteQtJpeg(dir, "whole.jpg", QImage::Format_RGB32, false)));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    bytes = bytes.left(bytes.size() / 2) + QByteArray("\xFF\xD9", 2);
    QFile cut(dir.filePath("cut.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes);
    cut.close();
    auto result = LoadPicture(cut.fileName().toStdString());
    EXPECT_EQ(result.Error, PictureError::Damaged) << result.Message;
    EXPECT_EQ(result.Image.Width(), 0);
    EXPECT_FALSE(result.Message.empty());
}

TEST(JpegDecoding, StrayBytesAfterTheStartMarkerAreLeftToLibjpeg) {
    // FF D8 followed by something else than FF is still a JPEG file: libjpeg skips the stray
    // bytes with a warning and decodes the picture, whole or a band at a time.
    QFile source(QString::fromStdString(Fixture("plasma.jpg")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    const pictures::PictureResult expected = pictures::LoadPictureData(whole);
    ASSERT_TRUE(expected.Ok()) << expected.Message;
    const QByteArray stray = whole.left(2) + QByteArray("\x00\x17\x42", 3) + whole.mid(2);
    const pictures::PictureResult ours = pictures::LoadPictureData(stray);
    ASSERT_TRUE(ours.Ok()) << ours.Message;
    const int width = expected.Image.Width();
    const std::size_t pixels = static_cast<std::size_t>(width) * expected.Image.Height();
    ASSERT_EQ(ours.Image.Width(), width);
    EXPECT_TRUE(std::equal(ours.Image.Bits(), ours.Image.Bits() + pixels, expected.Image.Bits()));

    auto stream = pictures::Source::FromMemory(
        reinterpret_cast<const unsigned char*>(stray.constData()), static_cast<std::size_t>(stray.size()));
    auto bands = picturetest::StartBandReader(stream, platform::White, pictures::PictureLimits {});
    ASSERT_TRUE(bands);
    std::vector<std::uint32_t> rows(pixels);
    std::vector<std::uint32_t*> starts;
    for (int y = 0; y < expected.Image.Height(); ++y)
        starts.push_back(rows.data() + static_cast<std::size_t>(y) * width);
    ASSERT_EQ(bands->ReadRows(starts.data(), expected.Image.Height()), expected.Image.Height());
    EXPECT_TRUE(bands->Finish()) << bands->Message();
    for (std::uint32_t& pixel : rows)
        pixel &= 0x00FFFFFFu;
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), expected.Image.Bits()));
}

} // namespace
