// Opening a photograph saved in each of the newer kinds (PNG, WebP, TIFF, HEIC, AVIF, JPEG XL)
// in the real main window, next to that kind's library decoding the same file alone, in the same
// run, with its plainest call and into memory it allocates itself or a band thrown away. The
// picture is the benchmarks' photo-like 5640 x 3172 (17.9 MP) one, encoded here by each library
// as a camera or a converter would save it: PNG at zlib's default level, lossy WebP at quality 90,
// TIFF with LZW strips, HEIC and AVIF at quality 90, JPEG XL at distance 1. Each iteration times
// the library alone and then the window's open; the figures are medians, and at the end each
// open is printed as a multiple of its library's time. The window's open of a 4032 x 3024 HEIC
// (a phone's 12 MP) is timed the same way.
//
// Each benchmark's label says how its library decodes alone. libpng and libtiff have no decode
// on several threads, and run on one while the window does not (it inflates PNG on a thread of
// its own, and decodes TIFF strips on several); libwebp runs on one thread, and again with its
// use_threads option. libheif runs with its own decoders, as libheif chooses them (libde265 for
// HEVC, dav1d for AV1) and, for AVIF, with its libaom decoder too, in a process of its own
// (bench_heif_alone): here the program's decoders, registered with libheif by the first open,
// would decode it. libjxl runs on every core.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_app_formats [--benchmark_filter=...]
#include "HugePageVariant.h"
#include "OpenTiming.h"
#include "PhotoRows.h"
#include "UsableCpus.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(BENCH_JXL)
#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>
#endif
#if defined(BENCH_HEIF_ALONE)
#include <libheif/heif.h>
#endif
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>

namespace {

// Ends the process at once, so callers need no clean-up on a failed step. std::exit still destroys
// static objects, which removes the temporary folder.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "error: %s\n", what.c_str());
    std::exit(1);
}

QTemporaryDir& Folder() {
    // Made on the first call and kept until the process ends; QTemporaryDir then deletes it with
    // the pictures and the settings file in it.
    static QTemporaryDir dir;
    return dir;
}

// The photo-like picture as R, G, B bytes, whole.
std::vector<unsigned char> PhotoPixels(int width, int height) {
    // The cast comes first so that the product is worked out in size_t: 5640 x 3172 x 3 is
    // 53,670,240 bytes. Rows are packed with no padding, and the writers below rely on that stride
    // of width * 3.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    bench::PhotoRows rows(width, height);
    for (int y = 0; y < height; ++y)
        rows.Next(rgb.data() + static_cast<std::size_t>(y) * width * 3);
    return rgb;
}

void WriteBytes(const std::string& path, const void* data, std::size_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    // fclose is checked too, because buffered bytes may reach the disk only then, and a full disk
    // would otherwise go unnoticed.
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0)
        Fail("cannot write " + path);
}

int Cores() {
    return platform::UsableCpus();
}

// PNG ---------------------------------------------------------------------------------------

