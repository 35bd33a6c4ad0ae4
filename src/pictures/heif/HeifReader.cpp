// HEIF (HEIC) and AVIF files through libheif: the primary image, a grid of tiles as phones
// write it included, its tiles decoded on as many threads as there are cores by the decoders
// of HeifDecoderPlugins.h (a single HEVC picture with as many worker threads). libheif applies
// the file's rotation, mirror and crop itself, so the header gives the size as shown and
// orientation 1. libheif converts YCbCr to RGB by the nclx matrix; the colour description (an
// ICC profile, else the nclx primaries and transfer) goes with the header for the loader to
// apply. HEIF files never stream.
//
// libheif decodes into planes of R, G, B (and alpha) of its own, the form it composes a grid
// in: asking for exactly that form spares it a conversion to interleaved pixels, and one pass
// (HeifRows.h) then writes the surface.
#include "HeifDecoderPlugins.h"
#include "HeifGridCoverage.h"
#include "HeifRows.h"
#include "Kinds.h"
#include "LegacyDecoder.h"
#include "LegacyReader.h"
#include "pictures/Limits.h"

#include <libheif/heif.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace pictures {

namespace {

using ContextPtr = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using HandlePtr = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
using ImagePtr = std::unique_ptr<heif_image, decltype(&heif_image_release)>;
using OptionsPtr = std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)>;

int DecodingThreads() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// libheif's message as a reason: without the names of generic error kinds and its
// "Unspecified" parts, on one line, without a full stop.
std::string Reason(const heif_error& error) {
    std::string text = error.message != nullptr ? error.message : "";
    for (const char* generic : { "Invalid input: ", "Decoder plugin generated an error: ", "Unspecified: " })
        for (std::size_t at = text.find(generic); at != std::string::npos; at = text.find(generic))
            text.erase(at, std::char_traits<char>::length(generic));
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && (text.back() == ' ' || text.back() == '.' || text.back() == ':'))
        text.pop_back();
    return text.empty() ? "libheif cannot read it" : text;
}

// A failure of libheif's as the loader reports it; memory that cannot be had leaves as
// std::bad_alloc, as from every reader.
std::string FailureMessage(PictureKind kind, const heif_error& error) {
    if (error.code == heif_error_Memory_allocation_error
        && error.subcode != heif_suberror_Security_limit_exceeded)
        throw std::bad_alloc();
    if (error.subcode == heif_suberror_End_of_data)
        return EndsEarlyMessage(kind);
    return DamagedMessage(kind, Reason(error));
}

struct Opened {
    ContextPtr Context { nullptr, heif_context_free };
    HandlePtr Primary { nullptr, heif_image_handle_release };
};

// The file's boxes read, and its primary image found. maxSide is libheif's own limit on every
// image's sides, which it checks before it allocates anything for one.
bool Open(const unsigned char* data, std::size_t size, PictureKind kind, int maxSide, Opened& opened,
    std::string& message) {
    opened.Context.reset(heif_context_alloc());
    if (!opened.Context)
        throw std::bad_alloc();
    heif_context_set_maximum_image_size_limit(opened.Context.get(), maxSide);
    heif_error error = heif_context_read_from_memory_without_copy(opened.Context.get(), data, size, nullptr);
    heif_image_handle* primary = nullptr;
    if (error.code == heif_error_Ok)
        error = heif_context_get_primary_image_handle(opened.Context.get(), &primary);
    if (error.code != heif_error_Ok) {
        message = FailureMessage(kind, error);
        return false;
    }
    opened.Primary.reset(primary);
    if (heif_image_handle_get_width(primary) <= 0 || heif_image_handle_get_height(primary) <= 0) {
        message = DamagedMessage(kind, "its picture has no size");
        return false;
    }
    return true;
}

int LumaBits(const heif_image_handle* handle) {
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle);
    return bits > 8 ? bits : 8;
}

// What libheif holds while it decodes a width x height picture: its planes of R, G, B (and
// alpha), and besides them either a single picture's decoding (the codec's frames and
// libheif's copy of the picture) or a grid's tiles on their way, one on each thread, never
// more pixels than the picture. Measured with 4032 x 3024 pictures and 512 x 512 tiles as
// phones write them: HEVC through libde265 takes about 3.4 bytes a pixel for a single
// picture and under 2 MiB a tile; AV1 through libaom about 8.6 bytes a pixel and 5.3 MiB a
// tile. The codec is told by the kind (AVIF files carry AV1).
std::uint64_t LibheifBytes(PictureKind kind, int width, int height, int bits, bool alpha, int threads) {
    const bool av1 = kind == PictureKind::Avif;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const std::uint64_t sample = bits > 8 ? 2 : 1;
    const std::uint64_t planes = pixels * sample * (alpha ? 4 : 3);
    const std::uint64_t single = pixels * sample * (av1 ? 10 : 4) * (alpha ? 2 : 1);
    const std::uint64_t tile = (std::uint64_t { av1 ? 6u : 2u } << 20) * sample;
    const std::uint64_t tiles
        = std::min(static_cast<std::uint64_t>(threads) * tile, pixels * sample * (av1 ? 24 : 8));
    return planes + std::max(single, tiles);
}

