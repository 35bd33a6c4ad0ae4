// TIFF files written by libtiff from known samples, in every layout the reader takes, give the
// pixels computed here from those samples by the rules every reader follows; the band reader
// gives the loader's rows; damaged and cut files are refused with the loader's words, and
// libtiff's own messages never reach the terminal.
#include "BandReading.h"
#include "FileBytes.h"
#include "TiffBuilder.h"
#include "pictures/Header.h"
#include "pictures/Load.h"
#include "pictures/Reader.h"
#include "pictures/Source.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace {

using pictures::PictureError;
using platform::Color;
using test_support::TiffPage;

const Color Background = platform::Rgb(30, 140, 220);

const unsigned char* Bytes(const std::string& data) {
    return reinterpret_cast<const unsigned char*>(data.data());
}

void ExpectSamePixels(const platform::Surface& a, const platform::Surface& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << ", " << y;
}

// The file loaded from memory, as standard input is, after checking that loading it from a
// file, where libtiff reads each strip or tile as it comes to it, gives the very same result.
pictures::PictureResult Load(const std::string& file) {
    auto loaded = pictures::LoadPictureData(Bytes(file), file.size(), Background, pictures::PictureLimits {});
    QTemporaryDir dir;
    const std::string path = dir.filePath("page.tif").toStdString();
    test_support::WriteFileBytes(path, file);
    const auto fromFile = pictures::LoadPicture(path, Background, pictures::PictureLimits {});
    EXPECT_EQ(fromFile.Error, loaded.Error);
    EXPECT_EQ(fromFile.Message, loaded.Message);
    ExpectSamePixels(fromFile.Image, loaded.Image);
    return loaded;
}

int Level(std::uint32_t v, int bits) {
    return static_cast<int>(std::lround(v * 255.0 / ((1 << bits) - 1)));
}

enum class Alpha { None, Straight, Premultiplied };

// What one stored pixel shows, from its raw samples, written out plainly.
Color Expected(const TiffPage& page, Alpha alpha, int alphaSample, int x, int y) {
    const std::uint16_t* s
        = page.Values.data() + (static_cast<std::size_t>(y) * page.Width + x) * page.Samples;
    int r = 0;
    int g = 0;
    int b = 0;
    switch (page.Photometric) {
    case PHOTOMETRIC_MINISBLACK:
        r = g = b = Level(s[0], page.Bits);
        break;
    case PHOTOMETRIC_MINISWHITE:
        r = g = b = 255 - Level(s[0], page.Bits);
        break;
    case PHOTOMETRIC_PALETTE: {
        const std::size_t n = std::size_t { 1 } << page.Bits;
        const bool eightBit
            = std::all_of(page.Colormap.begin(), page.Colormap.end(), [](int v) { return v < 256; });
        auto entry = [&](int channel) {
            const int v = page.Colormap[channel * n + s[0]];
            return eightBit ? v : Level(v, 16);
        };
        return platform::Rgb(entry(0), entry(1), entry(2));
    }
    case PHOTOMETRIC_RGB:
        r = Level(s[0], page.Bits);
        g = Level(s[1], page.Bits);
        b = Level(s[2], page.Bits);
        break;
    case PHOTOMETRIC_SEPARATED: {
        // Ink amounts, the same colours as a CMYK JPEG's (255 - ink) * (255 - black) / 255.
        const int k = 255 - Level(s[3], page.Bits);
        r = (255 - Level(s[0], page.Bits)) * k / 255;
        g = (255 - Level(s[1], page.Bits)) * k / 255;
        b = (255 - Level(s[2], page.Bits)) * k / 255;
        break;
    }
    }
    if (alpha == Alpha::None)
        return platform::Rgb(r, g, b);
    const int a = Level(s[alphaSample], page.Bits);
    auto over = [&](int c, int bg) {
        if (alpha == Alpha::Straight)
            return static_cast<int>(std::lround((c * a + bg * (255 - a)) / 255.0));
        return std::min(255, c + static_cast<int>(std::lround(bg * (255 - a) / 255.0)));
    };
    return platform::Rgb(over(r, platform::RedOf(Background)), over(g, platform::GreenOf(Background)),
        over(b, platform::BlueOf(Background)));
}

// The stored pixel that shows at (x, y) of the upright picture, for each orientation.
void StoredPoint(int orientation, int width, int height, int x, int y, int& sx, int& sy) {
    switch (orientation) {
    case 2:
        sx = width - 1 - x;
        sy = y;
        break;
    case 3:
        sx = width - 1 - x;
        sy = height - 1 - y;
        break;
    case 4:
        sx = x;
        sy = height - 1 - y;
        break;
    case 5:
        sx = y;
        sy = x;
        break;
    case 6:
        sx = y;
        sy = height - 1 - x;
        break;
    case 7:
        sx = width - 1 - y;
        sy = height - 1 - x;
        break;
    case 8:
        sx = width - 1 - y;
        sy = x;
        break;
    default:
        sx = x;
        sy = y;
        break;
    }
}

