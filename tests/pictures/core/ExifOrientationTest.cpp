// A JPEG's EXIF Orientation is read from its first EXIF block, damaged blocks read as 1, and
// a loaded picture comes out as Qt's reader turns it upright.
#include "ExifOrientation.h"
#include "pictures/Load.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using pictures::JpegExifOrientation;

void PutU16(QByteArray& out, unsigned value, bool bigEndian) {
    const char hi = static_cast<char>((value >> 8) & 0xFF);
    const char lo = static_cast<char>(value & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
}

void PutU32(QByteArray& out, unsigned value, bool bigEndian) {
    PutU16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    PutU16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

struct ExifEntry {
    unsigned Tag = 0x0112;
    unsigned Type = 3;
    unsigned Count = 1;
    unsigned Value = 1;
};

// A TIFF structure with one directory at offset 8 holding entries.
QByteArray Tiff(std::initializer_list<ExifEntry> entries, bool bigEndian, unsigned directoryOffset = 8) {
    QByteArray tiff(bigEndian ? "MM" : "II");
    PutU16(tiff, 42, bigEndian);
    PutU32(tiff, directoryOffset, bigEndian);
    PutU16(tiff, static_cast<unsigned>(entries.size()), bigEndian);
    for (const ExifEntry& e : entries) {
        PutU16(tiff, e.Tag, bigEndian);
        PutU16(tiff, e.Type, bigEndian);
        PutU32(tiff, e.Count, bigEndian);
        PutU16(tiff, e.Value, bigEndian);
        PutU16(tiff, 0, bigEndian);
    }
    PutU32(tiff, 0, bigEndian); // no next directory
    return tiff;
}

QByteArray Segment(unsigned char marker, const QByteArray& payload) {
    QByteArray segment;
    segment += '\xFF';
    segment += static_cast<char>(marker);
    PutU16(segment, static_cast<unsigned>(payload.size() + 2), true);
    return segment + payload;
}

QByteArray Exif(const QByteArray& tiff) {
    return Segment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}

const QByteArray Soi("\xFF\xD8", 2);
const QByteArray App0 = Segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
const QByteArray Sof = Segment(0xC0, QByteArray("\x08\0\1\0\1\1\1\x11\0", 9));

int Orientation(const QByteArray& data) {
    return JpegExifOrientation(
        reinterpret_cast<const unsigned char*>(data.constData()), static_cast<std::size_t>(data.size()));
}

TEST(ExifOrientation, ReadsTheTagOrFallsBackToUpright) {
    const struct {
        const char* Name;
        QByteArray Data;
        int Expected;
    } cases[] = {
        { "little-endian 6", Soi + App0 + Exif(Tiff({ { .Value = 6 } }, false)) + Sof, 6 },
        { "big-endian 8", Soi + Exif(Tiff({ { .Value = 8 } }, true)) + Sof, 8 },
        { "after other tags",
            Soi + Exif(Tiff({ { .Tag = 0x010F, .Type = 2, .Count = 4 }, { .Value = 3 } }, true)), 3 },
        { "every value 1 to 8 kept: 5", Soi + Exif(Tiff({ { .Value = 5 } }, false)), 5 },
        { "no EXIF block", Soi + App0 + Sof, 1 },
        { "not a JPEG", QByteArray("\x89PNG\r\n\x1a\n", 8) + Exif(Tiff({ { .Value = 6 } }, false)), 1 },
        { "EXIF after the frame header is not looked at", Soi + Sof + Exif(Tiff({ { .Value = 6 } }, false)),
            1 },
        { "value 0", Soi + Exif(Tiff({ { .Value = 0 } }, false)), 1 },
        { "value 9", Soi + Exif(Tiff({ { .Value = 9 } }, false)), 1 },
        { "wrong type (LONG)", Soi + Exif(Tiff({ { .Type = 4, .Value = 6 } }, false)), 1 },
        { "count of 2", Soi + Exif(Tiff({ { .Count = 2, .Value = 6 } }, false)), 1 },
        { "no orientation tag", Soi + Exif(Tiff({ { .Tag = 0x0110, .Value = 6 } }, false)), 1 },
        { "directory past the end", Soi + Exif(Tiff({ { .Value = 6 } }, false, 0xFFFFFFF0u)), 1 },
        { "bad byte order", Soi + Exif(QByteArray("XX") + Tiff({ { .Value = 6 } }, false).mid(2)), 1 },
        { "bad TIFF magic", Soi + Exif(Tiff({ { .Value = 6 } }, false).replace(2, 1, "\x2B")), 1 },
        { "entries cut off", Soi + Exif(Tiff({ { .Value = 6 } }, false).left(14)), 1 },
        { "segment longer than the file", (Soi + Exif(Tiff({ { .Value = 6 } }, false))).chopped(3), 1 },
        { "only the signature", Soi + Segment(0xE1, QByteArray("Exif\0\0", 6)), 1 },
        { "an APP1 that is not EXIF", Soi + Segment(0xE1, "http://ns.adobe.com/xap/1.0/"), 1 },
        { "empty", QByteArray(), 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Orientation(c.Data), c.Expected);
    }
}

// A small picture whose every pixel differs, so that any misplaced pixel shows.
QByteArray PlainJpeg() {
    QImage image(13, 7, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 19, y * 36, (x + y) * 12));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

TEST(ExifOrientation, LoadedPictureIsTurnedAsQtTurnsIt) {
    QTemporaryDir dir;
    const QByteArray plain = PlainJpeg();
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        // The EXIF block goes right after the start-of-image marker.
        const QByteArray data
            = Soi + Exif(Tiff({ { .Value = static_cast<unsigned>(orientation) } }, true)) + plain.mid(2);
        const QString path = dir.filePath(QString("o%1.jpg").arg(orientation));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();

        QImageReader reader(path, "jpeg");
        reader.setAutoTransform(true);
        QImage expected = reader.read();
        ASSERT_FALSE(expected.isNull());
        expected.convertTo(QImage::Format_RGBX8888);

        const pictures::PictureResult loaded = pictures::LoadPicture(path.toStdString());
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        ASSERT_EQ(loaded.Image.Width(), expected.width());
        ASSERT_EQ(loaded.Image.Height(), expected.height());
        for (int y = 0; y < expected.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y));
            for (int x = 0; x < expected.width(); ++x)
                ASSERT_EQ(loaded.Image.GetPixel(x, y), row[x] & 0x00FFFFFFu) << x << "," << y;
        }
    }
}

} // namespace