// The primary image's colour description: its ICC profile (colr 'prof' or 'rICC'), else its
// nclx primaries and transfer.
ColourDescription HeifColour(const heif_image_handle* primary) {
    ColourDescription colour;
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(primary);
    if (size > 0) {
        std::vector<unsigned char> profile(size);
        if (heif_image_handle_get_raw_color_profile(primary, profile.data()).code == heif_error_Ok) {
            // A grey picture's grey profile: libheif gives grey as R = G = B.
            colour.Samples
                = IccColourSpace(profile) == IccGreySpace ? StoredSamples::Grey : StoredSamples::Rgb;
            colour.Icc = std::make_shared<const std::vector<unsigned char>>(std::move(profile));
            return colour;
        }
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(primary, &nclx).code == heif_error_Ok && nclx != nullptr) {
        colour.Coded = CodedColours { static_cast<int>(nclx->color_primaries),
            static_cast<int>(nclx->transfer_characteristics) };
        heif_nclx_color_profile_free(nclx);
    }
    return colour;
}

bool ReadHeif(const unsigned char* data, std::size_t size, PictureHeader& header, std::string& message) {
    // No limit here on the sides: a side over the loader's limit is reported as such.
    Opened heif;
    if (!Open(data, size, header.Kind, std::numeric_limits<int>::max(), heif, message))
        return false;
    const heif_image_handle* primary = heif.Primary.get();
    header.Width = heif_image_handle_get_width(primary);
    header.Height = heif_image_handle_get_height(primary);
    header.Orientation = 1;
    header.Streams = false;
    header.Colour = HeifColour(primary);
    header.DecoderBytes = LibheifBytes(header.Kind, header.Width, header.Height, LumaBits(primary),
        heif_image_handle_has_alpha_channel(primary) != 0, DecodingThreads());
    return true;
}

heif_error DecodePlanes(heif_context* context, const heif_image_handle* primary, heif_image** image) {
    OptionsPtr options(heif_decoding_options_alloc(), heif_decoding_options_free);
    if (!options)
        throw std::bad_alloc();
    options->ignore_transformations = 0; // shown as a viewer shows it: turned, mirrored, cropped
    options->convert_hdr_to_8bit = 0; // deeper samples are reduced here, to the nearest
    try {
        return heif_decode_image(primary, image, heif_colorspace_RGB, heif_chroma_444, options.get());
    } catch (const std::system_error&) {
        // libheif could not start a thread for a tile (no room for its stack, or a limit on
        // threads): the tiles are decoded one after another in this thread instead.
        heif_context_set_max_decoding_threads(context, 0);
        return heif_decode_image(primary, image, heif_colorspace_RGB, heif_chroma_444, options.get());
    }
}

bool DecodeHeif(const unsigned char* data, std::size_t size, const PictureHeader& header, Color background,
    Surface& surface, std::string& message) {
    UseOwnHeifDecoders();
    Opened heif;
    if (!Open(data, size, header.Kind, MaxPictureSide + 1, heif, message))
        return false;
    std::string uncovered;
    if (!HeifGridsAreCovered(data, size, uncovered)) {
        message = DamagedMessage(header.Kind, uncovered);
        return false;
    }
    heif_context_set_max_decoding_threads(heif.Context.get(), DecodingThreads());
    const HevcWorkerThreads workers(DecodingThreads());
    heif_image* raw = nullptr;
    const heif_error error = DecodePlanes(heif.Context.get(), heif.Primary.get(), &raw);
    ImagePtr image(raw, heif_image_release);
    if (error.code != heif_error_Ok || !image) {
        message = FailureMessage(header.Kind, error);
        return false;
    }

    // Every plane must be there at the header's size: nothing is made up for a missing part.
    HeifPlanes planes;
    const heif_channel channels[4] = { heif_channel_R, heif_channel_G, heif_channel_B, heif_channel_Alpha };
    const bool alpha = heif_image_has_channel(raw, heif_channel_Alpha) != 0;
    bool whole = heif_image_get_colorspace(raw) == heif_colorspace_RGB
        && heif_image_get_chroma_format(raw) == heif_chroma_444;
    for (int c = 0; whole && c < (alpha ? 4 : 3); ++c) {
        planes.Data[c] = heif_image_get_plane_readonly(raw, channels[c], &planes.Stride[c]);
        planes.Bits[c] = heif_image_get_bits_per_pixel_range(raw, channels[c]);
        whole = planes.Data[c] != nullptr && heif_image_get_width(raw, channels[c]) == header.Width
            && heif_image_get_height(raw, channels[c]) == header.Height && planes.Bits[c] >= 1
            && planes.Bits[c] <= 16;
    }
    if (!whole) {
        message = DamagedMessage(header.Kind, "its picture does not decode at the size its header gives");
        return false;
    }
    planes.Premultiplied = alpha && heif_image_is_premultiplied_alpha(raw) != 0;
    surface.ResizeUnfilled(header.Width, header.Height);
    StoreHeifRows(planes, header.Width, header.Height, background, surface.Bits());
    return true;
}

} // namespace

const LegacyReader HeifReader { ReadHeif, DecodeHeif, nullptr, nullptr, nullptr };

// Read through its table of routes until it has a decoder of its own.
const KindReader& HeifKind() {
    static const LegacyKind kind(HeifReader);
    return kind;
}

} // namespace pictures