// Random samples; with premultiplied alpha the colour samples stay within their alpha.
void FillRandom(TiffPage& page, unsigned seed, int premultipliedAlpha = -1) {
    std::mt19937 random(seed);
    const std::uint32_t top = (1u << page.Bits) - 1;
    page.Values.resize(static_cast<std::size_t>(page.Width) * page.Height * page.Samples);
    for (std::size_t p = 0; p < page.Values.size(); p += page.Samples) {
        for (int s = 0; s < page.Samples; ++s)
            page.Values[p + s] = static_cast<std::uint16_t>(random() % (top + 1));
        if (premultipliedAlpha >= 0)
            for (int s = 0; s < premultipliedAlpha; ++s)
                page.Values[p + s]
                    = static_cast<std::uint16_t>(random() % (page.Values[p + premultipliedAlpha] + 1u));
    }
    // Both ends of the range, in the first pixels.
    for (int s = 0; s < page.Samples && page.Values.size() >= 2u * page.Samples; ++s) {
        page.Values[s] = 0;
        page.Values[page.Samples + s] = static_cast<std::uint16_t>(top);
    }
}

// Smooth gradients, for JPEG compression.
void FillSmooth(TiffPage& page) {
    page.Values.resize(static_cast<std::size_t>(page.Width) * page.Height * page.Samples);
    for (int y = 0; y < page.Height; ++y)
        for (int x = 0; x < page.Width; ++x)
            for (int s = 0; s < page.Samples; ++s)
                page.Values[(static_cast<std::size_t>(y) * page.Width + x) * page.Samples + s]
                    = static_cast<std::uint16_t>(20 + x * 2 + y * 3 + s * 30);
}

void FillColormap(TiffPage& page, unsigned seed, std::uint32_t top) {
    std::mt19937 random(seed);
    page.Colormap.resize(3 * (std::size_t { 1 } << page.Bits));
    for (std::uint16_t& v : page.Colormap)
        v = static_cast<std::uint16_t>(random() % (top + 1));
}

TiffPage Page(
    int bits, int samples, std::uint16_t photometric, std::uint16_t compression = COMPRESSION_NONE) {
    TiffPage page;
    page.Width = 37;
    page.Height = 23;
    page.Bits = bits;
    page.Samples = samples;
    page.Photometric = photometric;
    page.Compression = compression;
    return page;
}

// libtiff's own reading of the file through its RGBA interface, upright rows.
std::vector<std::uint32_t> LibtiffRgba(const std::string& file, int width, int height) {
    test_support::tiff_builder_detail::Memory memory { file, 0 };
    using namespace test_support::tiff_builder_detail;
    TIFF* tiff = TIFFClientOpen("reference", "r", &memory, Read, Write, Seek, Close, Size, Map, Unmap);
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    EXPECT_TRUE(tiff != nullptr
        && TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1));
    if (tiff != nullptr)
        TIFFClose(tiff);
    return raster;
}

void ExpectBandsGiveTheLoadersRows(const std::string& file, const platform::Surface& loaded) {
    auto stream = pictures::Source::FromMemory(Bytes(file), file.size());
    auto bands = picturetest::StartBandReader(stream, Background, pictures::PictureLimits {});
    ASSERT_TRUE(bands);
    ASSERT_EQ(bands->Width(), loaded.Width());
    ASSERT_EQ(bands->Height(), loaded.Height());
    std::vector<std::uint32_t> first(loaded.Width());
    std::vector<std::uint32_t> second(loaded.Width());
    std::uint32_t* rows[] = { first.data(), second.data() };
    for (int y = 0; y < loaded.Height(); y += 2) {
        const int count = std::min(2, loaded.Height() - y);
        ASSERT_EQ(bands->ReadRows(rows, count), count) << bands->Message();
        for (int i = 0; i < count; ++i)
            for (int x = 0; x < loaded.Width(); ++x)
                ASSERT_EQ(rows[i][x] & 0xFFFFFFu, loaded.GetPixel(x, y + i)) << x << ", " << y + i;
    }
    EXPECT_EQ(bands->ReadRows(rows, 1), 0);
    EXPECT_TRUE(bands->Finish());
}

struct LayoutCase {
    std::string Name;
    TiffPage Page;
    bool BigEndian = false;
    Alpha AlphaRule = Alpha::None;
    int AlphaSample = 0;
};

