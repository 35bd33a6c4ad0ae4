/*
 * Registers the decoders with libheif and turns planes already decoded by a codec into a libheif
 * image. NewPluginImage creates the image, copies the planes row by row, attaches the colour
 * description and only then hands the image over through out. After a failure out stays null, so
 * the caller has nothing to release.
 */
#include "HeifDecoderPlugins.h"

#include <cstring>
#include <mutex>

namespace pictures {

void UseOwnHeifDecoders() {
    static std::once_flag registered;
    // A caller that arrives while another thread is registering waits here, so both decoders are
    // in place whenever this returns.
    std::call_once(registered, [] {
        heif_register_decoder_plugin(&HevcDecoderPlugin());
        heif_register_decoder_plugin(&Av1DecoderPlugin());
    });
}

heif_error PluginFailure(const char* reason, heif_suberror_code subcode) {
    return { heif_error_Decoder_plugin_error, subcode, reason };
}

heif_error NewPluginImage(int width, int height, heif_chroma chroma, int bits, const CodecPlane* planes,
    int planeCount, const CodecColour& colour, heif_image** out) {
    *out = nullptr;
    heif_image* image = nullptr;
    heif_error error = heif_image_create(width, height,
        chroma == heif_chroma_monochrome ? heif_colorspace_monochrome : heif_colorspace_YCbCr, chroma,
        &image);
    if (error.code != heif_error_Ok)
        return error;
    const heif_channel channels[3] = { heif_channel_Y, heif_channel_Cb, heif_channel_Cr };
    for (int c = 0; c < planeCount; ++c) {
        const CodecPlane& plane = planes[c];
        error = heif_image_add_plane(image, channels[c], plane.Width, plane.Height, bits);
        // The half-built image is still owned here, since out has not been set, and must be
        // released before leaving.
        if (error.code != heif_error_Ok) {
            heif_image_release(image);
            return error;
        }
        int stride = 0;
        std::uint8_t* to = heif_image_get_plane(image, channels[c], &stride);
        const int bytes = bits > 8 ? 2 : 1;
        for (int y = 0; y < plane.Height; ++y) {
            // Codec and libheif each choose their own row stride, so rows are copied singly;
            // widening y first keeps the offset from overflowing int.
            const std::uint8_t* from = plane.Data + static_cast<std::ptrdiff_t>(y) * plane.Stride;
            std::uint8_t* row = to + static_cast<std::ptrdiff_t>(y) * stride;
            if (plane.BytesPerSample == bytes) {
                std::memcpy(row, from, static_cast<std::size_t>(plane.Width) * bytes);
            } else {
                // An 8-bit picture in a 16-bit buffer.
                for (int x = 0; x < plane.Width; ++x) {
                    std::uint16_t v = 0;
                    std::memcpy(&v, from + 2 * x, 2);
                    // Keeps the low byte, which holds the whole sample when bits is 8 or less:
                    // 0x00C8 becomes 200.
                    row[x] = static_cast<std::uint8_t>(v);
                }
            }
        }
    }
    // Values the library does not know are kept as unspecified, as libheif's own plugins do.
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    heif_nclx_color_profile_set_color_primaries(nclx, static_cast<std::uint16_t>(colour.Primaries));
    heif_nclx_color_profile_set_transfer_characteristics(nclx, static_cast<std::uint16_t>(colour.Transfer));
    heif_nclx_color_profile_set_matrix_coefficients(nclx, static_cast<std::uint16_t>(colour.Matrix));
    nclx->full_range_flag = colour.FullRange ? 1 : 0;
    heif_image_set_nclx_color_profile(image, nclx);
    heif_nclx_color_profile_free(nclx);
    *out = image;
    return { heif_error_Ok, heif_suberror_Unspecified, "Success" };
}

} // namespace pictures
