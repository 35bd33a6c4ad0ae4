// Small WebP files made in the tests by libwebp's own encoder and muxer: lossy, lossless, with
// alpha, with an EXIF chunk, animated. A test that includes this links libwebp and libwebpmux.
#pragma once

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

// A picture as R, G, B, A bytes, rows top-down.
struct RgbaPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;
};

// Smooth colours with a little texture, like a photograph; with alpha, rows of every kind of
// transparency: opaque, clear and half-way.
inline RgbaPicture PhotoRgba(int width, int height, bool alpha, unsigned seed = 1) {
    RgbaPicture picture { width, height,
        std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4) };
    std::uint32_t noise = seed * 2654435761u + 12345u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            std::uint8_t* p = picture.Rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = static_cast<std::uint8_t>((x * 255) / std::max(1, width - 1) ^ (noise >> 29));
            p[1] = static_cast<std::uint8_t>((y * 255) / std::max(1, height - 1) + (noise >> 28));
            p[2] = static_cast<std::uint8_t>(((x + y) * 7 + seed * 40) & 0xFF);
            p[3] = !alpha ? 255
                          : static_cast<std::uint8_t>(y % 4 == 0 ? 255
                                  : y % 4 == 1                   ? 0
                                                                 : (x * 37 + y) & 0xFF);
        }
    return picture;
}

inline std::string WebpBytes(std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0)
        throw std::runtime_error("libwebp could not encode the fixture");
    std::string bytes(reinterpret_cast<const char*>(data), size);
    WebPFree(data);
    return bytes;
}

inline std::string WebpLossy(const RgbaPicture& picture, float quality = 80) {
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeRGBA(
        picture.Rgba.data(), picture.Width, picture.Height, picture.Width * 4, quality, &out);
    return WebpBytes(out, size);
}

inline std::string WebpLossless(const RgbaPicture& picture) {
    std::uint8_t* out = nullptr;
    const std::size_t size
        = WebPEncodeLosslessRGBA(picture.Rgba.data(), picture.Width, picture.Height, picture.Width * 4, &out);
    return WebpBytes(out, size);
}

inline std::string MuxBytes(WebPMux* mux) {
    WebPData assembled;
    WebPDataInit(&assembled);
    const WebPMuxError error = WebPMuxAssemble(mux, &assembled);
    WebPMuxDelete(mux);
    if (error != WEBP_MUX_OK)
        throw std::runtime_error("libwebpmux could not assemble the fixture");
    std::string bytes(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
    WebPDataClear(&assembled);
    return bytes;
}

// The file with a metadata chunk ("EXIF" or "XMP ") holding data, which the muxer puts after
// the picture, the XMP chunk after the EXIF one, and announces in the extended header.
inline std::string WebpWithChunk(const std::string& webp, const char* fourcc, const std::string& data) {
    const WebPData image { reinterpret_cast<const std::uint8_t*>(webp.data()), webp.size() };
    WebPMux* mux = WebPMuxCreate(&image, 1);
    const WebPData chunk { reinterpret_cast<const std::uint8_t*>(data.data()), data.size() };
    if (mux == nullptr || WebPMuxSetChunk(mux, fourcc, &chunk, 1) != WEBP_MUX_OK)
        throw std::runtime_error(std::string("libwebpmux could not add the chunk ") + fourcc);
    return MuxBytes(mux);
}

inline std::string WebpWithExif(const std::string& webp, const std::string& exif) {
    return WebpWithChunk(webp, "EXIF", exif);
}

// A little-endian TIFF structure whose one directory holds Orientation = orientation.
inline std::string ExifTiff(int orientation) {
    std::string tiff("II\x2A\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    tiff += static_cast<char>(orientation);
    tiff += std::string(7, '\0'); // the value's padding, then no next directory
    return tiff;
}

struct WebpFrame {
    std::string Bitstream; // a still WebP file
    int Left = 0; // even, as the format wants
    int Top = 0;
};

// An animation on a canvasWidth x canvasHeight canvas, frames shown in turn without blending.
inline std::string WebpAnimation(int canvasWidth, int canvasHeight, const std::vector<WebpFrame>& frames) {
    WebPMux* mux = WebPMuxNew();
    WebPMuxAnimParams params { 0xFF00FF00u, 0 };
    bool ok = mux != nullptr && WebPMuxSetCanvasSize(mux, canvasWidth, canvasHeight) == WEBP_MUX_OK
        && WebPMuxSetAnimationParams(mux, &params) == WEBP_MUX_OK;
    for (const WebpFrame& f : frames) {
        WebPMuxFrameInfo info {};
        info.bitstream = { reinterpret_cast<const std::uint8_t*>(f.Bitstream.data()), f.Bitstream.size() };
        info.x_offset = f.Left;
        info.y_offset = f.Top;
        info.duration = 100;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = WEBP_MUX_DISPOSE_NONE;
        info.blend_method = WEBP_MUX_NO_BLEND;
        ok = ok && WebPMuxPushFrame(mux, &info, 1) == WEBP_MUX_OK;
    }
    if (!ok)
        throw std::runtime_error("libwebpmux could not make the animation");
    return MuxBytes(mux);
}

} // namespace test_support