std::vector<LayoutCase> LayoutCases() {
    std::vector<LayoutCase> cases;
    auto add = [&](std::string name, TiffPage page, Alpha alpha = Alpha::None, int alphaSample = 0,
                   bool bigEndian = false) {
        FillRandom(
            page, static_cast<unsigned>(cases.size()) + 1, alpha == Alpha::Premultiplied ? alphaSample : -1);
        cases.push_back({ std::move(name), std::move(page), bigEndian, alpha, alphaSample });
    };
    for (int bits : { 1, 2, 4, 8, 12, 16 }) {
        TiffPage grey = Page(bits, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW);
        grey.RowsPerStrip = 5;
        add("grey " + std::to_string(bits) + "-bit LZW", grey);
        TiffPage white = Page(bits, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS);
        add("min-is-white " + std::to_string(bits) + "-bit PackBits, big-endian", white, Alpha::None, 0,
            true);
    }
    for (int bits : { 1, 2, 4, 8 }) {
        TiffPage palette = Page(bits, 1, PHOTOMETRIC_PALETTE, COMPRESSION_DEFLATE);
        FillColormap(palette, static_cast<unsigned>(bits), 65535);
        add("palette " + std::to_string(bits) + "-bit deflate", palette);
    }
    TiffPage narrowMap = Page(4, 1, PHOTOMETRIC_PALETTE);
    FillColormap(narrowMap, 9, 255);
    add("palette whose entries are all below 256", narrowMap);

    TiffPage rgb = Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW);
    rgb.Predictor = PREDICTOR_HORIZONTAL;
    add("RGB 8-bit LZW with a predictor", rgb);
    add("RGB 8-bit deflate, big-endian", Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE), Alpha::None,
        0, true);
    add("RGB 16-bit uncompressed", Page(16, 3, PHOTOMETRIC_RGB));
    TiffPage rgb16 = Page(16, 3, PHOTOMETRIC_RGB, COMPRESSION_DEFLATE);
    rgb16.Predictor = PREDICTOR_HORIZONTAL;
    add("RGB 16-bit deflate with a predictor, big-endian", rgb16, Alpha::None, 0, true);
    TiffPage planes = Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS);
    planes.Separate = true;
    planes.RowsPerStrip = 4;
    add("RGB in separate planes", planes);

    TiffPage straight = Page(8, 4, PHOTOMETRIC_RGB, COMPRESSION_LZW);
    straight.ExtraSamples = { EXTRASAMPLE_UNASSALPHA };
    add("RGBA unassociated", straight, Alpha::Straight, 3);
    TiffPage straight16 = straight;
    straight16.Bits = 16;
    add("RGBA 16-bit unassociated, big-endian", straight16, Alpha::Straight, 3, true);
    TiffPage premultiplied = Page(8, 4, PHOTOMETRIC_RGB);
    premultiplied.ExtraSamples = { EXTRASAMPLE_ASSOCALPHA };
    add("RGBA associated", premultiplied, Alpha::Premultiplied, 3);
    TiffPage unmarked = Page(8, 4, PHOTOMETRIC_RGB);
    add("RGB with a fourth sample and no ExtraSamples", unmarked, Alpha::Premultiplied, 3);
    TiffPage unspecified = Page(8, 4, PHOTOMETRIC_RGB);
    unspecified.ExtraSamples = { EXTRASAMPLE_UNSPECIFIED };
    add("RGB with a fourth sample of unspecified meaning", unspecified, Alpha::Premultiplied, 3);
    TiffPage greyAlpha = Page(8, 2, PHOTOMETRIC_MINISBLACK);
    greyAlpha.ExtraSamples = { EXTRASAMPLE_ASSOCALPHA };
    add("grey with associated alpha", greyAlpha, Alpha::Premultiplied, 1);
    TiffPage greyExtra = Page(8, 2, PHOTOMETRIC_MINISBLACK);
    greyExtra.ExtraSamples = { EXTRASAMPLE_UNSPECIFIED };
    add("grey with an extra sample of unspecified meaning", greyExtra);
    TiffPage alphaPlanes = straight;
    alphaPlanes.Separate = true;
    add("RGBA unassociated in separate planes", alphaPlanes, Alpha::Straight, 3);

    add("CMYK 8-bit", Page(8, 4, PHOTOMETRIC_SEPARATED));
    add("CMYK 16-bit LZW", Page(16, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_LZW));
    TiffPage cmyka = Page(8, 5, PHOTOMETRIC_SEPARATED);
    cmyka.ExtraSamples = { EXTRASAMPLE_UNASSALPHA };
    add("CMYK with unassociated alpha", cmyka, Alpha::Straight, 4);

    TiffPage tiles = Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW);
    tiles.TileWidth = 16;
    tiles.TileHeight = 16;
    add("RGB tiles", tiles);
    TiffPage oneBitTiles = Page(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
    oneBitTiles.TileWidth = 16;
    oneBitTiles.TileHeight = 32;
    add("1-bit CCITT G4 tiles", oneBitTiles);
    TiffPage tilePlanes = straight;
    tilePlanes.Separate = true;
    tilePlanes.TileWidth = 32;
    tilePlanes.TileHeight = 16;
    add("RGBA tiles in separate planes", tilePlanes, Alpha::Straight, 3);

    TiffPage g3 = Page(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3);
    add("CCITT G3 one-dimensional", g3);
    g3.Group3Options = GROUP3OPT_2DENCODING;
    add("CCITT G3 two-dimensional", g3);
    TiffPage g4 = Page(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
    add("CCITT G4", g4);
    g4.ReversedBits = true;
    add("CCITT G4 with its bits reversed", g4);
    TiffPage rle = Page(1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTRLE);
    add("CCITT modified Huffman", rle);
    return cases;
}

// Every layout as a classic TIFF file and as BigTIFF, whose offsets and counts are 8 bytes.
TEST(TiffLayouts, GiveThePixelsOfTheirSamples) {
    for (const LayoutCase& c : LayoutCases())
        for (const bool bigTiff : { false, true }) {
            SCOPED_TRACE(c.Name + (bigTiff ? ", BigTIFF" : ""));
            const std::string file = test_support::WriteTiff(c.Page, c.BigEndian, bigTiff);
            ASSERT_FALSE(file.empty());
            ASSERT_EQ(file[2] == '+' || file[3] == '+', bigTiff);
            const auto loaded = Load(file);
            ASSERT_TRUE(loaded.Ok()) << loaded.Message;
            ASSERT_EQ(loaded.Image.Width(), c.Page.Width);
            ASSERT_EQ(loaded.Image.Height(), c.Page.Height);
            for (int y = 0; y < c.Page.Height; ++y)
                for (int x = 0; x < c.Page.Width; ++x)
                    ASSERT_EQ(loaded.Image.GetPixel(x, y), Expected(c.Page, c.AlphaRule, c.AlphaSample, x, y))
                        << x << ", " << y;
            ExpectBandsGiveTheLoadersRows(file, loaded.Image);
        }
}

// JPEG-compressed data is decoded by libjpeg inside libtiff; libtiff's own RGBA reading of the
// same file is the reference, and the pixels stay within 12 levels of the samples written.
TEST(TiffLayouts, JpegCompressionGivesLibjpegsPixels) {
    TiffPage ycbcr = Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_JPEG);
    ycbcr.JpegFromRgb = true;
    ycbcr.RowsPerStrip = 16;
    TiffPage tiles = ycbcr;
    tiles.TileWidth = 16;
    tiles.TileHeight = 16;
    TiffPage rgb = Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_JPEG);
    rgb.RowsPerStrip = 8;
    TiffPage grey = Page(8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG);
    grey.RowsPerStrip = 8;
    const std::pair<const char*, TiffPage> cases[] = { { "YCbCr strips", ycbcr }, { "YCbCr tiles", tiles },
        { "RGB strips", rgb }, { "grey strips", grey } };
    for (auto [name, page] : cases) {
        SCOPED_TRACE(name);
        FillSmooth(page);
        const std::string file = test_support::WriteTiff(page);
        ASSERT_FALSE(file.empty());
        const auto loaded = Load(file);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        const auto reference = LibtiffRgba(file, page.Width, page.Height);
        for (int y = 0; y < page.Height; ++y)
            for (int x = 0; x < page.Width; ++x) {
                const Color got = static_cast<Color>(loaded.Image.GetPixel(x, y));
                ASSERT_EQ(got, reference[static_cast<std::size_t>(y) * page.Width + x] & 0xFFFFFFu)
                    << x << ", " << y;
                const Color written = Expected(page, Alpha::None, 0, x, y);
                for (int shift : { 0, 8, 16 })
                    ASSERT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF)
                                  - static_cast<int>((written >> shift) & 0xFF)),
                        12)
                        << x << ", " << y;
            }
        ExpectBandsGiveTheLoadersRows(file, loaded.Image);
    }
}

