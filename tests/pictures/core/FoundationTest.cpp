// The parts every reader shares: recognising the kind, the limits and the memory check, the
// JPEG completeness walk read in pieces, and the stream a band reader reads.
#include "BandReading.h"
#include "JpegCompleteness.h"
#include "pictures/Header.h"
#include "pictures/Kind.h"
#include "pictures/Load.h"
#include "pictures/Source.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using pictures::PictureKind;

QByteArray ReadFixture(const char* name) {
    QFile file(QString(QUILLMARROW_TEST_DATA) + "/pictures/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

const unsigned char* Bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

TEST(PictureKinds, RecognisedFromTheFirstBytes) {
    const struct {
        std::string Start;
        PictureKind Kind;
    } cases[] = {
        { "BM", PictureKind::Bmp },
        { "\xFF\xD8\xFF\xE0", PictureKind::Jpeg },
        { "\xFF\xD8\x00\x10", PictureKind::Jpeg }, // a damaged first marker is libjpeg's to judge
        { "GIF89a", PictureKind::Gif },
        { std::string("\0\0\1\0\1\0", 6), PictureKind::Icon },
        { "\x89PNG\r\n\x1A\n", PictureKind::Png },
        { std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), PictureKind::WebP },
        { std::string("II*\0", 4), PictureKind::Tiff },
        { std::string("MM\0*", 4), PictureKind::Tiff },
        { std::string("II+\0", 4), PictureKind::Tiff }, // BigTIFF
        { std::string("MM\0+", 4), PictureKind::Tiff },
        { std::string("\0\0\0\x18"
                      "ftypheic\0\0\0\0mif1heic",
              24),
            PictureKind::Heif },
        { std::string("\0\0\0\x18"
                      "ftypmif1\0\0\0\0mif1avif",
              24),
            PictureKind::Avif },
        { std::string("\0\0\0\x14"
                      "ftypmp42\0\0\0\0isom",
              20),
            PictureKind::Unknown },
        { "\xFF\x0A", PictureKind::JpegXl },
        { std::string("\0\0\0\x0CJXL \r\n\x87\n", 12), PictureKind::JpegXl },
        { "B", PictureKind::Unknown },
        { "hello", PictureKind::Unknown },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Start);
        EXPECT_EQ(pictures::RecognisePictureKind(
                      reinterpret_cast<const unsigned char*>(c.Start.data()), c.Start.size()),
            c.Kind);
    }
}

TEST(PictureKinds, UnopenableFilesAreNamedByWhatTheyAre) {
    const struct {
        std::string Start;
        std::string Message;
    } cases[] = {
        { "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">",
            "It is an SVG drawing, which cannot be opened." },
        { "%PDF-1.7", "It is a PDF document, which cannot be opened." },
        { std::string("\0\0\2\0\1\0", 6), "It is a cursor file, which cannot be opened." },
        { std::string("\0\0\0\x14"
                      "ftypmp42\0\0\0\0isom",
              20),
            "It is a video or other media file, which cannot be opened." },
        { "hello, world",
            "It is not a picture file of a kind that can be opened (BMP, JPEG, GIF, icon, PNG, WebP, TIFF, "
            "HEIF, AVIF or JPEG XL)." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Start);
        const auto* data = reinterpret_cast<const unsigned char*>(c.Start.data());
        EXPECT_EQ(pictures::UnopenableKindMessage(data, c.Start.size()), c.Message);
        const auto loaded = pictures::LoadPictureData(data, c.Start.size());
        EXPECT_EQ(loaded.Error, pictures::PictureError::UnsupportedKind);
        EXPECT_EQ(loaded.Message, c.Message);
    }
}

// A picture the memory there is cannot hold is refused from its header, saying how much it
// needs and how much there is; the same picture opens when there is enough.
TEST(PictureMemory, RefusedBeforeDecodingWhenItWouldNotFit) {
    const QByteArray plasma = ReadFixture("plasma.jpg");
    const auto header = pictures::ReadPictureHeader(Bytes(plasma), plasma.size());
    ASSERT_TRUE(header);
    pictures::PictureFootprint footprint;
    footprint.Width = header->Width;
    footprint.Height = header->Height;
    footprint.FileBytes = plasma.size();
    const std::uint64_t needed = pictures::PeakBytes(footprint);

    pictures::PictureLimits tight;
    tight.AvailableBytes = needed - 1;
    const auto refused = pictures::LoadPictureData(plasma, platform::White, tight);
    EXPECT_EQ(refused.Error, pictures::PictureError::OutOfMemory);
    EXPECT_EQ(refused.Message,
        "There is not enough memory to open it (it needs about "
            + std::to_string((needed + (1 << 20) - 1) >> 20) + " MB; " + std::to_string((needed - 1) >> 20)
            + " MB are available).");
    EXPECT_EQ(refused.Image.Width(), 0);

    pictures::PictureLimits enough;
    enough.AvailableBytes = needed;
    EXPECT_TRUE(pictures::LoadPictureData(plasma, platform::White, enough).Ok());

    // The whole file must fit before it is read.
    QTemporaryDir dir;
    const QString path = dir.filePath("plasma.jpg");
    ASSERT_TRUE(QFile::copy(QString(QUILLMARROW_TEST_DATA) + "/pictures/plasma.jpg", path));
    pictures::PictureLimits noRoom;
    noRoom.AvailableBytes = plasma.size() - 1;
    EXPECT_EQ(pictures::LoadPicture(path.toStdString(), platform::White, noRoom).Error,
        pictures::PictureError::OutOfMemory);
}

