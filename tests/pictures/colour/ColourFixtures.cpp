/*
 * Supplies what the colour tests compare: ICC profiles built in memory, a sample pattern, pictures
 * decoded by the loader and the same samples converted by the tificc program. A test writes the
 * pattern to a file, loads it with and without colour management, and gives the unmanaged pixels
 * (or the inks) and the profile to Tificc for a reference. LargestDifference then measures how far
 * the managed pixels are from it. Intermediate files share one temporary folder that lasts as long
 * as the process, so their names must be unique.
 */
#include "ColourFixtures.h"

#include "pictures/Limits.h"
#include "pictures/Reader.h"
#include "pictures/Source.h"

#include <QColorSpace>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace colourtest {

namespace {

// Takes ownership of the profile and closes it on success and failure alike. The first save,
// without a buffer, just yields the size; the second fills the bytes. A failure is recorded and
// gives empty bytes.
Bytes Saved(cmsHPROFILE profile) {
    Bytes bytes;
    cmsUInt32Number size = 0;
    if (profile == nullptr || !cmsSaveProfileToMem(profile, nullptr, &size)) {
        ADD_FAILURE() << "lcms2 could not make the profile";
    } else {
        bytes.resize(size);
        cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    if (profile != nullptr)
        cmsCloseProfile(profile);
    return bytes;
}

// Takes ownership of the curve. All three channels point to the same one, which is freed once,
// after lcms2 has copied it into the profile.
Bytes RgbProfile(cmsCIExyY white, cmsCIExyYTRIPLE primaries, cmsToneCurve* curve) {
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return Saved(profile);
}

// White point shared by the RGB profiles made here; cmsCreateRGBProfile adapts it to the D50 of
// the profile connection space.
constexpr cmsCIExyY D65 { 0.3127, 0.3290, 1.0 };

cmsToneCurve* SrgbCurve() {
    // lcms2's type 4 takes g, a, b, c, d: (aX + b)^g from d upwards and cX below it. For X = 0.5
    // that is (0.555 / 1.055)^2.4, about 0.214. The caller owns the curve.
    const double parameters[] = { 2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045 };
    return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

// The CMYK table's model: each ink takes away part of the light, black most of it.
int InkSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* toLab) {
    const double c = in[0] / 65535.0;
    const double m = in[1] / 65535.0;
    const double y = in[2] / 65535.0;
    const double k = in[3] / 65535.0;
    // Full black leaves 0.08 of the light. Full cyan alone gives RGB 0.05, 0.88, 0.95, and no ink
    // at all gives 1, 1, 1, which is white.
    const double black = 1 - 0.92 * k;
    const double rgb[3] = { (1 - 0.95 * c) * (1 - 0.1 * m) * black, (1 - 0.12 * c) * (1 - 0.9 * m) * black,
        (1 - 0.05 * c) * (1 - 0.2 * m) * (1 - 0.85 * y) * black };
    cmsCIELab lab;
    // The model's RGB is read as sRGB and becomes Lab, which the table stores in the 16-bit
    // encoding.
    cmsDoTransform(toLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    // A zero here would make lcms2 stop sampling the table.
    return 1;
}

std::unique_ptr<QTemporaryDir>& Folder() {
    // Created on first use and destroyed at process exit, when QTemporaryDir removes the folder
    // with its files.
    static std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    return folder;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    // ASSERT macros return without a value, so this function and WriteTiff must stay void. They
    // leave just the helper; the caller carries on.
    ASSERT_NE(out, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// A TIFF file of samples: grey, RGB or CMYK inks, uncompressed.
void WriteTiff(const std::string& path, const Samples& samples) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr) << path;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, samples.Width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, samples.Height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples.Channels);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, samples.Height);
    // Four channels are declared as inks, so that tificc reads CMYK and the samples fit the CMYK
    // profile it is given.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
        samples.Channels == 1       ? PHOTOMETRIC_MINISBLACK
            : samples.Channels == 3 ? PHOTOMETRIC_RGB
                                    : PHOTOMETRIC_SEPARATED);
    const std::size_t row = static_cast<std::size_t>(samples.Width) * samples.Channels;
    for (int y = 0; y < samples.Height; ++y)
        TIFFWriteScanline(tiff, const_cast<unsigned char*>(samples.Values.data() + row * y), y, 0);
    TIFFClose(tiff);
}

} // namespace

Bytes DisplayP3() {
    // Same primaries, white and curve as CodedProfile(12, 13), which is why this profile also
    // serves as the reference for a HEIC file with those codes.
    return RgbProfile(D65, { { 0.680, 0.320, 1 }, { 0.265, 0.690, 1 }, { 0.150, 0.060, 1 } }, SrgbCurve());
}

