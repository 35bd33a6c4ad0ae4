// WebP files: lossy, lossless and with alpha, decoded by libwebp straight into the surface as
// R, G, B, A bytes and then made plain colours in place (or a band of rows at a time from a
// stream, WebpBands.cpp); an animation gives its first frame on the canvas. Turned upright by
// the EXIF chunk's orientation after decoding.
#include "BackgroundPrefault.h"
#include "Kinds.h"
#include "LegacyDecoder.h"
#include "LegacyReader.h"
#include "RgbaPixels.h"
#include "WebpBands.h"
#include "WebpChunks.h"
#include "WebpStatus.h"
#include "pictures/Source.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace pictures {

namespace {

std::uint64_t PixelsOf(int width, int height) {
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

// What libwebp holds beside the output while it decodes, by the kind of data.
std::uint64_t WebpDecoderBytes(const WebPBitstreamFeatures& features) {
    const std::uint64_t pixels = PixelsOf(features.width, features.height);
    const std::uint64_t rows = 64 * static_cast<std::uint64_t>(features.width); // row caches
    // A lossless picture is decoded whole into libwebp's own 32-bit pixels, its backward
    // references reaching anywhere above; the first frame of an animation may be lossless.
    if (features.format == 2 || features.has_animation)
        return 4 * pixels + rows + (4 << 20);
    // Lossy: a few rows of macroblocks, and with alpha the whole alpha plane twice (decoded,
    // and the lossless decoder's own plane when it is compressed).
    return rows + (1 << 20) + (features.has_alpha ? 2 * pixels : 0);
}

bool ReadWebp(const unsigned char* data, std::size_t size, PictureHeader& header, std::string& message) {
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(data, size, &features);
    const std::optional<WebpLayout> layout = ReadWebpLayout(data, size);
    if (status != VP8_STATUS_OK || !layout) {
        message = WebpStatusMessage(status == VP8_STATUS_OK ? VP8_STATUS_BITSTREAM_ERROR : status, 0);
        return false;
    }
    header.Kind = PictureKind::WebP;
    header.Width = features.width;
    header.Height = features.height;
    // An EXIF chunk past data (only the file's first part given) reads as upright; the band
    // reader looks for it again in the whole file.
    const auto readAt = [data, size](unsigned char* out, std::size_t count, std::uint64_t offset) {
        if (offset >= size)
            return std::ptrdiff_t { 0 };
        const std::size_t n = std::min<std::uint64_t>(count, size - offset);
        std::memcpy(out, data + offset, n);
        return static_cast<std::ptrdiff_t>(n);
    };
    header.Orientation
        = WebpExifOrientation(*layout, size, readAt, std::numeric_limits<std::uint64_t>::max()).value_or(1);
    header.DecoderBytes = WebpDecoderBytes(features);
    header.Streams = !features.has_animation && header.Orientation == 1;
    return true;
}

// Decodes a still picture, or an animation's frame, with libwebp into the rectangle at
// (left, top) of surface, whose every row is canvasWidth pixels wide, and makes its pixels
// plain colours. False with message when libwebp fails; a shortage of memory throws.
bool DecodeInto(const unsigned char* data, std::size_t size, int width, int height, Surface& surface,
    int left, int top, Color background, std::string& message) {
    const std::size_t canvasWidth = static_cast<std::size_t>(surface.Width());
    std::uint32_t* const first = surface.Bits() + static_cast<std::size_t>(top) * canvasWidth + left;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        message = WebpStatusMessage(VP8_STATUS_INVALID_PARAM, 0);
        return false;
    }
    // The filtering of lossy pictures runs beside the parsing; the pixels are the same.
    config.options.use_threads = 1;
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(first);
    config.output.u.RGBA.stride = static_cast<int>(canvasWidth * 4);
    config.output.u.RGBA.size = ((static_cast<std::size_t>(height) - 1) * canvasWidth + width) * 4;
    VP8StatusCode status = VP8_STATUS_OK;
    {
        const platform::BackgroundPrefault prefault(first, config.output.u.RGBA.size);
        status = WebPDecode(data, size, &config);
    }
    if (status == VP8_STATUS_OUT_OF_MEMORY)
        throw std::bad_alloc();
    // libwebp checks the buffer against the picture it finds; a smaller picture would leave
    // pixels unset.
    if (status == VP8_STATUS_OK && (config.input.width != width || config.input.height != height))
        status = VP8_STATUS_BITSTREAM_ERROR;
    if (status != VP8_STATUS_OK) {
        message = WebpStatusMessage(status, 0);
        return false;
    }
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = first + static_cast<std::size_t>(y) * canvasWidth;
        StoreRgbaPixels(row, row, static_cast<std::size_t>(width), config.input.has_alpha != 0, background);
    }
    return true;
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// A frame of a demuxed file, released when done with.
struct DemuxedFrame {
    WebPIterator Frame {};
    bool Got = false;
    DemuxedFrame(WebPDemuxer* demux, int number)
        : Got(WebPDemuxGetFrame(demux, number, &Frame) != 0) { }
    ~DemuxedFrame() {
        if (Got)
            WebPDemuxReleaseIterator(&Frame);
    }
    DemuxedFrame(const DemuxedFrame&) = delete;
    DemuxedFrame& operator=(const DemuxedFrame&) = delete;
};

// An animation's first frame as a viewer shows it at the start: the frame where its offsets
// put it, on a canvas that is transparent elsewhere.
bool DecodeFirstFrame(const unsigned char* data, std::size_t size, const PictureHeader& header,
    Color background, Surface& surface, std::string& message) {
    const WebPData whole { data, size };
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&whole));
    if (!demux) {
        // The partial parse tells a file cut short from a damaged one.
        WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
        const std::unique_ptr<WebPDemuxer, DemuxDeleter> partial(WebPDemuxPartial(&whole, &state));
        message = state == WEBP_DEMUX_PARSE_ERROR
            ? DamagedMessage(PictureKind::WebP, "its chunks are not well formed")
            : EndsEarlyMessage(PictureKind::WebP);
        return false;
    }
    const DemuxedFrame first(demux.get(), 1);
    if (!first.Got) {
        message = DamagedMessage(PictureKind::WebP, "its animation holds no frame");
        return false;
    }
    const WebPIterator& frame = first.Frame;
    const int canvasWidth = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    const int canvasHeight = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    const bool fits = canvasWidth == header.Width && canvasHeight == header.Height && frame.x_offset >= 0
        && frame.y_offset >= 0 && frame.width > 0 && frame.height > 0
        && frame.x_offset + frame.width <= canvasWidth && frame.y_offset + frame.height <= canvasHeight;
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features);
    if (!fits || status != VP8_STATUS_OK || features.width != frame.width
        || features.height != frame.height) {
        message = status == VP8_STATUS_OK || status == VP8_STATUS_BITSTREAM_ERROR
            ? DamagedMessage(PictureKind::WebP, "its first frame does not fit its canvas")
            : WebpStatusMessage(status, 0);
        return false;
    }

    surface.ResizeUnfilled(canvasWidth, canvasHeight);
    const Color plain = background & 0x00FFFFFFu;
    for (int y = 0; y < canvasHeight; ++y) {
        std::uint32_t* row = surface.Bits() + static_cast<std::size_t>(y) * canvasWidth;
        if (y < frame.y_offset || y >= frame.y_offset + frame.height) {
            std::fill(row, row + canvasWidth, plain);
        } else {
            std::fill(row, row + frame.x_offset, plain);
            std::fill(row + frame.x_offset + frame.width, row + canvasWidth, plain);
        }
    }
    return DecodeInto(frame.fragment.bytes, frame.fragment.size, frame.width, frame.height, surface,
        frame.x_offset, frame.y_offset, background, message);
}