void WritePng(const std::string& path, const std::vector<unsigned char>& rgb, int width, int height) {
    FILE* out = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a later error by jumping back to this setjmp,
    // which then returns non-zero and leads to Fail. The null tests stand before it because
    // png_jmpbuf needs a valid png.
    if (out == nullptr || png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
        Fail("cannot write " + path);
    png_init_io(png, out);
    // 8 bits for each of three channels, matching the packed rows of rgb. The compression level is
    // not set anywhere, so the library's default applies.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
        PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * width * 3);
    // Writes out what the compressor still holds and the closing chunk; without it the file would
    // be incomplete.
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// libpng's rows, one at a time, into a row thrown away.
void DecodePng(const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // As in WritePng, an error in any later libpng call comes back here and ends the run.
    if (in == nullptr || png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
        Fail("cannot read " + path);
    png_init_io(png, in);
    png_read_info(png, info);
    // The row size is known only once png_read_info has read the header. No conversion is asked
    // for, so rows arrive in the file's own layout.
    std::vector<unsigned char> row(png_get_rowbytes(png, info));
    for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y)
        png_read_row(png, row.data(), nullptr);
    // Keeps the compiler from treating the decoded bytes as unused; the other decoders do the same
    // with their results.
    benchmark::DoNotOptimize(row.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
}

// WebP --------------------------------------------------------------------------------------

void WriteWebp(const std::string& path, const std::vector<unsigned char>& rgb, int width, int height) {
    std::uint8_t* encoded = nullptr;
    // The library allocates the output itself and returns its size, or 0 on failure, so encoded
    // has to be released with WebPFree. The stride passed is that of the packed rows, width * 3.
    const std::size_t size = WebPEncodeRGB(rgb.data(), width, height, width * 3, 90, &encoded);
    if (size == 0)
        Fail("cannot encode WebP");
    WriteBytes(path, encoded, size);
    WebPFree(encoded);
}

void DecodeWebp(const std::string& path) {
    // Reading the file is part of the time measured for the library, as it also is for the HEIF
    // and JPEG XL decoders.
    const std::string data = bench::ReadFile(path);
    int width = 0;
    int height = 0;
    // Decodes the whole picture into a buffer that the library allocates, 4 bytes a pixel, so the
    // cost of fresh memory is counted as well. Null means that decoding failed.
    std::uint8_t* pixels
        = WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), &width, &height);
    if (pixels == nullptr)
        Fail("cannot decode " + path);
    benchmark::DoNotOptimize(pixels);
    WebPFree(pixels);
}

// libwebp with its second thread (filtering beside decoding), into a fresh RGBA buffer.
void DecodeWebpThreaded(const std::string& path) {
    const std::string data = bench::ReadFile(path);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        Fail("libwebp's configuration");
    config.options.use_threads = 1;
    config.output.colorspace = MODE_RGBA;
    if (WebPDecode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), &config) != VP8_STATUS_OK)
        Fail("cannot decode " + path);
    benchmark::DoNotOptimize(config.output.u.RGBA.rgba);
    WebPFreeDecBuffer(&config.output);
}

// TIFF --------------------------------------------------------------------------------------

void WriteTiff(const std::string& path, const std::vector<unsigned char>& rgb, int width, int height) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr)
        Fail("cannot write " + path);
    // The tags describe the layout of the data and must be set before the first scanline is
    // written.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // With 16 rows to a strip, 3172 rows make 199 strips: 198 full ones hold 3168 rows and the
    // last holds 4. A full strip is 16 x 5640 x 3 = 270,720 bytes before compression.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    // Rows go in order from the top, since compressed strips are filled one after the other. The
    // const_cast is there because TIFFWriteScanline takes a non-const pointer.
    for (int y = 0; y < height; ++y)
        if (TIFFWriteScanline(tiff,
                const_cast<unsigned char*>(rgb.data()) + static_cast<std::size_t>(y) * width * 3,
                static_cast<std::uint32_t>(y), 0)
            < 0)
            Fail("cannot write " + path);
    // Closing writes the last strip and the directory, without which the file could not be read.
    TIFFClose(tiff);
}

// libtiff's strips, one at a time, into one strip's buffer.
void DecodeTiff(const std::string& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr)
        Fail("cannot read " + path);
    std::vector<unsigned char> strip(static_cast<std::size_t>(TIFFStripSize(tiff)));
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tiff); ++s)
        if (TIFFReadEncodedStrip(tiff, s, strip.data(), static_cast<tmsize_t>(strip.size())) < 0)
            Fail("cannot decode " + path);
    benchmark::DoNotOptimize(strip.data());
    TIFFClose(tiff);
}

#if defined(BENCH_HEIF_ALONE)
// HEIF (HEIC and AVIF) ----------------------------------------------------------------------

void CheckHeif(heif_error error, const std::string& what) {
    // libheif returns its errors by value, with a code and a message; what tells which step or
    // file failed.
    if (error.code != heif_error_Ok)
        Fail(what + ": " + error.message);
}