Bytes AdobeRgb() {
    // The exponent 563 / 256 is 2.19921875, a plain power without a linear part near black.
    return RgbProfile(D65, { { 0.64, 0.33, 1 }, { 0.21, 0.71, 1 }, { 0.15, 0.06, 1 } },
        cmsBuildGamma(nullptr, 563.0 / 256.0));
}

Bytes Grey18() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return Saved(profile);
}

Bytes Cmyk() {
    // The AToB0 table is the only conversion written, from inks to Lab, so the profile can serve
    // as a source but not as a destination. It has 9 points per ink, 9^4 = 6561 nodes, and lcms2
    // interpolates between them.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Relative colorimetric maps sRGB white to L* 100, so paper without ink is the profile's
    // white.
    cmsHTRANSFORM toLab
        = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // The version must be set before the tag is written, because lcms2 picks the table's format
    // from it.
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(table, InkSampler, toLab, 0);
    // The table between curves, as a v4 profile's A to B table has it.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    // The pipeline owns its stages once they are inserted, so freeing the pipeline frees the table
    // too.
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // lcms2 stores a copy of the pipeline, which can therefore be freed before the profile is
    // saved.
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return Saved(profile);
}

Bytes LcmsSrgb() {
    return Saved(cmsCreate_sRGBProfile());
}

Bytes QtSrgb() {
    // A second sRGB profile from a different library, so the loader's recognition of sRGB is tried
    // on more than lcms2's bytes.
    const QByteArray icc = QColorSpace(QColorSpace::SRgb).iccProfile();
    return Bytes(icc.begin(), icc.end());
}

Bytes CodedProfile(int primaries, int transfer) {
    // Handles primaries 1, 9 and 12 with transfer 1 or 13. Another code records a test failure;
    // the function still returns a profile, with zero primaries or the sRGB curve.
    cmsCIExyYTRIPLE triple {};
    if (primaries == 1)
        triple = { { 0.64, 0.33, 1 }, { 0.30, 0.60, 1 }, { 0.15, 0.06, 1 } };
    else if (primaries == 9)
        triple = { { 0.708, 0.292, 1 }, { 0.170, 0.797, 1 }, { 0.131, 0.046, 1 } };
    else if (primaries == 12)
        triple = { { 0.680, 0.320, 1 }, { 0.265, 0.690, 1 }, { 0.150, 0.060, 1 } };
    else
        ADD_FAILURE() << "no primaries " << primaries << " here";
    cmsToneCurve* curve = SrgbCurve();
    if (transfer == 1) {
        // The sRGB curve is released before being replaced, since RgbProfile frees just the one it
        // receives.
        cmsFreeToneCurve(curve);
        // BT.709's camera curve inverted: X < 0.081 is X / 4.5, above ((X + 0.099) / 1.099)^(1/0.45).
        const double parameters[] = { 1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081 };
        // An input of 0.5 gives (0.599 / 1.099)^(1 / 0.45), about 0.26, against 0.214 for the sRGB
        // curve.
        curve = cmsBuildParametricToneCurve(nullptr, 4, parameters);
    } else if (transfer != 13) {
        ADD_FAILURE() << "no transfer " << transfer << " here";
    }
    return RgbProfile(D65, triple, curve);
}

Samples Pattern(int width, int height, int channels) {
    Samples samples { width, height, channels, Bytes(static_cast<std::size_t>(width) * height * channels) };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = samples.Values.data() + (static_cast<std::size_t>(y) * width + x) * channels;
            // Ramps of every channel, their corners saturated, and darks near black.
            const int a = x * 255 / std::max(1, width - 1);
            // The maximum with 1 avoids a division by zero when the picture is one row or one
            // column.
            const int b = y * 255 / std::max(1, height - 1);
            // At x = 47, y = 0 of a 48-wide picture, a is 255 and b is 0, so the values are 255,
            // 0, 0 and, x + y being odd, 127. The last one alternates like a chessboard.
            const int values[4] = { a, b, (a * b) / 255, (x + y) % 2 == 0 ? 255 - a : (a + b) / 2 };
            // The channels shift by one value every 8 rows: rows 0 to 7 of an RGB picture use
            // values 0, 1, 2 and rows 8 to 15 use 1, 2, 3. A height of 32 covers all four shifts.
            // Grey takes the plain average instead.
            for (int c = 0; c < channels; ++c)
                p[c] = static_cast<unsigned char>(channels == 1 ? (a + b) / 2 : values[(c + y / 8) % 4]);
        }
    return samples;
}

