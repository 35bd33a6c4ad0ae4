// AV1 pictures for libheif through libaom, on one thread, which prints nothing and tells a
// corrupt frame from a whole one (dav1d, libheif's first choice, logs to the terminal and gives
// out what it could make of damaged data). For a single picture libheif's own libaom decoder
// (decoder_id "aom") does as well at the same speed, but libheif 1.15 gives a grid's tiles to
// dav1d whatever decoder_id says.
#include "HeifDecoderPlugins.h"

#include <aom/aom_decoder.h>
#include <aom/aomdx.h>

#include <cstring>
#include <type_traits>

namespace pictures {

namespace {

struct Av1Decoder {
    aom_codec_ctx_t Codec {};
    bool Started = false;
};

const char* Name() {
    return "Quillmarrow's libaom AV1 decoder";
}

int Supports(heif_compression_format format) {
    // Above libheif's own dav1d (150) and libaom (100) plugins.
    return format == heif_compression_AV1 ? 200 : 0;
}

heif_error NewDecoder(void** out) {
    auto* decoder = new Av1Decoder;
    aom_codec_dec_cfg_t config {};
    config.threads = 1;
    config.allow_lowbitdepth = 1;
    if (aom_codec_dec_init(&decoder->Codec, aom_codec_av1_dx(), &config, 0) != AOM_CODEC_OK) {
        delete decoder;
        *out = nullptr;
        return PluginFailure("libaom cannot start");
    }
    decoder->Started = true;
    *out = decoder;
    return { heif_error_Ok, heif_suberror_Unspecified, "Success" };
}

void FreeDecoder(void* raw) {
    auto* decoder = static_cast<Av1Decoder*>(raw);
    if (decoder == nullptr)
        return;
    if (decoder->Started)
        aom_codec_destroy(&decoder->Codec);
    delete decoder;
}

void SetStrict(void*, int) { }

// An enumeration field of libaom's as the number the stream gave, which need not be one the
// enumeration names (reading it as the enumeration would then be undefined).
template <typename Enum> int Raw(const Enum& field) {
    std::underlying_type_t<Enum> value {};
    std::memcpy(&value, &field, sizeof value);
    return static_cast<int>(value);
}

heif_error PushData(void* raw, const void* data, std::size_t size) {
    auto* decoder = static_cast<Av1Decoder*>(raw);
    const aom_codec_err_t error
        = aom_codec_decode(&decoder->Codec, static_cast<const std::uint8_t*>(data), size, nullptr);
    if (error != AOM_CODEC_OK)
        return PluginFailure(aom_codec_err_to_string(error));
    return { heif_error_Ok, heif_suberror_Unspecified, "Success" };
}

heif_error DecodeImage(void* raw, heif_image** out) {
    auto* decoder = static_cast<Av1Decoder*>(raw);
    *out = nullptr;
    aom_codec_iter_t iterator = nullptr;
    const aom_image_t* picture = aom_codec_get_frame(&decoder->Codec, &iterator);
    if (picture == nullptr)
        return PluginFailure("the AV1 data holds no whole picture");
    int corrupted = 0;
    if (aom_codec_control(&decoder->Codec, AOMD_GET_FRAME_CORRUPTED, &corrupted) != AOM_CODEC_OK || corrupted)
        return PluginFailure("the AV1 picture is corrupt");

    heif_chroma chroma = heif_chroma_420;
    const int format = Raw(picture->fmt);
    switch (format) {
    case AOM_IMG_FMT_I420:
    case AOM_IMG_FMT_I42016:
        break;
    case AOM_IMG_FMT_I422:
    case AOM_IMG_FMT_I42216:
        chroma = heif_chroma_422;
        break;
    case AOM_IMG_FMT_I444:
    case AOM_IMG_FMT_I44416:
        chroma = heif_chroma_444;
        break;
    default:
        return PluginFailure("the AV1 picture's layout is not known", heif_suberror_Unsupported_image_type);
    }
    if (picture->monochrome)
        chroma = heif_chroma_monochrome;
    const int bits = static_cast<int>(picture->bit_depth);
    if (bits < 1 || bits > 16 || picture->d_w == 0 || picture->d_h == 0)
        return PluginFailure("the AV1 picture has no size", heif_suberror_Invalid_image_size);
    const int width = static_cast<int>(picture->d_w);
    const int height = static_cast<int>(picture->d_h);
    const int planeCount = chroma == heif_chroma_monochrome ? 1 : 3;
    CodecPlane planes[3];
    for (int c = 0; c < planeCount; ++c) {
        CodecPlane& plane = planes[c];
        plane.Data = picture->planes[c];
        plane.Stride = picture->stride[c];
        plane.Width = c > 0 && chroma != heif_chroma_444 ? (width + 1) / 2 : width;
        plane.Height = c > 0 && chroma == heif_chroma_420 ? (height + 1) / 2 : height;
        plane.BytesPerSample = (format & AOM_IMG_FMT_HIGHBITDEPTH) != 0 ? 2 : 1;
    }
    CodecColour colour;
    colour.Primaries = Raw(picture->cp);
    colour.Transfer = Raw(picture->tc);
    colour.Matrix = Raw(picture->mc);
    colour.FullRange = Raw(picture->range) == AOM_CR_FULL_RANGE;
    return NewPluginImage(width, height, chroma, bits, planes, planeCount, colour, out);
}

const heif_decoder_plugin Plugin {
    3,
    Name,
    nullptr,
    nullptr,
    Supports,
    NewDecoder,
    FreeDecoder,
    PushData,
    DecodeImage,
    SetStrict,
    "quillmarrow-aom",
};

} // namespace

const heif_decoder_plugin& Av1DecoderPlugin() {
    return Plugin;
}

} // namespace pictures