TEST(PictureMemory, SidesOverTheLimitNameTheLimit) {
    pictures::PictureFootprint footprint;
    footprint.Width = 32768;
    footprint.Height = 2;
    EXPECT_EQ(pictures::PictureRefusal(footprint, pictures::PictureLimits {}),
        "The picture is 32768 x 2 pixels; at most 32767 on a side can be opened.");
    footprint.Width = 32767;
    footprint.Height = 32767;
    EXPECT_FALSE(pictures::PictureRefusal(footprint, pictures::PictureLimits {}));
    // More than 4 GiB in all is counted without overflow.
    EXPECT_EQ(pictures::PeakBytes(footprint), std::uint64_t { 4 } * 32767 * 32767);
}

// The walk gives the same verdict however the file is cut into pieces, and the same as for
// the whole file held at once, for files cut short at every length.
TEST(JpegCompleteness, PiecesGiveTheWholeFilesVerdict) {
    std::mt19937 random(7);
    for (const char* name : { "tiny.jpg", "plasma-422-progressive.jpg", "grey.jpg" }) {
        SCOPED_TRACE(name);
        const QByteArray file = ReadFixture(name);
        ASSERT_TRUE(pictures::JpegIsComplete(Bytes(file), file.size()));
        const int step = std::max<int>(1, file.size() / 400);
        for (int length = 0; length <= file.size();
             length += (length + step > file.size() && length < file.size() ? file.size() - length : step)) {
            const bool whole = pictures::JpegIsComplete(Bytes(file), length);
            pictures::JpegCompletenessWalk walk;
            for (int at = 0; at < length;) {
                const int piece = std::min<int>(length - at, 1 + static_cast<int>(random() % 97));
                walk.Feed(Bytes(file) + at, piece);
                at += piece;
            }
            EXPECT_EQ(walk.Complete(), whole) << "cut at " << length;
            if (length == file.size())
                break;
        }
        EXPECT_FALSE(pictures::JpegIsComplete(Bytes(file), file.size() - 2));
    }
}

// Reads at any offset come from the head or the file alike.
TEST(PictureStreamTest, ReadsAcrossTheHeadAsTheFileHoldsThem) {
    QTemporaryDir dir;
    std::string content(pictures::Source::HeadBytes + 5000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 + i / 7);
    const QString path = dir.filePath("big");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), static_cast<qint64>(content.size()));
    file.close();

    auto stream = pictures::Source::OpenFile(path.toStdString());
    ASSERT_TRUE(stream.Ok()) << stream.Message();
    EXPECT_EQ(stream.HeadSize(), pictures::Source::HeadBytes);
    EXPECT_EQ(stream.Size(), content.size());
    std::vector<unsigned char> buffer(3000);
    const std::uint64_t across = pictures::Source::HeadBytes - 1000;
    ASSERT_EQ(stream.ReadAt(buffer.data(), buffer.size(), across), 3000);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(across, 3000));
    EXPECT_EQ(stream.ReadAt(buffer.data(), buffer.size(), content.size() - 10), 10);
    EXPECT_EQ(stream.ReadAt(buffer.data(), buffer.size(), content.size()), 0);

    std::string read;
    for (std::ptrdiff_t got; (got = stream.Read(buffer.data(), buffer.size())) > 0;)
        read.append(buffer.begin(), buffer.begin() + got);
    EXPECT_EQ(read, content);

    EXPECT_FALSE(pictures::Source::OpenFile(dir.filePath("missing").toStdString()).Ok());
    EXPECT_EQ(pictures::Source::OpenFile(dir.filePath("missing").toStdString()).Message(),
        "The file does not exist.");
}

// A JPEG read as a stream gives the rows the loader gives, and one cut short fails rather
// than showing grey.
TEST(JpegBands, StreamGivesTheLoadersRowsAndRefusesACutFile) {
    const QByteArray plasma = ReadFixture("plasma.jpg");
    const auto loaded = pictures::LoadPictureData(plasma);
    ASSERT_TRUE(loaded.Ok());
    auto stream = pictures::Source::FromMemory(Bytes(plasma), plasma.size());
    auto reader = picturetest::StartBandReader(stream, platform::White, pictures::PictureLimits {});
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->Width(), loaded.Image.Width());
    ASSERT_EQ(reader->Height(), loaded.Image.Height());
    std::vector<std::uint32_t> row(static_cast<std::size_t>(reader->Width()));
    std::uint32_t* rows[] = { row.data() };
    for (int y = 0; y < reader->Height(); ++y) {
        ASSERT_EQ(reader->ReadRows(rows, 1), 1);
        for (int x = 0; x < reader->Width(); ++x)
            ASSERT_EQ(row[x] & 0xFFFFFFu, loaded.Image.GetPixel(x, y)) << x << ", " << y;
    }
    EXPECT_EQ(reader->ReadRows(rows, 1), 0);
    EXPECT_TRUE(reader->Finish()) << reader->Message();

    const QByteArray cut = plasma.left(plasma.size() - 2);
    auto cutStream = pictures::Source::FromMemory(Bytes(cut), cut.size());
    auto cutReader = picturetest::StartBandReader(cutStream, platform::White, pictures::PictureLimits {});
    ASSERT_TRUE(cutReader);
    bool failed = false;
    for (int y = 0; y < cutReader->Height() && !failed; ++y)
        failed = cutReader->ReadRows(rows, 1) < 0;
    failed = failed || !cutReader->Finish();
    EXPECT_TRUE(failed);
    EXPECT_EQ(cutReader->Message(), "The JPEG file is incomplete or damaged: its data ends early.");
}

} // namespace