platform::Surface Load(const std::string& file, bool managed, bool streamed) {
    pictures::Source source
        = pictures::Source::FromMemory(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    pictures::PictureResult failure;
    const std::unique_ptr<pictures::PictureReader> reader
        = pictures::PictureReader::Open(source, platform::White, pictures::PictureLimits {}, failure);
    if (!reader) {
        ADD_FAILURE() << failure.Message;
        return {};
    }
    // Without management the reader is told to keep the stored numbers, and this has to happen
    // before decoding begins.
    if (!managed)
        reader->KeepStoredColours();
    if (!streamed) {
        pictures::PictureResult picture = reader->DecodeWhole();
        EXPECT_TRUE(picture.Ok()) << picture.Message;
        // A member of a local is not moved by a plain return, hence the explicit move.
        return std::move(picture.Image);
    }
    EXPECT_TRUE(reader->Streams());
    platform::Surface surface(reader->Width(), reader->Height());
    for (int y = 0; y < reader->Height(); ++y) {
        // Rows are asked for one at a time and written straight into the surface, which is taken
        // to have no padding between rows.
        std::uint32_t* row[] = { surface.Bits() + static_cast<std::size_t>(y) * reader->Width() };
        if (reader->ReadRows(row, 1) != 1) {
            ADD_FAILURE() << reader->Message();
            return {};
        }
    }
    // Finish is checked after the last row, so an error found at the end of the file also fails
    // the test.
    EXPECT_TRUE(reader->Finish());
    return surface;
}

Samples GreyOf(const platform::Surface& surface) {
    Samples samples { surface.Width(), surface.Height(), 1, {} };
    // Reads the red channel alone, which is enough because a grey picture has equal channels.
    // Starting from decoded pixels keeps JPEG loss out of the comparison.
    for (std::uint32_t pixel : PixelsOf(surface))
        samples.Values.push_back(static_cast<unsigned char>(platform::RedOf(pixel)));
    return samples;
}

Samples RgbOf(const platform::Surface& surface) {
    Samples samples { surface.Width(), surface.Height(), 3, {} };
    for (std::uint32_t pixel : PixelsOf(surface))
        for (int c = 0; c < 3; ++c)
            samples.Values.push_back(static_cast<unsigned char>(pixel >> (8 * c)));
    return samples;
}

std::vector<std::uint32_t> Tificc(const Samples& samples, const Bytes& profile) {
    static int count = 0;
    const std::string stem = TemporaryPath("tificc" + std::to_string(++count));
    WriteFile(stem + ".icc", profile);
    WriteTiff(stem + "-in.tif", samples);
    // Perceptual intent (-t0) with black-point compensation (-b), from the given profile to
    // tificc's default output, sRGB. The program must be on the path; a non-zero exit records a
    // failure and gives no pixels.
    const std::string command = "tificc -t0 -b -i" + stem + ".icc " + stem + "-in.tif " + stem + "-out.tif";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "failed: " << command;
        return {};
    }
    TIFF* tiff = TIFFOpen((stem + "-out.tif").c_str(), "r");
    std::vector<std::uint32_t> pixels;
    std::uint16_t channels = 0;
    std::uint16_t bits = 0;
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &channels);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    if (tiff == nullptr || channels != 3 || bits != 8) {
        ADD_FAILURE() << "tificc wrote no 8-bit RGB";
    } else {
        // The row buffer holds three bytes per pixel, which the check for 3 channels of 8 bits
        // above makes sufficient.
        std::vector<unsigned char> row(static_cast<std::size_t>(samples.Width) * 3);
        for (int y = 0; y < samples.Height; ++y) {
            TIFFReadScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
            for (int x = 0; x < samples.Width; ++x)
                pixels.push_back(platform::Rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]));
        }
    }
    if (tiff != nullptr)
        TIFFClose(tiff);
    return pixels;
}

int LargestDifference(const platform::Surface& surface, const std::vector<std::uint32_t>& pixels) {
    const std::vector<std::uint32_t> got = PixelsOf(surface);
    if (got.size() != pixels.size()) {
        ADD_FAILURE() << "sizes differ: " << got.size() << " and " << pixels.size();
        // The largest possible difference, so a comparison against a tolerance fails as well.
        return 255;
    }
    int largest = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest,
                std::abs(static_cast<int>((got[i] >> (8 * c)) & 0xFF)
                    - static_cast<int>((pixels[i] >> (8 * c)) & 0xFF)));
    return largest;
}

std::vector<std::uint32_t> PixelsOf(const platform::Surface& surface) {
    // Copies all four bytes of each pixel, so comparing two results with EXPECT_EQ is stricter
    // than LargestDifference.
    return std::vector<std::uint32_t>(
        surface.Bits(), surface.Bits() + static_cast<std::size_t>(surface.Width()) * surface.Height());
}

std::string TemporaryPath(const std::string& name) {
    // The same name gives the same path, so callers add a running number to theirs.
    return Folder()->filePath(QString::fromStdString(name)).toStdString();
}

} // namespace colourtest
