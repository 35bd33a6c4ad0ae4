// Colour descriptions of every kind, converted to sRGB as lcms2's own tificc converts the same
// stored samples under the same profile (perceptual, black-point compensation): profiles made
// here by lcms2 (Display P3, Adobe RGB, grey of gamma 1.8, a CMYK printer's table), embedded by
// each kind's own library, and coded primaries and transfer. Pictures whose description is sRGB,
// or that cannot be used, keep their stored numbers exactly; the streamed rows are the whole
// picture's.
#include "CmykConversion.h"
#include "ColourFiles.h"
#include "ColourFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

// After stdio.h, which it needs.
#include <jpeglib.h>

namespace {

using namespace colourtest;

// tificc and the loader both convert with lcms2, with the same flags; a level either way is
// allowed for a different rounding of the same transform.
constexpr int Tolerance = 1;

struct Case {
    const char* Name;
    std::function<std::string()> File;
    bool Grey;
    std::function<Bytes()> Profile; // the one tificc is given
};

// The largest difference found per case, for the record.
void Record(const char* name, int largest) {
    std::printf("  %-28s largest difference from tificc: %d\n", name, largest);
}

TEST(ColourConversion, EveryKindConvertsItsProfileAsTificcDoes) {
    const Samples rgb = Pattern(48, 32, 3);
    const Samples grey = Pattern(48, 32, 1);
    const Samples rgba = Pattern(48, 32, 4);
    const Case cases[] = {
        { "JPEG, Display P3", [&] { return JpegFile(rgb, DisplayP3()); }, false, DisplayP3 },
        { "JPEG, grey 1.8", [&] { return JpegFile(grey, Grey18()); }, true, Grey18 },
        { "PNG, Adobe RGB", [&] { return PngFile(rgb, AdobeRgb()); }, false, AdobeRgb },
        { "PNG, grey 1.8", [&] { return PngFile(grey, Grey18()); }, true, Grey18 },
        // Transparency is blended over the background first, in the stored colours.
        { "PNG with alpha, Display P3", [&] { return PngFile(rgba, DisplayP3()); }, false, DisplayP3 },
        { "PNG cICP BT.2020, BT.709",
            [&] {
                return PngFile(rgb, {}, { 9, 1 });
            },
            false, [] { return CodedProfile(9, 1); } },
        { "TIFF, Adobe RGB", [&] { return TiffFile(rgb, AdobeRgb()); }, false, AdobeRgb },
        { "TIFF, grey 1.8", [&] { return TiffFile(grey, Grey18()); }, true, Grey18 },
        { "WebP, Display P3", [&] { return WebpFile(rgb, DisplayP3()); }, false, DisplayP3 },
        { "HEIC prof, Adobe RGB", [&] { return HeifFile(rgb, AdobeRgb()); }, false, AdobeRgb },
        { "HEIC nclx, Display P3",
            [&] {
                return HeifFile(rgb, {}, { 12, 13 });
            },
            false, DisplayP3 },
        { "JPEG XL, Adobe RGB", [&] { return JxlFile(rgb, AdobeRgb()); }, false, AdobeRgb },
        { "JPEG XL, Display P3", [&] { return JxlFile(rgb, DisplayP3()); }, false, DisplayP3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = c.File();
        const platform::Surface stored = Load(file, false);
        const platform::Surface shown = Load(file, true);
        const std::vector<std::uint32_t> reference
            = Tificc(c.Grey ? GreyOf(stored) : RgbOf(stored), c.Profile());
        const int largest = LargestDifference(shown, reference);
        Record(c.Name, largest);
        EXPECT_LE(largest, Tolerance);
        // The conversion did something.
        EXPECT_GT(LargestDifference(stored, reference), 4);
    }
}

// The CMYK samples of a CMYK JPEG as libjpeg decodes them, as ink amounts.
Samples JpegInks(const std::string& file) {
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&info);
    Samples inks { static_cast<int>(info.output_width), static_cast<int>(info.output_height), 4, {} };
    inks.Values.resize(static_cast<std::size_t>(inks.Width) * inks.Height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = inks.Values.data() + static_cast<std::size_t>(info.output_scanline) * inks.Width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    for (unsigned char& v : inks.Values)
        v = static_cast<unsigned char>(255 - v);
    return inks;
}

// Without colour management, or without a profile, CMYK is the formula it always was.
std::vector<std::uint32_t> Formula(const Samples& inks) {
    std::vector<std::uint32_t> pixels;
    for (std::size_t i = 0; i < inks.Values.size(); i += 4)
        pixels.push_back(
            pictures::RgbOfInks(inks.Values[i], inks.Values[i + 1], inks.Values[i + 2], inks.Values[i + 3]));
    return pixels;
}

TEST(ColourConversion, CmykGoesThroughItsProfile) {
    const Samples inks = Pattern(48, 32, 4);
    const std::string jpeg = JpegFile(inks, Cmyk());
    const std::string tiff = TiffFile(inks, Cmyk());
    const Samples jpegInks = JpegInks(jpeg);
    struct {
        const char* Name;
        const std::string& File;
        const Samples& Inks;
    } const cases[] = { { "CMYK JPEG", jpeg, jpegInks }, { "CMYK TIFF", tiff, inks } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::uint32_t> reference = Tificc(c.Inks, Cmyk());
        const int largest = LargestDifference(Load(c.File, true), reference);
        Record(c.Name, largest);
        EXPECT_LE(largest, Tolerance);
        EXPECT_EQ(LargestDifference(Load(c.File, false), Formula(c.Inks)), 0);
        EXPECT_GT(LargestDifference(Load(c.File, false), reference), 4);
        EXPECT_EQ(PixelsOf(Load(c.File, true, true)), PixelsOf(Load(c.File, true)));
    }
}

TEST(ColourConversion, SrgbAndUnusableDescriptionsKeepTheStoredNumbers) {
    const Samples rgb = Pattern(48, 32, 3);
    const Samples grey = Pattern(48, 32, 1);
    const Bytes junk(300, 0x5A);
    const struct {
        const char* Name;
        std::function<std::string()> File;
    } cases[] = {
        { "JPEG with Qt's sRGB", [&] { return JpegFile(rgb, QtSrgb()); } },
        { "PNG with lcms2's sRGB", [&] { return PngFile(rgb, LcmsSrgb()); } },
        { "TIFF with Qt's sRGB", [&] { return TiffFile(rgb, QtSrgb()); } },
        { "WebP with lcms2's sRGB", [&] { return WebpFile(rgb, LcmsSrgb()); } },
        { "JPEG XL with lcms2's sRGB", [&] { return JxlFile(rgb, LcmsSrgb()); } },
        { "HEIC nclx sRGB",
            [&] {
                return HeifFile(rgb, {}, { 1, 13 });
            } },
        { "PNG cICP unspecified",
            [&] {
                return PngFile(rgb, {}, { 2, 2 });
            } },
        // High dynamic range is not mapped down.
        { "HEIC nclx BT.2100 PQ",
            [&] {
                return HeifFile(rgb, {}, { 9, 16 });
            } },
        { "JPEG with junk for a profile", [&] { return JpegFile(rgb, junk); } },
        { "grey JPEG with an RGB profile", [&] { return JpegFile(grey, DisplayP3()); } },
        { "RGB TIFF with a CMYK profile", [&] { return TiffFile(rgb, Cmyk()); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = c.File();
        EXPECT_EQ(PixelsOf(Load(file, true)), PixelsOf(Load(file, false)));
    }
}

TEST(ColourConversion, StreamedRowsAreTheWholePicturesPixels) {
    const Samples rgb = Pattern(300, 200, 3);
    // Over a megapixel, the whole picture's bands are converted on several threads.
    const Samples large = Pattern(1500, 900, 3);
    for (const std::string& file : { JpegFile(rgb, DisplayP3()), PngFile(rgb, AdobeRgb()),
             TiffFile(rgb, AdobeRgb()), JpegFile(large, DisplayP3()) }) {
        const platform::Surface whole = Load(file, true);
        EXPECT_EQ(PixelsOf(Load(file, true, true)), PixelsOf(whole));
        EXPECT_NE(PixelsOf(Load(file, false)), PixelsOf(whole));
    }
}

} // namespace