TEST(TiffLayouts, ShowTheirOrientationUpright) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        TiffPage page = Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW);
        page.Width = 5;
        page.Height = 3;
        page.Orientation = orientation;
        FillRandom(page, 40 + static_cast<unsigned>(orientation));
        const std::string file = test_support::WriteTiff(page);
        const auto loaded = Load(file);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        const bool across = orientation >= 5;
        ASSERT_EQ(loaded.Image.Width(), across ? 3 : 5);
        ASSERT_EQ(loaded.Image.Height(), across ? 5 : 3);
        for (int y = 0; y < loaded.Image.Height(); ++y)
            for (int x = 0; x < loaded.Image.Width(); ++x) {
                int sx = 0;
                int sy = 0;
                StoredPoint(orientation, 5, 3, x, y, sx, sy);
                ASSERT_EQ(loaded.Image.GetPixel(x, y), Expected(page, Alpha::None, 0, sx, sy))
                    << x << ", " << y;
            }
        // Only an upright picture streams.
        const auto header = pictures::ReadPictureHeader(Bytes(file), file.size());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->Orientation, orientation);
        EXPECT_EQ(header->Streams, orientation == 1);
    }
}

TEST(TiffPages, TheFirstIsShown) {
    TiffPage first = Page(8, 3, PHOTOMETRIC_RGB);
    FillRandom(first, 50);
    TiffPage second = Page(8, 1, PHOTOMETRIC_MINISBLACK);
    second.Width = 11;
    second.Height = 4;
    FillRandom(second, 51);
    const std::string file = test_support::WriteTiff({ first, second });
    const auto loaded = Load(file);
    ASSERT_TRUE(loaded.Ok()) << loaded.Message;
    ASSERT_EQ(loaded.Image.Width(), first.Width);
    ASSERT_EQ(loaded.Image.Height(), first.Height);
    for (int y = 0; y < first.Height; ++y)
        for (int x = 0; x < first.Width; ++x)
            ASSERT_EQ(loaded.Image.GetPixel(x, y), Expected(first, Alpha::None, 0, x, y));
}

// The same inks show the same colours in a TIFF file as in a CMYK JPEG: a JPEG's decoded samples
// (Adobe's inverted convention) written as a TIFF's ink amounts give its very pixels.
TEST(TiffCmyk, InksShowAsInAJpeg) {
    std::vector<unsigned char> jpeg;
    {
        jpeg_compress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = 256;
        info.image_height = 64;
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        jpeg_set_defaults(&info);
        jpeg_start_compress(&info, TRUE);
        std::vector<JSAMPLE> row(256 * 4);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 256; ++x) {
                row[4 * x] = static_cast<JSAMPLE>(x);
                row[4 * x + 1] = static_cast<JSAMPLE>(x * 3 + y);
                row[4 * x + 2] = static_cast<JSAMPLE>(255 - x);
                row[4 * x + 3] = static_cast<JSAMPLE>(y * 4);
            }
            JSAMPROW rows[] = { row.data() };
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        jpeg.assign(out, out + size);
        std::free(out);
    }
    TiffPage inks = Page(8, 4, PHOTOMETRIC_SEPARATED);
    inks.Width = 256;
    inks.Height = 64;
    {
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), jpeg.size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_CMYK;
        jpeg_start_decompress(&info);
        std::vector<JSAMPLE> row(256 * 4);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[] = { row.data() };
            jpeg_read_scanlines(&info, rows, 1);
            for (JSAMPLE sample : row)
                inks.Values.push_back(static_cast<std::uint16_t>(255 - sample));
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
    }
    const auto fromJpeg
        = pictures::LoadPictureData(jpeg.data(), jpeg.size(), Background, pictures::PictureLimits {});
    const auto fromTiff = Load(test_support::WriteTiff(inks));
    ASSERT_TRUE(fromJpeg.Ok()) << fromJpeg.Message;
    ASSERT_TRUE(fromTiff.Ok()) << fromTiff.Message;
    ASSERT_EQ(fromTiff.Image.Width(), 256);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(fromTiff.Image.GetPixel(x, y), fromJpeg.Image.GetPixel(x, y)) << x << ", " << y;
}