bool DecodeWebp(const unsigned char* data, std::size_t size, const PictureHeader& header, Color background,
    Surface& surface, std::string& message) {
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(data, size, &features);
    if (status != VP8_STATUS_OK) {
        message = WebpStatusMessage(status, 0);
        return false;
    }
    // libwebp refuses a file shorter than its RIFF header says; so is it here, before a surface
    // of the size it claims is taken.
    const std::optional<WebpLayout> layout = ReadWebpLayout(data, size);
    if (!layout || layout->RiffEnd > size) {
        message = EndsEarlyMessage(PictureKind::WebP);
        return false;
    }
    bool decoded = false;
    try {
        if (features.has_animation) {
            decoded = DecodeFirstFrame(data, size, header, background, surface, message);
        } else {
            surface.ResizeUnfilled(header.Width, header.Height); // every pixel is decoded into
            decoded = DecodeInto(data, size, header.Width, header.Height, surface, 0, 0, background, message);
        }
    } catch (...) {
        surface.Resize(0, 0);
        throw;
    }
    if (!decoded)
        surface.Resize(0, 0);
    return decoded;
}

} // namespace

const LegacyReader WebpReader { ReadWebp, DecodeWebp, StartWebpBands, nullptr, nullptr };

// Read through its table of routes until it has a decoder of its own.
const KindReader& WebpKind() {
    static const LegacyKind kind(WebpReader);
    return kind;
}

} // namespace pictures
