// Opening a photograph with a Display P3 profile in the real main window, next to what the open
// cannot do without: libjpeg decoding it into a band of rows, and lcms2 converting each band
// from the profile to sRGB (perceptual, black-point compensation) as it comes. The same picture
// without a profile is opened next to libjpeg alone, in the same run, to show that pictures
// without a profile pay nothing. The pictures are the benchmarks' photo-like 5640 x 3172
// (17.9 MP) and 10000 x 10000 (100 MP) ones, written here as baseline JPEGs at quality 90; the
// profile is made by lcms2. Figures are medians; at the end each open is printed as a multiple
// of its reference.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_app_colour [--benchmark_filter=...]
#include "OpenTiming.h"
#include "PhotoJpeg.h"
#include "PhotoRows.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <lcms2.h>

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

std::string Settings() {
    return Folder().filePath("Quilmarrow.ini").toStdString();
}

// Display P3: its primaries, D65, sRGB's curve.
cmsHPROFILE DisplayP3() {
    const cmsCIExyY white { 0.3127, 0.3290, 1 };
    const cmsCIExyYTRIPLE primaries { { 0.680, 0.320, 1 }, { 0.265, 0.690, 1 }, { 0.150, 0.060, 1 } };
    const double parameters[] = { 2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045 };
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, parameters);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

std::vector<unsigned char> DisplayP3Bytes() {
    cmsHPROFILE profile = DisplayP3();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<unsigned char> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// The photo-like picture as a baseline JPEG at quality 90, with the profile when given.
void WriteJpeg(const std::string& path, int width, int height, const std::vector<unsigned char>& profile) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = bench::ExitOnJpegError;
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    if (!profile.empty())
        jpeg_write_icc_profile(&info, profile.data(), static_cast<unsigned int>(profile.size()));
    bench::PhotoRows rows(width, height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        rows.Next(row.data());
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

// libjpeg's rows (R, G, B, X) into one band of 16 rows, each band converted by transform when
// there is one, as the window's reader converts them.
void DecodeAlone(const std::string& path, cmsHTRANSFORM transform) {
    const std::string data = bench::ReadFile(path);
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = bench::ExitOnJpegError;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(&info);
    constexpr int Band = 16;
    std::vector<unsigned char> band(static_cast<std::size_t>(info.output_width) * 4 * Band);
    JSAMPROW rows[Band];
    for (int i = 0; i < Band; ++i)
        rows[i] = band.data() + static_cast<std::size_t>(i) * info.output_width * 4;
    while (info.output_scanline < info.output_height) {
        const JDIMENSION got = jpeg_read_scanlines(&info, rows, Band);
        if (transform != nullptr)
            cmsDoTransform(transform, band.data(), band.data(), got * info.output_width);
    }
    benchmark::DoNotOptimize(band.data());
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

struct Photo {
    const char* Name;
    int Width;
    int Height;
    bool Profile;
    std::string Path;
};

std::vector<Photo>& Photos() {
    static std::vector<Photo> photos = {
        { "display_p3_17.9MP", 5640, 3172, true, {} },
        { "no_profile_17.9MP", 5640, 3172, false, {} },
        { "display_p3_100MP", 10000, 10000, true, {} },
        { "no_profile_100MP", 10000, 10000, false, {} },
    };
    return photos;
}

void BM_Open(benchmark::State& state, const Photo* photo) {
    if (!photo->Profile) {
        bench::TimeOpenNextTo(
            state, "decoder", [photo] { DecodeAlone(photo->Path, nullptr); }, photo->Path, photo->Width,
            Settings());
        return;
    }
    // The transform is made once per picture, as the reader makes it; its making is timed too.
    bench::TimeOpenNextTo(
        state, "decoder_and_lcms2",
        [photo] {
            cmsHPROFILE p3 = DisplayP3();
            cmsHPROFILE srgb = cmsCreate_sRGBProfile();
            cmsHTRANSFORM transform = cmsCreateTransform(
                p3, TYPE_RGBA_8, srgb, TYPE_RGBA_8, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
            DecodeAlone(photo->Path, transform);
            cmsDeleteTransform(transform);
            cmsCloseProfile(srgb);
            cmsCloseProfile(p3);
        },
        photo->Path, photo->Width, Settings());
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::vector<unsigned char> profile = DisplayP3Bytes();
    for (Photo& photo : Photos()) {
        photo.Path = Folder().filePath(QString(photo.Name) + ".jpg").toStdString();
        WriteJpeg(
            photo.Path, photo.Width, photo.Height, photo.Profile ? profile : std::vector<unsigned char> {});
        benchmark::RegisterBenchmark((std::string("Open/") + photo.Name).c_str(), BM_Open, &photo)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(5.0)
            ->UseManualTime();
    }
    bench::RatioReporter reporter({ "open_x_decoder_and_lcms2", "open_x_decoder" });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
