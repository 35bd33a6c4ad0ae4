// HEVC pictures for libheif through libde265, decoded in the calling thread, helped by
// libde265's worker threads while a HevcWorkerThreads lives in that thread (libheif spreads a
// grid's tiles over threads of its own, where none lives; a single picture would otherwise
// take one core for seconds). A picture
// libde265 had to conceal anything in is refused, not shown, and so is a sequence parameter
// set libde265 would complain about on the terminal (HevcSequenceCheck.h).
//
// What cannot be told: when damaged data ends a slice before the picture's end, libde265 1.0
// marks the rest as decoded, leaves it as its memory was, and reports nothing (its frames come
// from its own allocator whenever the stream uses sample adaptive offset, as encoders do by
// default, so they cannot be marked beforehand either). Data that ends early in the file or in
// its item is refused before that.
#include "HeifDecoderPlugins.h"
#include "HevcSequenceCheck.h"

#include <libde265/de265.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace pictures {

namespace {

struct HevcDecoder {
    de265_decoder_context* Context = nullptr;
};

// The worker threads wanted for the pictures this thread decodes.
thread_local int workersWanted = 0;

// libde265 takes no more.
constexpr int MaxWorkers = 32;

// How many of count threads can be started now, found by starting them (each ends at once)
// and joining them. libde265 carries on past a worker it cannot start, and with none at all a
// decode would wait for ever; glibc keeps a joined thread's stack for the next thread, so
// libde265's workers, started right after, find theirs ready.
int StartableThreads(int count) {
    try {
        std::vector<std::thread> probes;
        probes.reserve(static_cast<std::size_t>(count));
        try {
            for (int i = 0; i < count; ++i)
                probes.emplace_back([] {});
        } catch (const std::system_error&) {
            // as many as started
        }
        for (std::thread& probe : probes)
            probe.join();
        return static_cast<int>(probes.size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

const char* Name() {
    return "Quillmarrow's libde265 HEVC decoder";
}

void Init() {
    de265_init();
}

void Deinit() {
    de265_free();
}

int Supports(heif_compression_format format) {
    // Above libheif's own libde265 plugin (100).
    return format == heif_compression_HEVC ? 200 : 0;
}

heif_error NewDecoder(void** out) {
    auto* decoder = new HevcDecoder;
    decoder->Context = de265_new_decoder();
    if (decoder->Context == nullptr) {
        delete decoder;
        *out = nullptr;
        return { heif_error_Memory_allocation_error, heif_suberror_Unspecified, "libde265 cannot start" };
    }
    // Pictures with decoding errors are not given out at all.
    de265_set_parameter_bool(decoder->Context, DE265_DECODER_PARAM_SUPPRESS_FAULTY_PICTURES, 1);
    // A stream without wavefront rows, tiles or several slices is decoded in this thread
    // alone: libde265 then only warns.
    if (const int workers = StartableThreads(std::min(workersWanted, MaxWorkers)); workers > 0)
        de265_start_worker_threads(decoder->Context, workers);
    *out = decoder;
    return { heif_error_Ok, heif_suberror_Unspecified, "Success" };
}

void FreeDecoder(void* raw) {
    auto* decoder = static_cast<HevcDecoder*>(raw);
    if (decoder == nullptr)
        return;
    de265_free_decoder(decoder->Context);
    delete decoder;
}

void SetStrict(void*, int) { }

// libheif gives the parameter sets and the picture's data as NAL units, each after its length
// in 4 bytes, big-endian.
heif_error PushData(void* raw, const void* data, std::size_t size) {
    auto* decoder = static_cast<HevcDecoder*>(raw);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t at = 0;
    while (at < size) {
        if (size - at < 4)
            return PluginFailure("the HEVC data ends inside a NAL unit's length", heif_suberror_End_of_data);
        const std::uint32_t length = (std::uint32_t { bytes[at] } << 24)
            | (std::uint32_t { bytes[at + 1] } << 16) | (std::uint32_t { bytes[at + 2] } << 8)
            | bytes[at + 3];
        at += 4;
        if (length > size - at)
            return PluginFailure("the HEVC data ends inside a NAL unit", heif_suberror_End_of_data);
        if (!HevcSequenceKeepsTheRules(bytes + at, length))
            return PluginFailure("the HEVC sequence parameters are invalid");
        if (de265_push_NAL(decoder->Context, bytes + at, static_cast<int>(length), 0, nullptr) != DE265_OK)
            return PluginFailure("an HEVC NAL unit is too short");
        at += length;
    }
    return { heif_error_Ok, heif_suberror_Unspecified, "Success" };
}

// Warnings that leave the picture whole: the ones about threads (the picture is then decoded
// with fewer, or in the calling thread alone), and about a supplemental message that cannot be
// read.
bool LeavesPictureWhole(de265_error warning) {
    return warning == DE265_WARNING_NO_WPP_CANNOT_USE_MULTITHREADING
        || warning == DE265_WARNING_NUMBER_OF_THREADS_LIMITED_TO_MAXIMUM
        || warning == DE265_WARNING_SPS_MISSING_CANNOT_DECODE_SEI;
}

heif_error Convert(const de265_image* picture, heif_image** out) {
    const de265_chroma format = de265_get_chroma_format(picture);
    heif_chroma chroma = heif_chroma_monochrome;
    switch (format) {
    case de265_chroma_mono:
        break;
    case de265_chroma_420:
        chroma = heif_chroma_420;
        break;
    case de265_chroma_422:
        chroma = heif_chroma_422;
        break;
    case de265_chroma_444:
        chroma = heif_chroma_444;
        break;
    }
    const int planeCount = format == de265_chroma_mono ? 1 : 3;
    const int bits = de265_get_bits_per_pixel(picture, 0);
    CodecPlane planes[3];
    for (int c = 0; c < planeCount; ++c) {
        if (de265_get_bits_per_pixel(picture, c) != bits || bits < 1 || bits > 16)
            return PluginFailure("the HEVC picture's planes differ in depth");
        CodecPlane& plane = planes[c];
        plane.Data = de265_get_image_plane(picture, c, &plane.Stride);
        plane.Width = de265_get_image_width(picture, c);
        plane.Height = de265_get_image_height(picture, c);
        plane.BytesPerSample = bits > 8 ? 2 : 1;
        if (plane.Data == nullptr || plane.Width <= 0 || plane.Height <= 0)
            return PluginFailure("the HEVC picture has no size", heif_suberror_Invalid_image_size);
    }
    CodecColour colour;
    colour.Primaries = de265_get_image_colour_primaries(picture);
    colour.Transfer = de265_get_image_transfer_characteristics(picture);
    colour.Matrix = de265_get_image_matrix_coefficients(picture);
    colour.FullRange = de265_get_image_full_range_flag(picture) != 0;
    return NewPluginImage(planes[0].Width, planes[0].Height, chroma, bits, planes, planeCount, colour, out);
}

heif_error DecodeImage(void* raw, heif_image** out) {
    auto* decoder = static_cast<HevcDecoder*>(raw);
    *out = nullptr;
    de265_flush_data(decoder->Context);
    heif_error result = PluginFailure("the HEVC data holds no whole picture");
    int pictures = 0;
    int more = 1;
    while (more) {
        more = 0;
        const de265_error error = de265_decode(decoder->Context, &more);
        if (error != DE265_OK && error != DE265_ERROR_IMAGE_BUFFER_FULL) {
            if (*out != nullptr) {
                heif_image_release(*out);
                *out = nullptr;
            }
            return PluginFailure(de265_get_error_text(error));
        }
        if (const de265_image* picture = de265_get_next_picture(decoder->Context)) {
            if (++pictures == 1)
                result = Convert(picture, out);
            de265_release_next_picture(decoder->Context);
        }
    }
    for (de265_error warning = de265_get_warning(decoder->Context); warning != DE265_OK;
         warning = de265_get_warning(decoder->Context))
        if (!LeavesPictureWhole(warning) && result.code == heif_error_Ok)
            result = PluginFailure(de265_get_error_text(warning));
    if (result.code == heif_error_Ok && pictures != 1)
        result = PluginFailure("the HEVC data holds more than one picture");
    if (result.code != heif_error_Ok && *out != nullptr) {
        heif_image_release(*out);
        *out = nullptr;
    }
    return result;
}

const heif_decoder_plugin Plugin {
    3,
    Name,
    Init,
    Deinit,
    Supports,
    NewDecoder,
    FreeDecoder,
    PushData,
    DecodeImage,
    SetStrict,
    "quillmarrow-libde265",
};

} // namespace

HevcWorkerThreads::HevcWorkerThreads(int count)
    : previous_(std::exchange(workersWanted, std::max(0, count))) { }

HevcWorkerThreads::~HevcWorkerThreads() {
    workersWanted = previous_;
}

const heif_decoder_plugin& HevcDecoderPlugin() {
    return Plugin;
}

} // namespace pictures