// A picture whose directory lies after more than a stream's head of data: the head alone gives no
// header, yet the band reader finds the directory and gives the loader's rows.
TEST(TiffBands, FindTheDirectoryBeyondTheHead) {
    TiffPage page = Page(8, 3, PHOTOMETRIC_RGB);
    page.Width = 700;
    page.Height = 600;
    FillRandom(page, 60);
    const std::string file = test_support::WriteTiff(page);
    ASSERT_GT(file.size(), pictures::Source::HeadBytes);
    QTemporaryDir dir;
    const std::string path = dir.filePath("far.tif").toStdString();
    test_support::WriteFileBytes(path, file);

    EXPECT_FALSE(pictures::ReadPictureHeader(Bytes(file), pictures::Source::HeadBytes));
    const auto loaded = pictures::LoadPicture(path, Background, pictures::PictureLimits {});
    ASSERT_TRUE(loaded.Ok()) << loaded.Message;
    auto stream = pictures::Source::OpenFile(path);
    auto bands = picturetest::StartBandReader(stream, Background, pictures::PictureLimits {});
    ASSERT_TRUE(bands);
    std::vector<std::uint32_t> row(700);
    std::uint32_t* rows[] = { row.data() };
    for (int y = 0; y < 600; ++y) {
        ASSERT_EQ(bands->ReadRows(rows, 1), 1);
        for (int x = 0; x < 700; ++x)
            ASSERT_EQ(row[x] & 0xFFFFFFu, loaded.Image.GetPixel(x, y)) << x << ", " << y;
    }
    EXPECT_TRUE(bands->Finish());
}

// A strip too large to hold a few of (a picture in one uncompressed strip, as scanners write
// them) is read a row at a time: the decoder holds rows rather than the strip, and gives the
// strip's pixels.
TEST(TiffBands, AStripTooLargeToHoldIsReadRowByRow) {
    TiffPage page = Page(8, 3, PHOTOMETRIC_RGB);
    page.Width = 1800;
    page.Height = 1700;
    page.RowsPerStrip = page.Height;
    FillRandom(page, 61);
    const std::string file = test_support::WriteTiff(page);
    const auto header = pictures::ReadPictureHeader(Bytes(file), file.size());
    ASSERT_TRUE(header);
    EXPECT_LT(header->DecoderBytes, std::uint64_t { 2 } << 20); // the strip holds 9 MB
    const auto loaded = Load(file);
    ASSERT_TRUE(loaded.Ok()) << loaded.Message;
    for (int y = 0; y < page.Height; y += 7)
        for (int x = 0; x < page.Width; ++x)
            ASSERT_EQ(loaded.Image.GetPixel(x, y), Expected(page, Alpha::None, 0, x, y)) << x << ", " << y;
    ExpectBandsGiveTheLoadersRows(file, loaded.Image);
}

// A plain picture packs as tightly as its compression allows, and still opens: whatever the
// reader takes as a compression's best is not beaten by its own encoder, held whole or read row
// by row.
TEST(TiffBands, APlainPictureAtItsCompressionsBestOpens) {
    for (const std::uint16_t compression : { COMPRESSION_PACKBITS, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE,
             COMPRESSION_ZSTD, COMPRESSION_LZMA, COMPRESSION_CCITTFAX4, COMPRESSION_CCITTFAX3 }) {
        if (!TIFFIsCODECConfigured(compression))
            continue;
        const bool fax = compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTFAX3;
        TiffPage page
            = Page(fax ? 1 : 8, 1, fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK, compression);
        for (const int side : { 1200, 3200 }) {
            SCOPED_TRACE(std::to_string(compression) + " at " + std::to_string(side));
            page.Width = side;
            page.Height = side;
            page.RowsPerStrip = side;
            page.Values.assign(static_cast<std::size_t>(side) * side, 0);
            const std::string file = test_support::WriteTiff(page);
            ASSERT_FALSE(file.empty());
            const auto loaded = Load(file);
            ASSERT_TRUE(loaded.Ok()) << loaded.Message << " (" << file.size() << " bytes)";
            EXPECT_EQ(loaded.Image.GetPixel(side - 1, side - 1), fax ? platform::White : platform::Black);
        }
    }
}

const std::string EndsEarly = "The TIFF file is incomplete or damaged: its data ends early.";

