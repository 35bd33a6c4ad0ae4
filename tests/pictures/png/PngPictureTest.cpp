// PNG files of every bit depth and colour type, interlaced or not, decoded to the pixels
// worked out here from the samples the fixtures were written with; the band reader giving
// the loader's very rows, and both what libpng alone gives where the inflating pipeline takes a
// file; the eXIf orientation; a file on disk read about once; and files that are cut short,
// damaged or too large, refused with the loader's words.
#include "BandReading.h"
#include "PngBuilder.h"
#include "PngChunks.h"
#include "PngDecoder.h"
#include "PngPipeline.h"
#include "pictures/Header.h"
#include "pictures/Load.h"
#include "pictures/Source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using platform::Color;
using platform::Rgb;
using testpng::PngPicture;

long PeakRssKilobytes() {
    struct rusage usage { };
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const unsigned char* Bytes(const std::string& data) {
    return reinterpret_cast<const unsigned char*>(data.data());
}

// A background that no channel of the fixtures' colours meets by chance.
constexpr Color Background = Rgb(20, 140, 230);

// A sample of bitDepth bits as 8 bits: low depths spread over 0 to 255 exactly, 16 bits to
// the nearest.
int Scaled(int value, int bitDepth) {
    if (bitDepth == 16)
        return static_cast<int>(std::lround(value * 255.0 / 65535.0));
    return value * 255 / ((1 << bitDepth) - 1);
}

int Blended(int channel, int background, int alpha) {
    return static_cast<int>(std::lround((channel * alpha + background * (255.0 - alpha)) / 255.0));
}

// The pixel a viewer shows for (x, y) of the picture, over the background.
Color Expected(const PngPicture& p, int x, int y, Color background) {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    const int d = p.BitDepth;
    switch (p.ColorType) {
    case PNG_COLOR_TYPE_PALETTE: {
        const int index = p.Sample(x, y, 0);
        r = p.Palette[index].red;
        g = p.Palette[index].green;
        b = p.Palette[index].blue;
        if (index < static_cast<int>(p.PaletteAlpha.size()))
            a = p.PaletteAlpha[index];
        break;
    }
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        r = g = b = Scaled(p.Sample(x, y, 0), d);
        if (p.ColorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            a = Scaled(p.Sample(x, y, 1), d);
        else if (p.Transparent && p.Sample(x, y, 0) == p.Transparent->gray)
            a = 0;
        break;
    default:
        r = Scaled(p.Sample(x, y, 0), d);
        g = Scaled(p.Sample(x, y, 1), d);
        b = Scaled(p.Sample(x, y, 2), d);
        if (p.ColorType == PNG_COLOR_TYPE_RGB_ALPHA)
            a = Scaled(p.Sample(x, y, 3), d);
        else if (p.Transparent && p.Sample(x, y, 0) == p.Transparent->red
            && p.Sample(x, y, 1) == p.Transparent->green && p.Sample(x, y, 2) == p.Transparent->blue)
            a = 0;
        break;
    }
    return Rgb(Blended(r, platform::RedOf(background), a), Blended(g, platform::GreenOf(background), a),
        Blended(b, platform::BlueOf(background), a));
}

enum class Transparency { None, Trns };

struct Variant {
    const char* Name;
    int ColorType;
    int BitDepth;
    Transparency Trns;
};

// A picture of random samples; with tRNS, every fifth pixel takes the transparent value.
PngPicture MakePicture(const Variant& v, bool interlaced, int width = 13, int height = 11) {
    PngPicture p;
    p.Width = width;
    p.Height = height;
    p.BitDepth = v.BitDepth;
    p.ColorType = v.ColorType;
    p.Interlaced = interlaced;
    std::mt19937 random(static_cast<unsigned>(v.ColorType * 100 + v.BitDepth));
    const int top = (1 << v.BitDepth) - 1;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    if (v.ColorType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i <= top; ++i)
            p.Palette.push_back({ static_cast<png_byte>(random()), static_cast<png_byte>(random()),
                static_cast<png_byte>(random()) });
        // Fewer alpha values than colours: the rest are opaque.
        if (v.Trns == Transparency::Trns)
            for (int i = 0; i < (top + 1) * 2 / 3; ++i)
                p.PaletteAlpha.push_back(static_cast<std::uint8_t>(i == 0 ? 0 : i == 1 ? 255 : random()));
    }
    p.Samples.resize(pixels * p.Channels());
    for (auto& sample : p.Samples)
        sample = static_cast<std::uint16_t>(random() % (top + 1));
    if (v.Trns == Transparency::Trns && v.ColorType != PNG_COLOR_TYPE_PALETTE) {
        png_color_16 key {};
        key.gray = key.red = p.Samples[0];
        if (p.Channels() == 3) {
            key.green = p.Samples[1];
            key.blue = p.Samples[2];
        }
        p.Transparent = key;
        for (std::size_t i = 0; i < pixels; i += 5)
            for (int c = 0; c < p.Channels(); ++c)
                p.Samples[i * p.Channels() + c] = p.Samples[c];
    }
    return p;
}

::testing::AssertionResult HasPixels(const platform::Surface& image, const PngPicture& p, Color background) {
    if (image.Width() != p.Width || image.Height() != p.Height)
        return ::testing::AssertionFailure() << "size " << image.Width() << " x " << image.Height();
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            if (image.GetPixel(x, y) != Expected(p, x, y, background))
                return ::testing::AssertionFailure()
                    << "pixel " << x << ", " << y << " is " << std::hex << image.GetPixel(x, y) << ", not "
                    << Expected(p, x, y, background);
    return ::testing::AssertionSuccess();
}

// What the band reader makes of a file: the rows it gives, read a few at a time, and whether
// it got to the end of the file; its message when it failed.
struct Streamed {
    bool Started = false;
    bool Ok = false;
    platform::Surface Image;
    std::string Message;
};

// The rows of a file read in order through its reader; anyway: also where it does not stream
// (the decoder then gathers the picture in memory of its own).
Streamed ReadRowsOf(const std::string& file, Color background, bool anyway) {
    Streamed result;
    auto stream = pictures::Source::FromMemory(Bytes(file), file.size());
    pictures::PictureResult failure;
    auto reader = anyway
        ? pictures::PictureReader::Open(stream, background, pictures::PictureLimits {}, failure)
        : picturetest::StartBandReader(stream, background, pictures::PictureLimits {});
    if (!reader)
        return result;
    result.Started = true;
    result.Image.Resize(reader->Width(), reader->Height());
    for (int y = 0; y < reader->Height();) {
        std::vector<std::uint32_t*> rows;
        for (int i = 0; i < 3 && y + i < reader->Height(); ++i)
            rows.push_back(result.Image.Bits() + static_cast<std::size_t>(y + i) * reader->Width());
        const int got = reader->ReadRows(rows.data(), static_cast<int>(rows.size()));
        if (got <= 0) {
            result.Message = reader->Message();
            return result;
        }
        EXPECT_EQ(reader->RowsRead(), y + got);
        for (int i = 0; i < got; ++i)
            for (int x = 0; x < reader->Width(); ++x)
                rows[i][x] &= 0x00FFFFFFu;
        y += got;
    }
    EXPECT_EQ(reader->ReadRows(nullptr, 0), 0);
    result.Ok = reader->Finish();
    result.Message = reader->Message();
    return result;
}

Streamed ReadInBands(const std::string& file, Color background = Background) {
    return ReadRowsOf(file, background, false);
}

// What libpng alone makes of a file, without the inflating pipeline, in the loader's words:
// the reference for the PNG reader's rows and verdicts. For small pictures only.
Streamed LibpngAlone(const std::string& file) {
    Streamed result;
    result.Started = true;
    auto source = pictures::Source::FromMemory(Bytes(file), file.size());
    pictures::PngDecoder libpng(source);
    if (!libpng.ReadHeader()) {
        result.Message = libpng.Message();
        return result;
    }
    if (libpng.TooShortFor(file.size())) {
        result.Message = "The PNG file is incomplete or damaged: its data ends early.";
        return result;
    }
    result.Image.Resize(libpng.Width(), libpng.Height());
    result.Ok
        = libpng.StartRows(Background) && libpng.ReadPicture(result.Image.Bits()) && libpng.FinishRows();
    result.Message = libpng.Message();
    return result;
}

// Whether a route gave libpng's verdict on file, its message and (where it opens) its pixels.
::testing::AssertionResult IsLibpngs(
    bool ok, const std::string& message, const platform::Surface& image, const std::string& file) {
    const Streamed libpng = LibpngAlone(file);
    if (ok != libpng.Ok || message != libpng.Message)
        return ::testing::AssertionFailure()
            << (ok ? "opens" : message) << " where libpng " << (libpng.Ok ? "opens" : libpng.Message);
    if (ok
        && (image.Width() != libpng.Image.Width() || image.Height() != libpng.Image.Height()
            || !std::equal(image.Bits(),
                image.Bits() + static_cast<std::size_t>(image.Width()) * image.Height(),
                libpng.Image.Bits())))
        return ::testing::AssertionFailure() << "pixels other than libpng's";
    return ::testing::AssertionSuccess();
}

// A file on disk for the length of a test.
class ScratchFile {
public:
    ScratchFile(const std::string& name, const std::string& bytes)
        : path_(::testing::TempDir() + "png-" + std::to_string(::getpid()) + "-" + name) {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Bytes this process has read from files and pipes so far.
std::uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

const Variant Variants[] = {
    { "grey1", PNG_COLOR_TYPE_GRAY, 1, Transparency::None },
    { "grey2", PNG_COLOR_TYPE_GRAY, 2, Transparency::None },
    { "grey4", PNG_COLOR_TYPE_GRAY, 4, Transparency::None },
    { "grey8", PNG_COLOR_TYPE_GRAY, 8, Transparency::None },
    { "grey16", PNG_COLOR_TYPE_GRAY, 16, Transparency::None },
    { "grey2_trns", PNG_COLOR_TYPE_GRAY, 2, Transparency::Trns },
    { "grey8_trns", PNG_COLOR_TYPE_GRAY, 8, Transparency::Trns },
    { "grey16_trns", PNG_COLOR_TYPE_GRAY, 16, Transparency::Trns },
    { "grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, Transparency::None },
    { "grey_alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, Transparency::None },
    { "rgb8", PNG_COLOR_TYPE_RGB, 8, Transparency::None },
    { "rgb16", PNG_COLOR_TYPE_RGB, 16, Transparency::None },
    { "rgb8_trns", PNG_COLOR_TYPE_RGB, 8, Transparency::Trns },
    { "rgb16_trns", PNG_COLOR_TYPE_RGB, 16, Transparency::Trns },
    { "rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, Transparency::None },
    { "rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, Transparency::None },
    { "palette1", PNG_COLOR_TYPE_PALETTE, 1, Transparency::None },
    { "palette2", PNG_COLOR_TYPE_PALETTE, 2, Transparency::None },
    { "palette4_trns", PNG_COLOR_TYPE_PALETTE, 4, Transparency::Trns },
    { "palette8", PNG_COLOR_TYPE_PALETTE, 8, Transparency::None },
    { "palette8_trns", PNG_COLOR_TYPE_PALETTE, 8, Transparency::Trns },
};

class PngVariants : public ::testing::TestWithParam<Variant> { };

TEST_P(PngVariants, ShowTheirSamplesAndStreamTheLoadersRows) {
    for (const bool interlaced : { false, true }) {
        SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
        const PngPicture picture = MakePicture(GetParam(), interlaced);
        const std::string file = testpng::WritePng(picture);
        const pictures::PictureResult loaded
            = pictures::LoadPictureData(Bytes(file), file.size(), Background);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        EXPECT_TRUE(HasPixels(loaded.Image, picture, Background));

        // The companion streams what is not interlaced, with exactly the loader's pixels. Rows
        // read in order where the picture does not stream (the decoder gathers the passes in
        // memory of its own) are the same too.
        const Streamed streamed = ReadInBands(file);
        EXPECT_EQ(streamed.Started, !interlaced);
        const Streamed inOrder = ReadRowsOf(file, Background, true);
        for (const Streamed* rows : { &streamed, &inOrder })
            if (rows->Started) {
                EXPECT_TRUE(rows->Ok) << rows->Message;
                EXPECT_TRUE(std::equal(loaded.Image.Bits(),
                    loaded.Image.Bits() + picture.Width * picture.Height, rows->Image.Bits()));
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PngVariants, ::testing::ValuesIn(Variants), [](const auto& info) { return info.param.Name; });

// Interlacing leaves some passes empty in pictures this small; every pixel is still set.
TEST(PngInterlaced, SmallPicturesWithEmptyPasses) {
    const Variant rgba { "rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, Transparency::None };
    for (const auto& [width, height] : { std::pair { 1, 1 }, { 1, 9 }, { 9, 1 }, { 2, 3 }, { 5, 5 } }) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const PngPicture picture = MakePicture(rgba, true, width, height);
        const std::string file = testpng::WritePng(picture);
        const auto loaded = pictures::LoadPictureData(Bytes(file), file.size(), Background);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        EXPECT_TRUE(HasPixels(loaded.Image, picture, Background));
    }
}

// Every 16-bit value goes to the nearest 8-bit one, where truncation would often go lower.
TEST(PngSixteenBits, EveryValueRoundsToTheNearest) {
    PngPicture picture;
    picture.Width = 256;
    picture.Height = 256;
    picture.BitDepth = 16;
    picture.ColorType = PNG_COLOR_TYPE_GRAY;
    for (int v = 0; v < 65536; ++v)
        picture.Samples.push_back(static_cast<std::uint16_t>(v));
    const std::string file = testpng::WritePng(picture);
    const auto loaded = pictures::LoadPictureData(Bytes(file), file.size());
    ASSERT_TRUE(loaded.Ok()) << loaded.Message;
    for (int v = 0; v < 65536; ++v) {
        const int expected = static_cast<int>(std::lround(v * 255.0 / 65535.0));
        ASSERT_EQ(loaded.Image.GetPixel(v % 256, v / 256), Rgb(expected, expected, expected)) << v;
    }
    EXPECT_EQ(loaded.Image.GetPixel(129, 0), Rgb(1, 1, 1)); // 129 * 255 / 65535 = 0.502
}

// A TIFF structure holding one Orientation entry, big- or little-endian.
std::string OrientationTiff(int orientation, bool bigEndian) {
    auto u16 = [bigEndian](int v) {
        return bigEndian ? std::string { static_cast<char>(v >> 8), static_cast<char>(v & 0xFF) }
                         : std::string { static_cast<char>(v & 0xFF), static_cast<char>(v >> 8) };
    };
    auto u32 = [&](int v) { return bigEndian ? u16(0) + u16(v) : u16(v) + u16(0); };
    return (bigEndian ? "MM" : "II") + u16(42) + u32(8) + u16(1) + u16(0x0112) + u16(3) + u32(1)
        + u16(orientation) + u16(0) + u32(0);
}

// Where the stored pixel (x, y) of a width x height picture shows once turned upright.
std::pair<int, int> Shown(int orientation, int x, int y, int width, int height) {
    switch (orientation) {
    case 2:
        return { width - 1 - x, y };
    case 3:
        return { width - 1 - x, height - 1 - y };
    case 4:
        return { x, height - 1 - y };
    case 5:
        return { y, x };
    case 6:
        return { height - 1 - y, x };
    case 7:
        return { height - 1 - y, width - 1 - x };
    case 8:
        return { y, width - 1 - x };
    default:
        return { x, y };
    }
}

TEST(PngOrientation, ExifChunkBeforeTheImageTurnsItUpright) {
    const Variant rgb { "rgb8", PNG_COLOR_TYPE_RGB, 8, Transparency::None };
    const PngPicture stored = MakePicture(rgb, false, 5, 3);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        PngPicture picture = stored;
        picture.ExifBefore = OrientationTiff(orientation, orientation % 2 == 0);
        const std::string file = testpng::WritePng(picture);
        const auto header = pictures::ReadPictureHeader(Bytes(file), file.size());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->Orientation, orientation);
        EXPECT_EQ(header->Streams, orientation == 1);
        const auto loaded = pictures::LoadPictureData(Bytes(file), file.size(), Background);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        const bool turned = orientation >= 5;
        ASSERT_EQ(loaded.Image.Width(), turned ? 3 : 5);
        ASSERT_EQ(loaded.Image.Height(), turned ? 5 : 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const auto [sx, sy] = Shown(orientation, x, y, 5, 3);
                EXPECT_EQ(loaded.Image.GetPixel(sx, sy), Expected(stored, x, y, Background))
                    << x << ", " << y;
            }
        // Only an upright picture streams; the rest go the loader's way.
        EXPECT_EQ(ReadInBands(file).Started, orientation == 1);
    }
}

TEST(PngOrientation, OnlyAnIntactExifChunkBeforeTheImageCounts) {
    const Variant rgb { "rgb8", PNG_COLOR_TYPE_RGB, 8, Transparency::None };
    PngPicture after = MakePicture(rgb, false, 5, 3);
    after.ExifAfter = OrientationTiff(6, true);
    PngPicture withLead = MakePicture(rgb, false, 5, 3);
    withLead.ExifBefore = std::string("Exif\0\0", 6) + OrientationTiff(6, true);
    PngPicture upright = MakePicture(rgb, false, 5, 3);
    upright.ExifBefore = OrientationTiff(6, false);
    std::string damaged = testpng::WritePng(upright);
    damaged[testpng::FindChunk(damaged, "eXIf") + 8 + 5] ^= 0x40; // in the data: the checksum fails

    const struct {
        const char* Name;
        std::string File;
        int Orientation;
    } cases[] = {
        { "after the image data", testpng::WritePng(after), 1 },
        { "with a JPEG's Exif lead", testpng::WritePng(withLead), 6 },
        { "failing its checksum", damaged, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto loaded = pictures::LoadPictureData(Bytes(c.File), c.File.size());
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        EXPECT_EQ(loaded.Image.Width(), c.Orientation == 1 ? 5 : 3);
        EXPECT_EQ(ReadInBands(c.File).Started, c.Orientation == 1);
    }
}

// An EXIF block as ImageMagick writes it into a text chunk: the profile's name and length on
// lines of their own, then its bytes in hexadecimal, 36 to a line.
std::string RawExifProfile(const std::string& exif) {
    char length[16];
    std::snprintf(length, sizeof length, "%8zu", exif.size());
    std::string text = std::string("\nexif\n") + length + "\n";
    for (std::size_t i = 0; i < exif.size(); ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(exif[i]));
        text += hex;
        if (i % 36 == 35 || i + 1 == exif.size())
            text += '\n';
    }
    return text;
}

std::string Deflated(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
        static_cast<uLong>(text.size()));
    out.resize(size);
    return out;
}

// A tEXt, zTXt or iTXt chunk (iTXt compressed when asked) holding text under keyword.
std::string TextChunk(
    const char* type, const std::string& keyword, const std::string& text, bool compress = false) {
    const std::string zero(1, '\0');
    if (std::string(type) == "tEXt")
        return testpng::Chunk(type, keyword + zero + text);
    if (std::string(type) == "zTXt")
        return testpng::Chunk(type, keyword + zero + zero + Deflated(text));
    return testpng::Chunk(type,
        keyword + zero + static_cast<char>(compress ? 1 : 0) + zero + "en" + zero + zero
            + (compress ? Deflated(text) : text));
}

std::string XmpAttribute(const std::string& prefix, const std::string& value) {
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about=''"
           " xmlns:"
        + prefix + "='http://ns.adobe.com/tiff/1.0/' xmlns:exif='http://ns.adobe.com/exif/1.0/'"
        + " exif:PixelXDimension='5' " + prefix + ":Orientation=\"" + value
        + "\"/></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

std::string XmpElement(const std::string& value) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">\n"
           "  <tiff:Orientation>"
        + value + "</tiff:Orientation>\n</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// Without an eXIf chunk, the orientation comes from ImageMagick's raw EXIF profile in a text
// chunk, or else from XMP's tiff:Orientation; an eXIf chunk wins over both, the profile over
// XMP. Only intact chunks before the image data count.
TEST(PngOrientation, TextChunksGiveItWhereNoExifChunkDoes) {
    const Variant rgb { "rgb8", PNG_COLOR_TYPE_RGB, 8, Transparency::None };
    const PngPicture stored = MakePicture(rgb, false, 5, 3);
    const std::string plain = testpng::WritePng(stored);
    const std::string raw = "Raw profile type exif";
    const std::string xmp = "XML:com.adobe.xmp";
    const auto before = [&](std::initializer_list<std::string> chunks, const std::string& file) {
        std::string out = file;
        for (const std::string& chunk : chunks)
            out = testpng::InsertBefore(out, "IDAT", chunk);
        return out;
    };
    std::string damagedProfile = TextChunk("zTXt", raw, RawExifProfile(OrientationTiff(6, false)));
    damagedProfile[damagedProfile.size() - 6] ^= 1; // the checksum fails
    std::string damagedExif = testpng::Chunk("eXIf", OrientationTiff(3, true));
    damagedExif[10] ^= 1;
    const struct {
        const char* Name;
        std::string File;
        int Orientation;
    } cases[] = {
        { "profile in tEXt",
            before({ TextChunk("tEXt", raw, RawExifProfile(OrientationTiff(6, false))) }, plain), 6 },
        { "profile in zTXt, with a JPEG's Exif lead",
            before({ TextChunk(
                       "zTXt", raw, RawExifProfile(std::string("Exif\0\0", 6) + OrientationTiff(8, true))) },
                plain),
            8 },
        { "profile in compressed iTXt",
            before({ TextChunk("iTXt", raw, RawExifProfile(OrientationTiff(3, false)), true) }, plain), 3 },
        { "XMP attribute", before({ TextChunk("iTXt", xmp, XmpAttribute("tiff", "6")) }, plain), 6 },
        { "XMP attribute of another prefix",
            before({ TextChunk("iTXt", xmp, XmpAttribute("t", "7")) }, plain), 7 },
        { "XMP element, compressed", before({ TextChunk("iTXt", xmp, XmpElement("5"), true) }, plain), 5 },
        { "XMP of no orientation", before({ TextChunk("iTXt", xmp, XmpAttribute("tiff", "9")) }, plain), 1 },
        { "eXIf after the profile and XMP",
            before({ TextChunk("iTXt", xmp, XmpAttribute("tiff", "8")),
                       TextChunk("tEXt", raw, RawExifProfile(OrientationTiff(6, false))),
                       testpng::Chunk("eXIf", OrientationTiff(3, true)) },
                plain),
            3 },
        { "profile over XMP",
            before({ TextChunk("iTXt", xmp, XmpAttribute("tiff", "8")),
                       TextChunk("tEXt", raw, RawExifProfile(OrientationTiff(6, false))) },
                plain),
            6 },
        { "a damaged profile and a damaged eXIf, then XMP",
            before({ damagedProfile, damagedExif, TextChunk("iTXt", xmp, XmpElement("8")) }, plain), 8 },
        { "profile and XMP after the image data",
            testpng::InsertBefore(plain, "IEND",
                TextChunk("tEXt", raw, RawExifProfile(OrientationTiff(6, false)))
                    + TextChunk("iTXt", xmp, XmpAttribute("tiff", "6"))),
            1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto header = pictures::ReadPictureHeader(Bytes(c.File), c.File.size());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->Orientation, c.Orientation);
        const auto loaded = pictures::LoadPictureData(Bytes(c.File), c.File.size(), Background);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        const auto [sx, sy] = Shown(c.Orientation, 0, 0, 5, 3);
        EXPECT_EQ(loaded.Image.GetPixel(sx, sy), Expected(stored, 0, 0, Background));
        EXPECT_EQ(ReadInBands(c.File).Started, c.Orientation == 1);
    }
}

// Chunks before the image data may reach past the head the file's source reads on opening:
// the eXIf chunk is looked for in the file.
TEST(PngOrientation, ExifChunkPastTheHeadIsFoundInTheFile) {
    const Variant rgb { "rgb8", PNG_COLOR_TYPE_RGB, 8, Transparency::None };
    PngPicture picture = MakePicture(rgb, false, 5, 3);
    picture.ExifBefore = OrientationTiff(6, true);
    const std::string comment = std::string("Comment\0", 8) + std::string(pictures::Source::HeadBytes, 'x');
    const std::string file
        = testpng::InsertBefore(testpng::WritePng(picture), "eXIf", testpng::Chunk("tEXt", comment));
    const ScratchFile saved("exif-past-the-head.png", file);

    pictures::Source source = pictures::Source::OpenFile(saved.Path());
    const auto header = pictures::ReadPictureHeader(source);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Orientation, 6);
    EXPECT_FALSE(header->Streams);
    const auto loaded = pictures::LoadPicture(saved.Path(), Background);
    ASSERT_TRUE(loaded.Ok()) << loaded.Message;
    EXPECT_EQ(loaded.Image.Width(), 3);
    EXPECT_EQ(loaded.Image.GetPixel(2, 0), Expected(picture, 0, 0, Background));
}

// Cut at any length, a file opens with all its pixels when its image data is all there, and
// is refused as ending early when it is not; the band reader says the same of each.
TEST(PngCutShort, RefusedUntilTheImageDataIsWhole) {
    for (const bool interlaced : { false, true }) {
        SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
        const Variant rgba { "rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, Transparency::None };
        PngPicture picture = MakePicture(rgba, interlaced, 10, 8);
        picture.IdatBytes = 100;
        const std::string file = testpng::InsertBefore(
            testpng::WritePng(picture), "IEND", testpng::Chunk("tEXt", std::string("Comment\0cut", 11)));
        const std::size_t lastIdat = file.rfind("IDAT") - 4;
        const std::size_t imageEnd = lastIdat + 12 + testpng::Be32(file, lastIdat);
        for (std::size_t length = 8; length <= file.size(); ++length) {
            SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(file.size()));
            const std::string cut = file.substr(0, length);
            const auto loaded = pictures::LoadPictureData(Bytes(cut), cut.size(), Background);
            if (loaded.Ok()) {
                ASSERT_TRUE(HasPixels(loaded.Image, picture, Background));
            } else {
                ASSERT_EQ(loaded.Message, "The PNG file is incomplete or damaged: its data ends early.");
            }
            if (length >= imageEnd) {
                ASSERT_TRUE(loaded.Ok()) << loaded.Message;
            }
            if (length < lastIdat) {
                ASSERT_FALSE(loaded.Ok());
            }
            ASSERT_TRUE(IsLibpngs(loaded.Ok(), loaded.Message, loaded.Image, cut));

            const Streamed streamed = ReadInBands(cut);
            if (streamed.Started) {
                ASSERT_EQ(streamed.Ok, loaded.Ok()) << streamed.Message;
                ASSERT_EQ(streamed.Message, loaded.Message);
            }
        }
    }
}

// A good picture's file with one thing wrong.
struct Damage {
    const char* Name;
    std::string (*Make)(std::string file);
    const char* Message; // the loader's; empty when the file still opens
};

std::string FlipIdatBit(std::string file) {
    const std::size_t at = testpng::FindChunk(file, "IDAT");
    file[at + 8 + 20] ^= 0x01;
    testpng::MendCrc(file, at);
    return file;
}

// The first of several IDAT chunks, whose data is intact.
std::string FailIdatCrc(std::string file) {
    const std::size_t at = testpng::FindChunk(file, "IDAT");
    file[at + 8 + testpng::Be32(file, at)] ^= 0x01;
    return file;
}

std::string MangleIdatData(std::string file) {
    const std::size_t at = testpng::FindChunk(file, "IDAT");
    for (std::size_t i = 2; i < testpng::Be32(file, at); i += 7)
        file[at + 8 + i] = static_cast<char>(0xFF);
    testpng::MendCrc(file, at);
    return file;
}

std::string SetIhdrByte(std::string file, int offset, char value) {
    file[8 + 8 + offset] = value;
    testpng::MendCrc(file, 8);
    return file;
}

const Damage Damages[] = {
    { "a flipped bit in the image data", FlipIdatBit,
        "The PNG file is damaged: IDAT: incorrect data check." },
    { "an image data chunk whose checksum fails", FailIdatCrc, "The PNG file is damaged: IDAT: CRC error." },
    { "compressed data that is not zlib's", MangleIdatData, "" },
    { "a header whose checksum fails", [](std::string f) { return (f[8 + 8 + 2] ^= 1, f); },
        "The PNG file is damaged: IHDR: CRC error." },
    { "a bit depth of 5", [](std::string f) { return SetIhdrByte(f, 8, 5); }, "" },
    { "a width of 0", [](std::string f) { return SetIhdrByte(SetIhdrByte(f, 2, 0), 3, 0); }, "" },
    { "an unknown critical chunk",
        [](std::string f) { return testpng::InsertBefore(f, "IDAT", testpng::Chunk("QUUX", "x")); }, "" },
    { "no image data at all",
        [](std::string f) {
            const std::size_t idat = testpng::FindChunk(f, "IDAT");
            const std::size_t end = testpng::FindChunk(f, "IEND");
            return f.erase(idat, end - idat);
        },
        "" },
    { "an ancillary chunk whose checksum fails",
        [](std::string f) {
            std::string text = testpng::Chunk("tEXt", std::string("Title\0x", 7));
            text.back() ^= 1;
            return testpng::InsertBefore(f, "IDAT", text);
        },
        nullptr },
    { "a chunk after the image data longer than the file",
        [](std::string f) {
            std::string big = testpng::Chunk("tEXt", "Title");
            testpng::PutBe32(big, 0, 0x7FFFFF00);
            return testpng::InsertBefore(f, "IEND", big);
        },
        nullptr },
};

TEST(PngDamaged, RefusedWithLibpngsReasonUnlessThePictureIsWhole) {
    const Variant rgb { "rgb8", PNG_COLOR_TYPE_RGB, 8, Transparency::None };
    PngPicture picture = MakePicture(rgb, false, 40, 30);
    picture.IdatBytes = 1000;
    const std::string good = testpng::WritePng(picture);
    for (const Damage& d : Damages) {
        SCOPED_TRACE(d.Name);
        const std::string file = d.Make(good);
        const auto loaded = pictures::LoadPictureData(Bytes(file), file.size(), Background);
        std::cout << "[ damage ] " << d.Name << ": " << (loaded.Ok() ? "opens" : loaded.Message) << "\n";
        EXPECT_TRUE(IsLibpngs(loaded.Ok(), loaded.Message, loaded.Image, file));
        const Streamed streamed = ReadInBands(file);
        if (d.Message == nullptr) {
            ASSERT_TRUE(loaded.Ok()) << loaded.Message;
            EXPECT_TRUE(HasPixels(loaded.Image, picture, Background));
            EXPECT_TRUE(streamed.Ok) << streamed.Message;
            continue;
        }
        EXPECT_EQ(loaded.Error, pictures::PictureError::Damaged);
        EXPECT_EQ(loaded.Image.Width(), 0);
        if (*d.Message != '\0') {
            EXPECT_EQ(loaded.Message, d.Message);
        } else {
            EXPECT_EQ(loaded.Message.rfind("The PNG file is damaged: ", 0), 0u) << loaded.Message;
        }
        EXPECT_FALSE(streamed.Ok);
        if (streamed.Started) {
            EXPECT_EQ(streamed.Message, loaded.Message);
        }
    }
}

// Plain 8-bit and 16-bit files stream through the inflating pipeline: each row filter on each
// pixel size gives the loader's rows, which are libpng's own pixels. Pictures one to a few
// pixels wide have rows shorter than the words the wide pixels are unfiltered by.
TEST(PngPipeline, EveryFilterOnEveryPixelSizeGivesTheLoadersRows) {
    const Variant plain[] = { { "grey8", PNG_COLOR_TYPE_GRAY, 8, Transparency::None },
        { "grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, Transparency::None },
        { "rgb8", PNG_COLOR_TYPE_RGB, 8, Transparency::None },
        { "rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, Transparency::None },
        { "grey16", PNG_COLOR_TYPE_GRAY, 16, Transparency::None },
        { "grey_alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, Transparency::None },
        { "rgb16", PNG_COLOR_TYPE_RGB, 16, Transparency::None },
        { "rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, Transparency::None } };
    for (const Variant& v : plain)
        for (const int width : { 1, 2, 3, 29 })
            for (const int filter :
                { PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH }) {
                SCOPED_TRACE(std::string(v.Name) + " " + std::to_string(width) + " wide, filter "
                    + std::to_string(filter));
                PngPicture picture = MakePicture(v, false, width, 17);
                picture.Filters = filter;
                // Chunks shorter than the rows, which random samples do not shrink.
                picture.IdatBytes = 16;
                const std::string file = testpng::WritePng(picture);
                // The pipeline itself gives every row and finds the file sound to its end.
                auto source = pictures::Source::FromMemory(Bytes(file), file.size());
                ASSERT_TRUE(pictures::PngPipelineBytes(source).has_value());
                const auto pipeline = pictures::StartPngPipeline(source, Background);
                ASSERT_TRUE(pipeline);
                std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
                std::uint32_t* rows[] = { row.data() };
                while (pipeline->ReadRows(rows, 1) == 1) { }
                EXPECT_EQ(pipeline->RowsRead(), picture.Height);
                EXPECT_TRUE(pipeline->Sound());
                const auto loaded = pictures::LoadPictureData(Bytes(file), file.size(), Background);
                ASSERT_TRUE(loaded.Ok()) << loaded.Message;
                ASSERT_TRUE(HasPixels(loaded.Image, picture, Background));
                EXPECT_TRUE(IsLibpngs(loaded.Ok(), loaded.Message, loaded.Image, file));
                const Streamed streamed = ReadInBands(file);
                ASSERT_TRUE(streamed.Started);
                EXPECT_TRUE(streamed.Ok) << streamed.Message;
                EXPECT_TRUE(std::equal(loaded.Image.Bits(),
                    loaded.Image.Bits() + picture.Width * picture.Height, streamed.Image.Bits()));
            }
}

// An RGB file of width x height whose image data is raw (filter bytes and samples) deflated,
// in chunks of chunkBytes.
std::string RgbFileOf(int width, int height, const std::string& raw, std::size_t chunkBytes = 50) {
    std::string ihdr(13, '\0');
    testpng::PutBe32(ihdr, 0, static_cast<std::uint32_t>(width));
    testpng::PutBe32(ihdr, 4, static_cast<std::uint32_t>(height));
    ihdr[8] = 8;
    ihdr[9] = PNG_COLOR_TYPE_RGB;
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string deflated(size, '\0');
    compress(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
        static_cast<uLong>(raw.size()));
    deflated.resize(size);
    std::string file = "\x89PNG\r\n\x1a\n" + testpng::Chunk("IHDR", ihdr);
    for (std::size_t at = 0; at < deflated.size(); at += chunkBytes)
        file += testpng::Chunk("IDAT", deflated.substr(at, chunkBytes));
    return file + testpng::Chunk("IEND", "");
}

// Where a file is not plainly sound the pipeline hands over to libpng, part way through the
// rows or after them, and the rows, the verdict and its message are libpng's, whole or in rows.
TEST(PngPipeline, HandsOverToLibpngWhereTheFileIsNotPlainlySound) {
    const int width = 21;
    const int height = 19;
    std::mt19937 random(5);
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += static_cast<char>(y % 5);
        for (int i = 0; i < width * 3; ++i)
            raw += static_cast<char>(random());
    }
    const std::string good = RgbFileOf(width, height, raw);
    std::string badFilter = raw;
    badFilter[9 * (1 + width * 3)] = 5;
    std::string badText = testpng::Chunk("tEXt", std::string("Title\0x", 7));
    badText.back() ^= 1;
    std::string zeroIdat = testpng::InsertBefore(good, "IEND", testpng::Chunk("IDAT", ""));
    const std::pair<const char*, std::string> cases[] = {
        { "sound", good },
        { "a filter byte of 5 on row 9", RgbFileOf(width, height, badFilter) },
        { "image data a row short", RgbFileOf(width, height, raw.substr(0, raw.size() - (1 + width * 3))) },
        { "image data a row too long", RgbFileOf(width, height, raw + raw.substr(0, 1 + width * 3)) },
        { "an ancillary chunk after the image data whose checksum fails",
            testpng::InsertBefore(good, "IEND", badText) },
        { "an empty image data chunk after the last", zeroIdat },
        { "no IEND", good.substr(0, good.size() - 12) },
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        const auto loaded = pictures::LoadPictureData(Bytes(file), file.size(), Background);
        EXPECT_TRUE(IsLibpngs(loaded.Ok(), loaded.Message, loaded.Image, file));
        const Streamed streamed = ReadInBands(file);
        ASSERT_TRUE(streamed.Started);
        EXPECT_TRUE(IsLibpngs(streamed.Ok, streamed.Message, streamed.Image, file));
    }
}

// A file read from disk, whole as the window reads it or in rows as the companion does: each
// byte about once, however far in a damage lies, and the verdict libpng's. Where the pipeline
// doubts a file libpng goes on over the same source, reading again only the image data before
// the damage.
TEST(PngReads, EachByteAboutOnceAndOneVerdict) {
    const int width = 1500;
    const int height = 1000;
    std::mt19937 random(11);
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int i = 0; i < width * 3; ++i)
            raw += static_cast<char>(random());
    }
    const std::string good = RgbFileOf(width, height, raw, std::size_t { 1 } << 16);
    ASSERT_GT(good.size(), 4 * pictures::Source::HeadBytes);
    // One byte flipped in the middle of the image data chunk that holds the file's middle.
    std::string damaged = good;
    std::size_t chunk = 8;
    while (chunk + 12 + testpng::Be32(good, chunk) < good.size() / 2)
        chunk += 12 + testpng::Be32(good, chunk);
    damaged[chunk + 8 + testpng::Be32(good, chunk) / 2] ^= 0xFF;

    for (const auto& [name, file] : { std::pair { "sound", good }, { "damaged in the middle", damaged } }) {
        SCOPED_TRACE(name);
        const ScratchFile saved("reads.png", file);
        const Streamed libpng = LibpngAlone(file);
        const bool sound = file == good;
        ASSERT_EQ(libpng.Ok, sound) << libpng.Message;
        // Read once; damaged, at most a fifth more (and a page for reading the count itself).
        const std::uint64_t most = (sound ? file.size() : file.size() * 6 / 5) + 4096;

        std::uint64_t before = BytesReadSoFar();
        const pictures::PictureResult loaded = pictures::LoadPicture(saved.Path(), Background);
        EXPECT_LE(BytesReadSoFar() - before, most);
        EXPECT_TRUE(IsLibpngs(loaded.Ok(), loaded.Message, loaded.Image, file));

        before = BytesReadSoFar();
        pictures::Source source = pictures::Source::OpenFile(saved.Path());
        auto reader = picturetest::StartBandReader(source, Background, pictures::PictureLimits {});
        ASSERT_TRUE(reader);
        std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
        std::uint32_t* rows[] = { row.data() };
        int got = 1;
        while (got > 0)
            got = reader->ReadRows(rows, 1);
        const bool streamedOk = got == 0 && reader->Finish();
        EXPECT_LE(BytesReadSoFar() - before, most);
        EXPECT_EQ(streamedOk, sound);
        EXPECT_EQ(reader->Message(), libpng.Message);
    }
}

// A header claiming more than the limits is refused from the header, before any image data
// is looked at (these files have too little for the size they claim).
TEST(PngLimits, RefusedFromTheHeader) {
    const Variant rgb { "rgb8", PNG_COLOR_TYPE_RGB, 8, Transparency::None };
    const std::string good = testpng::WritePng(MakePicture(rgb, false, 4, 4));
    auto claiming = [&good](std::uint32_t width, std::uint32_t height) {
        std::string file = good;
        testpng::PutBe32(file, 16, width);
        testpng::PutBe32(file, 20, height);
        testpng::MendCrc(file, 8);
        return file;
    };

    const std::string wide = claiming(40000, 20);
    const auto tooWide = pictures::LoadPictureData(Bytes(wide), wide.size());
    EXPECT_EQ(tooWide.Error, pictures::PictureError::TooLarge);
    EXPECT_EQ(tooWide.Message, "The picture is 40000 x 20 pixels; at most 32767 on a side can be opened.");
    const std::string widest = claiming(0x7FFFFFFF, 1);
    EXPECT_EQ(
        pictures::LoadPictureData(Bytes(widest), widest.size()).Error, pictures::PictureError::TooLarge);
    auto stream = pictures::Source::FromMemory(Bytes(wide), wide.size());
    EXPECT_FALSE(picturetest::StartBandReader(stream, Background, pictures::PictureLimits {}));

    // Within the limits, but far too short to hold so many rows: refused as ending early
    // without the surface ever being allocated (or its pages touched).
    const std::string large = claiming(20000, 20000);
    pictures::PictureLimits ample;
    ample.AvailableBytes = std::uint64_t { 64 } << 30;
    const long rssBefore = PeakRssKilobytes();
    const auto cut = pictures::LoadPictureData(Bytes(large), large.size(), platform::White, ample);
    EXPECT_EQ(cut.Message, "The PNG file is incomplete or damaged: its data ends early.");
    EXPECT_LT(PeakRssKilobytes() - rssBefore, 100L * 1024);
    EXPECT_FALSE(ReadInBands(large).Started) << "the loader gives the verdict";

    // Too few bytes for the rows claimed, but not so few that deflate could not hold them:
    // decoding finds out, on both routes alike.
    PngPicture bits;
    bits.Width = 800;
    bits.Height = 4;
    bits.BitDepth = 1;
    bits.ColorType = PNG_COLOR_TYPE_GRAY;
    bits.Samples.assign(800 * 4, 0);
    std::string moreRows = testpng::WritePng(bits);
    testpng::PutBe32(moreRows, 20, 500);
    testpng::MendCrc(moreRows, 8);
    const auto shortOfRows = pictures::LoadPictureData(Bytes(moreRows), moreRows.size());
    EXPECT_EQ(shortOfRows.Message, "The PNG file is damaged: Not enough image data.");
    EXPECT_EQ(ReadInBands(moreRows).Message, shortOfRows.Message);

    const std::string many = claiming(30000, 30000);
    pictures::PictureLimits tight;
    tight.AvailableBytes = std::uint64_t { 1 } << 30;
    const auto refused = pictures::LoadPictureData(Bytes(many), many.size(), platform::White, tight);
    EXPECT_EQ(refused.Error, pictures::PictureError::OutOfMemory);
    EXPECT_EQ(refused.Message.rfind("There is not enough memory to open it (it needs about 36", 0), 0u)
        << refused.Message;
}

} // namespace