// Serves both HEIC and AVIF: format picks the encoder and, with it, the name of the parameter that
// sets its speed.
void WriteHeif(const std::string& path, const std::vector<unsigned char>& rgb, int width, int height,
    heif_compression_format format) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    CheckHeif(heif_context_get_encoder_for_format(context, format, &encoder), "no HEIF encoder");
    CheckHeif(heif_encoder_set_lossy_quality(encoder, 90), "HEIF quality");
    // Fast settings: the benchmark measures decoding, and slow encoders would make it crawl.
    if (format == heif_compression_HEVC)
        heif_encoder_set_parameter(encoder, "preset", "fast");
    else
        heif_encoder_set_parameter(encoder, "speed", "9");
    heif_image* image = nullptr;
    CheckHeif(heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image),
        "HEIF image");
    // Interleaved RGB is a single plane holding all three channels, with 8 bits for each.
    CheckHeif(heif_image_add_plane(image, heif_channel_interleaved, width, height, 8), "HEIF plane");
    // libheif chooses the plane's stride and may pad its rows beyond width * 3, so the picture is
    // copied row by row, with separate offsets for source and target.
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        std::copy_n(rgb.data() + static_cast<std::size_t>(y) * width * 3, static_cast<std::size_t>(width) * 3,
            plane + static_cast<std::size_t>(y) * stride);
    // The encoded picture is kept in the context, and the next call writes it to the file; the
    // order matters.
    CheckHeif(heif_context_encode_image(context, image, encoder, nullptr, nullptr), "HEIF encoding");
    CheckHeif(heif_context_write_to_file(context, path.c_str()), "HEIF writing");
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
}

// bench_heif_alone, started once and asked for each decode.
class HeifAlone {
public:
    static HeifAlone& Process() {
        static HeifAlone process;
        return process;
    }