long PeakRssKilobytes() {
    struct rusage usage { };
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Memory enough for anything, so that only the file's own data decides.
pictures::PictureLimits Ample() {
    pictures::PictureLimits ample;
    ample.AvailableBytes = std::uint64_t { 64 } << 30;
    return ample;
}
const std::string DamagedLead = "The TIFF file is damaged: ";

struct BadCase {
    std::string Name;
    std::string File;
    std::string Message; // the whole message, or DamagedLead for libtiff's own reason
};

std::vector<BadCase> BadCases() {
    TiffPage lzw = Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW);
    lzw.RowsPerStrip = 4;
    FillRandom(lzw, 70);
    const std::string whole = test_support::WriteTiff(lzw);
    const std::uint32_t strips = (lzw.Height + 3) / 4;
    std::vector<BadCase> cases;
    auto patched = [&](const std::string& file, std::uint16_t tag, std::uint32_t index, std::uint32_t value) {
        std::string copy = file;
        EXPECT_TRUE(test_support::PatchTiffEntry(copy, tag, index, value));
        return copy;
    };
    cases.push_back({ "cut in its header", whole.substr(0, 6), EndsEarly });
    cases.push_back({ "cut in half", whole.substr(0, whole.size() / 2), EndsEarly });
    cases.push_back({ "without its last byte", whole.substr(0, whole.size() - 1), EndsEarly });
    cases.push_back({ "last strip past the end",
        patched(whole, TIFFTAG_STRIPBYTECOUNTS, strips - 1, 0x7FFFFFF0), EndsEarly });
    cases.push_back({ "a strip without data", patched(whole, TIFFTAG_STRIPBYTECOUNTS, 2, 0), EndsEarly });
    cases.push_back({ "an LZW strip cut short",
        patched(whole, TIFFTAG_STRIPBYTECOUNTS, 3,
            test_support::TiffEntry(whole, TIFFTAG_STRIPBYTECOUNTS, 3) / 2),
        DamagedLead });
    const std::string big = test_support::WriteTiff(lzw, false, true);
    cases.push_back({ "BigTIFF cut in half", big.substr(0, big.size() / 2), EndsEarly });
    cases.push_back({ "BigTIFF cut in its header", big.substr(0, 12), EndsEarly });
    cases.push_back({ "40000 pixels wide", patched(whole, TIFFTAG_IMAGEWIDTH, 0, 40000),
        "The picture is 40000 x 23 pixels; at most 32767 on a side can be opened." });

    TiffPage jpeg = Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_JPEG);
    jpeg.JpegFromRgb = true;
    jpeg.RowsPerStrip = 16;
    FillSmooth(jpeg);
    const std::string jpegFile = test_support::WriteTiff(jpeg);
    cases.push_back({ "a JPEG strip cut short",
        patched(jpegFile, TIFFTAG_STRIPBYTECOUNTS, 0,
            test_support::TiffEntry(jpegFile, TIFFTAG_STRIPBYTECOUNTS, 0) / 2),
        EndsEarly });

    // The first strip's JPEG holds 16 rows where the strip now claims 32: libtiff reads those
    // 16 and leaves the rest of the strip unset.
    cases.push_back({ "a JPEG stream with fewer rows than its strip",
        patched(jpegFile, TIFFTAG_ROWSPERSTRIP, 0, 32), EndsEarly });

    TiffPage fax = Page(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
    fax.Height = 60;
    fax.RowsPerStrip = 60;
    FillRandom(fax, 71);
    const std::string faxFile = test_support::WriteTiff(fax);
    cases.push_back({ "CCITT G4 pixels of two samples", patched(faxFile, TIFFTAG_SAMPLESPERPIXEL, 0, 2),
        "The TIFF file is damaged: its pixels have 2 samples, where its compression holds one." });
    cases.push_back({ "a CCITT G4 strip cut short",
        patched(faxFile, TIFFTAG_STRIPBYTECOUNTS, 0,
            test_support::TiffEntry(faxFile, TIFFTAG_STRIPBYTECOUNTS, 0) / 2),
        EndsEarly });

    TiffPage wide = Page(16, 1, PHOTOMETRIC_MINISBLACK);
    FillRandom(wide, 72);
    cases.push_back({ "32-bit samples", patched(test_support::WriteTiff(wide), TIFFTAG_BITSPERSAMPLE, 0, 32),
        "The TIFF file's picture cannot be shown: its samples have 32 bits." });
    TiffPage lab = Page(8, 3, PHOTOMETRIC_CIELAB);
    FillRandom(lab, 73);
    cases.push_back({ "L*a*b* colours", test_support::WriteTiff(lab),
        "The TIFF file's picture cannot be shown: it holds L*a*b* colours." });
    return cases;
}

TEST(TiffDamage, IsRefusedInTheLoadersWordsByEveryRoute) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.Name);
        const auto loaded = Load(c.File);
        ASSERT_FALSE(loaded.Ok());
        EXPECT_EQ(loaded.Image.Width(), 0);
        if (c.Message == DamagedLead) {
            EXPECT_EQ(loaded.Error, PictureError::Damaged);
            EXPECT_EQ(loaded.Message.substr(0, DamagedLead.size()), DamagedLead) << loaded.Message;
            EXPECT_GT(loaded.Message.size(), DamagedLead.size() + 5) << loaded.Message;
            EXPECT_EQ(loaded.Message.back(), '.');
            EXPECT_NE(loaded.Message.substr(loaded.Message.size() - 2), "..");
        } else {
            EXPECT_EQ(loaded.Message, c.Message);
        }
        // A band reader that starts fails somewhere on the way, as the loader words it.
        auto stream = pictures::Source::FromMemory(Bytes(c.File), c.File.size());
        auto bands = picturetest::StartBandReader(stream, Background, pictures::PictureLimits {});
        if (!bands)
            continue;
        std::vector<std::uint32_t> row(static_cast<std::size_t>(bands->Width()));
        std::uint32_t* rows[] = { row.data() };
        int got = 0;
        while ((got = bands->ReadRows(rows, 1)) > 0) { }
        EXPECT_TRUE(got < 0 || !bands->Finish());
        EXPECT_EQ(bands->Message(), loaded.Message);
    }
}

