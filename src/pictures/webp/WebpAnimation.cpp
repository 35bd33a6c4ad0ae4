/*
 * Takes the first frame out of an animated WebP file and paints it on a full canvas.
 * FindFirstWebpFrame demuxes the bytes, checks the frame against the canvas and hands back a view
 * into those same bytes. DrawWebpFrame decodes that view straight into the canvas and then
 * converts the pixels in place. It writes at the frame's offsets without checking them again, so
 * it needs a frame that was found for a canvas of the same size.
 */
#include "WebpAnimation.h"

#include "Messages.h"
#include "RgbaPixels.h"
#include "WebpStatus.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>
#include <new>

namespace pictures {

namespace {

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
        // Only an iterator that WebPDemuxGetFrame filled is released.
        if (Got)
            WebPDemuxReleaseIterator(&Frame);
    }
    // A copy would release the same iterator twice.
    DemuxedFrame(const DemuxedFrame&) = delete;
    DemuxedFrame& operator=(const DemuxedFrame&) = delete;
};

} // namespace

bool FindFirstWebpFrame(const unsigned char* data, std::size_t size, int canvasWidth, int canvasHeight,
    WebpFrame& found, std::string& message) {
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
    // The demuxer counts frames from 1; 0 would ask for the last one. Being declared after demux,
    // the iterator is released before the demuxer is deleted.
    const DemuxedFrame first(demux.get(), 1);
    if (!first.Got) {
        message = DamagedMessage(PictureKind::WebP, "its animation holds no frame");
        return false;
    }
    const WebPIterator& frame = first.Frame;
    // The frame must lie wholly inside the canvas: on one 100 wide, a frame 50 wide at offset 60
    // would end at 110 and is refused.
    const bool fits = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)) == canvasWidth
        && static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT)) == canvasHeight
        && frame.x_offset >= 0 && frame.y_offset >= 0 && frame.width > 0 && frame.height > 0
        && frame.x_offset + frame.width <= canvasWidth && frame.y_offset + frame.height <= canvasHeight;
    WebPBitstreamFeatures features;
    // The frame's bitstream carries its own size, which must agree with the one the container
    // gives, as the drawing relies on the latter.
    const VP8StatusCode status = WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features);
    if (!fits || status != VP8_STATUS_OK || features.width != frame.width
        || features.height != frame.height) {
        // A status of OK here means that the sizes disagree, so it needs a message of its own.
        message = status == VP8_STATUS_OK || status == VP8_STATUS_BITSTREAM_ERROR
            ? DamagedMessage(PictureKind::WebP, "its first frame does not fit its canvas")
            : WebpStatusMessage(status, 0);
        return false;
    }
    // The fragment lies inside data: it outlives the demuxer.
    found = { frame.fragment.bytes, frame.fragment.size, frame.x_offset, frame.y_offset, frame.width,
        frame.height };
    return true;
}

bool DrawWebpFrame(const WebpFrame& frame, Color background, Surface& canvas, std::string& message) {
    const std::size_t canvasWidth = static_cast<std::size_t>(canvas.Width());
    const Color plain = background & 0x00FFFFFFu;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::uint32_t* row = canvas.Bits() + static_cast<std::size_t>(y) * canvasWidth;
        // Only the surroundings are filled; the decoder writes the rectangle itself. With 10
        // pixels a row, Left 2 and Width 5, pixels 0 to 1 and 7 to 9 are set here.
        if (y < frame.Top || y >= frame.Top + frame.Height) {
            std::fill(row, row + canvasWidth, plain);
        } else {
            std::fill(row, row + frame.Left, plain);
            std::fill(row + frame.Left + frame.Width, row + canvasWidth, plain);
        }
    }
    std::uint32_t* const first
        = canvas.Bits() + static_cast<std::size_t>(frame.Top) * canvasWidth + frame.Left;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        message = WebpStatusMessage(VP8_STATUS_INVALID_PARAM, 0);
        return false;
    }
    // The filtering of lossy frames runs beside the parsing; the pixels are the same.
    config.options.use_threads = 1;
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(first);
    // The stride is a canvas row, not a frame row, so that each decoded row lands straight below
    // the one before.
    config.output.u.RGBA.stride = static_cast<int>(canvasWidth * 4);
    // The last row counts only up to the frame's right edge. For a 5 x 4 frame at left 2, top 2 of
    // a 10 x 6 canvas this gives (3 * 10 + 5) * 4 = 140 bytes; four full strides would end 8 bytes
    // past the canvas.
    config.output.u.RGBA.size
        = ((static_cast<std::size_t>(frame.Height) - 1) * canvasWidth + frame.Width) * 4;
    VP8StatusCode status = WebPDecode(frame.Bytes, frame.Size, &config);
    if (status == VP8_STATUS_OUT_OF_MEMORY)
        throw std::bad_alloc();
    // libwebp checks the buffer against the frame it finds; a smaller frame would leave pixels
    // unset.
    if (status == VP8_STATUS_OK && (config.input.width != frame.Width || config.input.height != frame.Height))
        status = VP8_STATUS_BITSTREAM_ERROR;
    if (status != VP8_STATUS_OK) {
        message = WebpStatusMessage(status, 0);
        return false;
    }
    // Each row is both source and destination: the decoded R, G, B, A bytes are replaced by the
    // surface's own pixels, blended over background if the frame has alpha.
    for (int y = 0; y < frame.Height; ++y) {
        std::uint32_t* row = first + static_cast<std::size_t>(y) * canvasWidth;
        StoreRgbaPixels(
            row, row, static_cast<std::size_t>(frame.Width), config.input.has_alpha != 0, background);
    }
    return true;
}

} // namespace pictures