    // decoder: libheif's decoder_id, or empty for the one libheif chooses.
    void Decode(const std::string& path, const std::string& decoder) {
        const std::string request = path + (decoder.empty() ? "" : " " + decoder) + "\n";
        if (::write(requests_, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
            Fail("bench_heif_alone does not listen");
        std::string answer;
        char c = 0;
        while (::read(answers_, &c, 1) == 1 && c != '\n')
            answer += c;
        if (answer != "ok")
            Fail("bench_heif_alone cannot decode " + path + ": " + answer);
    }

    HeifAlone(const HeifAlone&) = delete;
    HeifAlone& operator=(const HeifAlone&) = delete;

private:
    HeifAlone() {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            Fail("no pipe for bench_heif_alone");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char program[] = BENCH_HEIF_ALONE;
        char* arguments[] = { program, nullptr };
        if (posix_spawn(&pid_, program, &actions, nullptr, arguments, environ) != 0)
            Fail("cannot start " + std::string(program));
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        requests_ = in[1];
        answers_ = out[0];
    }
    ~HeifAlone() {
        ::close(requests_); // it ends at the end of its input
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(answers_);
    }

    pid_t pid_ = -1;
    int requests_ = -1;
    int answers_ = -1;
};

#endif

#if defined(BENCH_JXL)
// JPEG XL -----------------------------------------------------------------------------------

void WriteJxl(const std::string& path, const std::vector<unsigned char>& rgb, int width, int height) {
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    void* runner = JxlThreadParallelRunnerCreate(nullptr, static_cast<std::size_t>(Cores()));
    JxlEncoderSetParallelRunner(encoder, JxlThreadParallelRunner, runner);
    JxlBasicInfo info;
    // Fills every field with its default first, so that only those that differ need setting below.
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<std::uint32_t>(width);
    info.ysize = static_cast<std::uint32_t>(height);
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    // Lets the encoder store the picture in its own colour space, which lossy coding at a distance
    // above 0 uses.
    info.uses_original_profile = JXL_FALSE;
    if (JxlEncoderSetBasicInfo(encoder, &info) != JXL_ENC_SUCCESS)
        Fail("JPEG XL basic info");
    // The colour encoding is set after the basic info and before the first frame, the order that
    // the encoder requires.
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    JxlEncoderSetColorEncoding(encoder, &colour);
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    JxlEncoderSetFrameDistance(settings, 1.0f);
    // A low effort, below libjxl's default of 7, shortens the encoding, which is not timed; the
    // distance above sets the quality.
    JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 3);
    // Three 8-bit channels and an alignment of 0, which means packed rows, as PhotoPixels makes
    // them.
    const JxlPixelFormat format { 3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0 };
    if (JxlEncoderAddImageFrame(settings, &format, rgb.data(), rgb.size()) != JXL_ENC_SUCCESS)
        Fail("JPEG XL frame");
    // Tells the encoder that no more frames follow; without it the output loop could not reach
    // JXL_ENC_SUCCESS.
    JxlEncoderCloseInput(encoder);
    std::vector<std::uint8_t> out(1 << 20);
    std::uint8_t* next = out.data();
    std::size_t available = out.size();
    // Each pass writes at next and lowers available, until the encoder reports success. The buffer
    // starts at 1 MiB and doubles whenever the encoder asks for more room.
    for (JxlEncoderStatus status = JXL_ENC_NEED_MORE_OUTPUT; status == JXL_ENC_NEED_MORE_OUTPUT;) {
        status = JxlEncoderProcessOutput(encoder, &next, &available);
        if (status == JXL_ENC_NEED_MORE_OUTPUT) {
            // resize may move the buffer, so the position is kept as an offset and next is set
            // anew. With 1,048,000 bytes used of 1,048,576, the buffer grows to 2,097,152 and
            // available becomes 1,049,152.
            const std::size_t used = static_cast<std::size_t>(next - out.data());
            out.resize(out.size() * 2);
            next = out.data() + used;
            available = out.size() - used;
        } else if (status != JXL_ENC_SUCCESS) {
            Fail("JPEG XL encoding");
        }
    }
    // Only the bytes before next are output; the rest of the vector is unused room.
    WriteBytes(path, out.data(), static_cast<std::size_t>(next - out.data()));
    JxlThreadParallelRunnerDestroy(runner);
    JxlEncoderDestroy(encoder);
}

// libjxl with its thread runner on every core, into a fresh RGBA buffer.
void DecodeJxl(const std::string& path) {
    const std::string data = bench::ReadFile(path);
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    void* runner = JxlThreadParallelRunnerCreate(nullptr, static_cast<std::size_t>(Cores()));
    JxlDecoderSetParallelRunner(decoder, JxlThreadParallelRunner, runner);
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(decoder, reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    JxlDecoderCloseInput(decoder);
    const JxlPixelFormat format { 4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0 };
    std::vector<std::uint8_t> pixels;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
        if (status == JXL_DEC_BASIC_INFO) {
            continue;
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            std::size_t size = 0;
            JxlDecoderImageOutBufferSize(decoder, &format, &size);
            pixels.resize(size);
            JxlDecoderSetImageOutBuffer(decoder, &format, pixels.data(), pixels.size());
        } else if (status == JXL_DEC_FULL_IMAGE) {
            break;
        } else {
            Fail("cannot decode " + path);
        }
    }
    benchmark::DoNotOptimize(pixels.data());
    JxlThreadParallelRunnerDestroy(runner);
    JxlDecoderDestroy(decoder);
}

#endif

// -------------------------------------------------------------------------------------------

struct Saved {
    const char* Name;
    int Width;
    int Height;
    std::function<void(const std::string&, const std::vector<unsigned char>&, int, int)> Write;
    std::string Path;
};

#if defined(BENCH_HEIF_ALONE)
std::function<void(const std::string&, const std::vector<unsigned char>&, int, int)> HeifWriter(
    heif_compression_format format) {
    return [format](const std::string& p, const std::vector<unsigned char>& rgb, int w, int h) {
        WriteHeif(p, rgb, w, h, format);
    };
}

std::function<void(const std::string&)> HeifAloneWith(const std::string& decoder) {
    return [decoder](const std::string& path) { HeifAlone::Process().Decode(path, decoder); };
}
#endif

std::map<std::string, Saved>& Pictures() {
    static std::map<std::string, Saved> pictures
        = { { "png", { "png", 5640, 3172, WritePng, {} } },
              { "webp", { "webp", 5640, 3172, WriteWebp, {} } },
              { "tiff", { "tiff", 5640, 3172, WriteTiff, {} } },
#if defined(BENCH_HEIF_ALONE)
              { "heic", { "heic", 5640, 3172, HeifWriter(heif_compression_HEVC), {} } },
              { "heic_12MP", { "heic_12MP", 4032, 3024, HeifWriter(heif_compression_HEVC), {} } },
              { "avif", { "avif", 5640, 3172, HeifWriter(heif_compression_AV1), {} } },
#endif
#if defined(BENCH_JXL)
              { "jxl", { "jxl", 5640, 3172, WriteJxl, {} } },
#endif
          };
    return pictures;
}

// A library decoding a picture alone, next to the window's open of it.
struct Reference {
    const char* Name;
    const char* Picture;
    const char* Label; // how the library decodes
    std::function<void(const std::string&)> DecodeAlone;
};

// A build without HEIF or JPEG XL leaves their pictures out.
const std::vector<Reference>& References() {
    static const std::vector<Reference> references
        = { { "png", "png", "libpng on one thread: it has none other", DecodePng },
              { "webp", "webp", "libwebp on one thread", DecodeWebp },
              { "webp_threads", "webp", "libwebp with use_threads", DecodeWebpThreaded },
              { "tiff", "tiff", "libtiff on one thread: it has none other", DecodeTiff },
#if defined(BENCH_HEIF_ALONE)
              { "heic", "heic", "libheif's own libde265, alone", HeifAloneWith("") },
              { "heic_12MP", "heic_12MP", "libheif's own libde265, alone", HeifAloneWith("") },
              { "avif", "avif", "libheif's own dav1d, alone", HeifAloneWith("") },
              { "avif_libaom", "avif", "libheif's own libaom, alone", HeifAloneWith("aom") },
#endif
#if defined(BENCH_JXL)
              { "jxl", "jxl", "libjxl on every core", DecodeJxl },
#endif
          };
    return references;
}

// Each picture is written when its benchmark first runs, so that a filter skips the encoding.
void EnsureWritten(Saved& picture) {
    // The library may call a benchmark function several times while it looks for an iteration
    // count; only the first call encodes.
    if (!picture.Path.empty())
        return;
    picture.Path = Folder().filePath(QString("photo.") + picture.Name).toStdString();
    // The pixels are a temporary, freed when this statement ends, so they take no memory during
    // the timing.
    picture.Write(picture.Path, PhotoPixels(picture.Width, picture.Height), picture.Width, picture.Height);
}

void BM_OpenNextToLibrary(benchmark::State& state, const Reference* reference) {
    Saved& picture = Pictures().at(reference->Picture);
    EnsureWritten(picture);
    const std::string settings = Folder().filePath("Quilmarrow.ini").toStdString();
    state.SetLabel(reference->Label);
    bench::TimeOpenNextTo(
        state, "library", [reference, &picture] { reference->DecodeAlone(picture.Path); }, picture.Path,
        picture.Width, settings);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bench::ApplyHugePageVariant();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const Reference& reference : References())
        benchmark::RegisterBenchmark(
            (std::string("OpenNextToLibrary/") + reference.Name).c_str(), BM_OpenNextToLibrary, &reference)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(5.0)
            ->UseManualTime();
    bench::RatioReporter reporter({ "open_x_library" });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