// A picture whose first strip fails is refused before the loader touches its surface's pages:
// a header claiming 16000 x 16000 pixels (a gigabyte once decoded) over one LZW strip of a few
// hundred bytes.
TEST(TiffDamage, AFirstStripThatFailsCostsNoMemoryOfThePicturesSize) {
    TiffPage page = Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW);
    page.RowsPerStrip = page.Height;
    FillRandom(page, 74);
    std::string file = test_support::WriteTiff(page);
    for (const std::uint16_t tag : { TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP })
        ASSERT_TRUE(test_support::PatchTiffEntry(file, tag, 0, 16000));
    const long rssBefore = PeakRssKilobytes();
    const auto loaded = pictures::LoadPictureData(Bytes(file), file.size(), Background, Ample());
    EXPECT_EQ(loaded.Error, PictureError::Damaged);
    // A strip of 16000 rows cannot come from a few hundred bytes of LZW data.
    EXPECT_EQ(loaded.Message, EndsEarly);
    // Faulting the surface in would take the whole gigabyte; AddressSanitizer's shadow of the
    // reserved surface takes an eighth of it.
    EXPECT_LT(PeakRssKilobytes() - rssBefore, 200L * 1024);
}

// One byte of a small file's header changed so that SamplesPerPixel reads 65281 (0xFF01 in
// place of 1): each strip or tile then claims 65281 times its size. The verdict comes from the
// header, by the loader and by the band reader alike, before any buffer of that size is filled.
TEST(TiffDamage, SamplesPerPixelOutOfAllProportionCostNoMemory) {
    struct Case {
        std::string Name;
        TiffPage Page;
        std::string Message; // the whole message, or DamagedLead for libtiff's own reason
    };
    TiffPage grey = Page(8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE);
    grey.Width = 137;
    grey.Height = 137;
    FillRandom(grey, 75);
    TiffPage tiles = grey;
    tiles.TileWidth = 64;
    tiles.TileHeight = 64;
    TiffPage strips = grey;
    strips.Compression = COMPRESSION_LZW;
    strips.RowsPerStrip = 16;
    TiffPage packed = grey;
    packed.Compression = COMPRESSION_PACKBITS;
    packed.RowsPerStrip = 1;
    // JPEG has no bound of its own; libjpeg finds the stream's components and size unlike the
    // header's before it writes anything.
    TiffPage jpeg = Page(8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG);
    jpeg.Width = 137;
    jpeg.Height = 137;
    jpeg.TileWidth = 64;
    jpeg.TileHeight = 64;
    FillSmooth(jpeg);
    const std::vector<Case> cases = {
        { "deflate tiles (a 3-tile row of 800 MB)", tiles, EndsEarly },
        { "LZW strips read row by row (9 MB rows)", strips, EndsEarly },
        { "PackBits strips of one row", packed, EndsEarly },
        { "JPEG tiles", jpeg, DamagedLead },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string sound = test_support::WriteTiff(c.Page);
        std::string file = sound;
        ASSERT_TRUE(test_support::PatchTiffEntry(file, TIFFTAG_SAMPLESPERPIXEL, 0, 65281));
        ASSERT_EQ(std::mismatch(file.begin(), file.end(), sound.begin()).first - file.begin() + 1,
            file.rend() - std::mismatch(file.rbegin(), file.rend(), sound.rbegin()).first);
        const long rssBefore = PeakRssKilobytes();
        const auto loaded = pictures::LoadPictureData(Bytes(file), file.size(), Background, Ample());
        EXPECT_EQ(loaded.Error, PictureError::Damaged);
        if (c.Message == DamagedLead)
            EXPECT_EQ(loaded.Message.substr(0, DamagedLead.size()), DamagedLead) << loaded.Message;
        else
            EXPECT_EQ(loaded.Message, c.Message);
        auto stream = pictures::Source::FromMemory(Bytes(file), file.size());
        pictures::PictureResult failure;
        auto bands = pictures::PictureReader::Open(stream, Background, Ample(), failure);
        if (bands) {
            std::vector<std::uint32_t> row(static_cast<std::size_t>(bands->Width()));
            std::uint32_t* rows[] = { row.data() };
            EXPECT_EQ(bands->ReadRows(rows, 1), -1);
            EXPECT_EQ(bands->Message(), loaded.Message);
        } else {
            EXPECT_EQ(failure.Message, loaded.Message);
        }
        EXPECT_LT(PeakRssKilobytes() - rssBefore, 100L * 1024);
    }
}

// Codes as old-style LZW writes them (9 bits each, least significant bit first, the table never
// passing 9-bit codes here): a clear code, each byte as a literal, the end code.
std::string OldStyleLzw(const std::string& bytes) {
    std::vector<int> codes = { 256 };
    for (const char b : bytes)
        codes.push_back(static_cast<unsigned char>(b));
    codes.push_back(257);
    std::string out((codes.size() * 9 + 7) / 8, '\0');
    std::size_t bit = 0;
    for (const int code : codes)
        for (int i = 0; i < 9; ++i, ++bit)
            if ((code >> i) & 1)
                out[bit / 8] = static_cast<char>(out[bit / 8] | (1 << (bit % 8)));
    return out;
}

// libtiff's LZW codec takes a handle's codes as new- or old-style by the first strip that handle
// decodes. A file whose second strip alone is old-style is refused at that strip, as one handle
// reading the strips in order refuses it, whichever handle of the band reader's threads gets the
// strip first: every route, every time.
TEST(TiffDamage, StripsOfMixedLzwStylesGiveOneVerdict) {
    TiffPage page = Page(8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW);
    page.Width = 16;
    page.Height = 12;
    page.RowsPerStrip = 4;
    FillRandom(page, 76);
    std::string file = test_support::WriteTiff(page);
    std::string rows;
    for (std::size_t i = 4 * 16; i < 8 * 16; ++i)
        rows += static_cast<char>(page.Values[i]);
    const std::string oldStyle = OldStyleLzw(rows);
    ASSERT_TRUE(
        test_support::PatchTiffEntry(file, TIFFTAG_STRIPOFFSETS, 1, static_cast<std::uint32_t>(file.size())));
    ASSERT_TRUE(test_support::PatchTiffEntry(
        file, TIFFTAG_STRIPBYTECOUNTS, 1, static_cast<std::uint32_t>(oldStyle.size())));
    file += oldStyle;
    QTemporaryDir dir;
    const std::string path = dir.filePath("mixed.tif").toStdString();
    test_support::WriteFileBytes(path, file);
    std::string first;
    for (int run = 0; run < 40; ++run) {
        const auto loaded = run % 2 == 0
            ? pictures::LoadPictureData(Bytes(file), file.size(), Background, pictures::PictureLimits {})
            : pictures::LoadPicture(path, Background, pictures::PictureLimits {});
        ASSERT_EQ(loaded.Error, PictureError::Damaged) << "run " << run;
        if (run == 0)
            first = loaded.Message;
        EXPECT_EQ(loaded.Message, first) << "run " << run;
    }
    EXPECT_EQ(first.substr(0, DamagedLead.size()), DamagedLead) << first;
}

// A fax strip may end at its end-of-block code before its last row, which libtiff takes without
// a word: the rows it leaves out are zeros (white in a fax) by every route and every time, never
// what the band's buffer held before.
TEST(TiffDamage, RowsAFaxStripLeavesOutAreZeros) {
    TiffPage page = Page(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
    page.Width = 16;
    page.Height = 60;
    page.RowsPerStrip = 20;
    FillRandom(page, 77);
    std::string file = test_support::WriteTiff(page);
    // Three white rows (a vertical-0 code each), then the end-of-block code: 111, then twice
    // 000000000001.
    const std::string shortStrip("\xE0\x02\x00\x20", 4);
    ASSERT_TRUE(
        test_support::PatchTiffEntry(file, TIFFTAG_STRIPOFFSETS, 1, static_cast<std::uint32_t>(file.size())));
    ASSERT_TRUE(test_support::PatchTiffEntry(file, TIFFTAG_STRIPBYTECOUNTS, 1, 4));
    file += shortStrip;
    for (int run = 0; run < 4; ++run) {
        const auto loaded = Load(file);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message;
        for (int y = 20; y < 40; ++y)
            for (int x = 0; x < page.Width; ++x)
                ASSERT_EQ(loaded.Image.GetPixel(x, y), platform::White) << x << ", " << y;
        ExpectBandsGiveTheLoadersRows(file, loaded.Image);
    }
}

// libtiff prints its warnings and errors unless told otherwise: neither a file it warns about
// (a directory out of order, with a tag it does not know) nor one it fails on prints anything.
TEST(TiffMessages, NeverReachTheTerminal) {
    TiffPage page = Page(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW);
    page.RowsPerStrip = 4;
    FillRandom(page, 80);
    std::string warned = test_support::WriteTiff(page);
    // The planar configuration's entry (284) renamed to a tag no one knows, out of order.
    const std::size_t directory = static_cast<unsigned char>(warned[4])
        | static_cast<unsigned char>(warned[5]) << 8 | static_cast<unsigned char>(warned[6]) << 16
        | static_cast<std::size_t>(static_cast<unsigned char>(warned[7])) << 24;
    bool renamed = false;
    for (std::size_t entry = directory + 2; entry + 12 <= warned.size() && !renamed; entry += 12)
        if (static_cast<unsigned char>(warned[entry]) == (284 & 0xFF) && warned[entry + 1] == 284 >> 8) {
            warned[entry] = static_cast<char>(0xE8);
            warned[entry + 1] = static_cast<char>(0xFD);
            renamed = true;
        }
    ASSERT_TRUE(renamed);
    std::string failing = warned;
    ASSERT_TRUE(test_support::PatchTiffEntry(failing, TIFFTAG_STRIPBYTECOUNTS, 1, 3));

    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    dup2(fileno(capture), 2);
    const auto shown = Load(warned);
    const auto refused = Load(failing);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fseek(capture, 0, SEEK_END);
    const long printed = std::ftell(capture);
    std::fclose(capture);

    EXPECT_TRUE(shown.Ok()) << shown.Message;
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Message.substr(0, DamagedLead.size()), DamagedLead) << refused.Message;
    EXPECT_EQ(printed, 0);
}

} // namespace
