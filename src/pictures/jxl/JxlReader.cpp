// JPEG XL files: decoded by libjxl, on as many threads as the picture gives work for, straight
// into the surface as 8-bit R, G, B, A (libjxl rounds wider samples to the nearest value, as
// EightBitsOf does), then made plain colours in place; an animation gives its first frame. The
// pixels come in the file's own colour encoding, whose profile goes with the header for the
// loader to convert; a lossy (XYB) picture comes out in the encoding the file names, or in sRGB
// (with no profile to apply) when it names its colours by an ICC profile. Turned upright by
// the loader, by the codestream's orientation, after decoding: libjxl turning it itself holds
// several more copies of the picture meanwhile.
//
// The file is read as a whole picture only: libjxl's row callback gathers the whole frame
// first, and hands out rows out of order on several threads.
#include "Kinds.h"
#include "LegacyDecoder.h"
#include "LegacyReader.h"
#include "RgbaPixels.h"
#include "SilencedJxlPrinting.h"

#include <jxl/decode.h>
#include <jxl/encode.h> // JxlColorEncodingSetToSRGB, declared with the encoder in libjxl 0.7
#include <jxl/resizable_parallel_runner.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace pictures {

namespace {

struct DecoderDeleter {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
struct RunnerDeleter {
    void operator()(void* runner) const { JxlResizableParallelRunnerDestroy(runner); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDeleter>;

// A decoder whose options are those every decode here takes: the picture as stored (the
// loader turns it), with colours not premultiplied by alpha.
Decoder NewDecoder(int events) {
    // Debian's libjxl prints a trace line for every error it meets; the loader's message says
    // what went wrong instead.
    static std::once_flag quiet;
    std::call_once(quiet, [] { SilenceLibraryPrinting(reinterpret_cast<const void*>(&JxlDecoderCreate)); });
    Decoder decoder(JxlDecoderCreate(nullptr));
    if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS
        || JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS
        || JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS)
        throw std::bad_alloc();
    return decoder;
}

std::string Damaged(const char* reason) {
    return DamagedMessage(PictureKind::JpegXl, reason);
}

// What libjxl holds beside the output, measured with libjxl 0.7: a lossy (XYB) picture with an
// alpha or other extra channel keeps whole frames of floating-point samples, other pictures
// little more than a few groups per thread; an animation keeps its first frame for the next.
std::uint64_t JxlDecoderBytes(const JxlBasicInfo& info) {
    const std::uint64_t pixels = std::uint64_t { info.xsize } * info.ysize;
    const bool xybWithExtras = !info.uses_original_profile && info.num_extra_channels > 0;
    return (std::uint64_t { 32 } << 20) + pixels * (xybWithExtras ? 40 : 8)
        + (info.have_animation ? 16 * pixels : 0);
}

// The profile of the samples libjxl gives (see DecodeInto): the file's own, unless a lossy
// picture names its colours by an ICC profile, which comes out as sRGB.
ColourDescription JxlColour(const JxlDecoder* decoder, const JxlBasicInfo& info) {
    ColourDescription colour;
    colour.Samples = info.num_color_channels == 1 ? StoredSamples::Grey : StoredSamples::Rgb;
    JxlColorEncoding encoding;
    const bool encoded
        = JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, &encoding)
        == JXL_DEC_SUCCESS;
    if (!info.uses_original_profile && !encoded)
        return colour;
    // High dynamic range is not mapped down here: those samples stay as they are.
    if (encoded
        && (encoding.transfer_function == JXL_TRANSFER_FUNCTION_PQ
            || encoding.transfer_function == JXL_TRANSFER_FUNCTION_HLG))
        return colour;
    std::size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, &size)
            != JXL_DEC_SUCCESS
        || size == 0)
        return colour;
    std::vector<unsigned char> profile(size);
    if (JxlDecoderGetColorAsICCProfile(
            decoder, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, profile.data(), profile.size())
        == JXL_DEC_SUCCESS)
        colour.Icc = std::make_shared<const std::vector<unsigned char>>(std::move(profile));
    return colour;
}

bool ReadJxl(const unsigned char* data, std::size_t size, PictureHeader& header, std::string& message) {
    const Decoder decoder = NewDecoder(JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING);
    JxlBasicInfo info;
    const JxlDecoderStatus status = JxlDecoderSetInput(decoder.get(), data, size) == JXL_DEC_SUCCESS
        ? JxlDecoderProcessInput(decoder.get())
        : JXL_DEC_ERROR;
    if (status != JXL_DEC_BASIC_INFO || JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) {
        message = status == JXL_DEC_NEED_MORE_INPUT ? EndsEarlyMessage(PictureKind::JpegXl)
                                                    : Damaged("its header is invalid");
        return false;
    }
    header.Kind = PictureKind::JpegXl;
    header.Width = static_cast<int>(info.xsize); // at most 2^30, as the format allows
    header.Height = static_cast<int>(info.ysize);
    header.Orientation = std::clamp(static_cast<int>(info.orientation), 1, 8);
    header.DecoderBytes = JxlDecoderBytes(info);
    header.Streams = false;
    // The colour encoding follows the basic information in the file's header.
    if (JxlDecoderProcessInput(decoder.get()) == JXL_DEC_COLOR_ENCODING)
        header.Colour = JxlColour(decoder.get(), info);
    return true;
}

// The threads libjxl suggests for the picture's size, no more than there are cores.
std::size_t ThreadsFor(const JxlBasicInfo& info) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(
        JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize), 1, cores);
}

// Decodes into surface, which the caller empties on failure; alpha tells whether the picture
// has transparency.
bool DecodeInto(const unsigned char* data, std::size_t size, const PictureHeader& header, Surface& surface,
    bool& alpha, std::string& message) {
    const Decoder decoder = NewDecoder(JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE);
    const std::unique_ptr<void, RunnerDeleter> runner(JxlResizableParallelRunnerCreate(nullptr));
    if (runner
        && JxlDecoderSetParallelRunner(decoder.get(), JxlResizableParallelRunner, runner.get())
            != JXL_DEC_SUCCESS)
        throw std::bad_alloc();
    if (JxlDecoderSetInput(decoder.get(), data, size) != JXL_DEC_SUCCESS)
        throw std::bad_alloc();
    // Input is not closed: libjxl then asks for more when the file ends early, rather than
    // failing as it does for damage.
    const JxlPixelFormat format { 4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0 };
    JxlBasicInfo info {};
    for (;;) {
        switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_BASIC_INFO:
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS
                || info.xsize != static_cast<std::uint32_t>(header.Width)
                || info.ysize != static_cast<std::uint32_t>(header.Height)) {
                message = Damaged("its header is invalid");
                return false;
            }
            alpha = info.alpha_bits > 0;
            if (runner)
                JxlResizableParallelRunnerSetThreads(runner.get(), ThreadsFor(info));
            break;
        case JXL_DEC_COLOR_ENCODING:
            // XYB samples are converted to the encoding the file names; one that gives an ICC
            // profile instead would come out as linear sRGB, which shows far too dark.
            if (!info.uses_original_profile
                && JxlDecoderGetColorAsEncodedProfile(
                       decoder.get(), nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, nullptr)
                    != JXL_DEC_SUCCESS) {
                JxlColorEncoding sRgb;
                JxlColorEncodingSetToSRGB(&sRgb, info.num_color_channels == 1 ? JXL_TRUE : JXL_FALSE);
                JxlDecoderSetPreferredColorProfile(decoder.get(), &sRgb);
            }
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            std::size_t bytes = 0;
            const std::size_t expected = std::size_t { info.xsize } * info.ysize * 4;
            if (JxlDecoderImageOutBufferSize(decoder.get(), &format, &bytes) != JXL_DEC_SUCCESS
                || bytes != expected) {
                message = Damaged("its header is invalid");
                return false;
            }
            // libjxl writes every pixel, on its threads, which fault the fresh pages in between
            // them; a file that ends early holds only the pages it reached.
            surface.ResizeUnfilled(header.Width, header.Height);
            if (JxlDecoderSetImageOutBuffer(decoder.get(), &format, surface.Bits(), bytes) != JXL_DEC_SUCCESS)
                throw std::bad_alloc();
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            if (info.have_animation) // the first frame is the one shown first
                return surface.Width() > 0;
            break;
        case JXL_DEC_SUCCESS:
            return surface.Width() > 0;
        case JXL_DEC_NEED_MORE_INPUT:
            message = EndsEarlyMessage(PictureKind::JpegXl);
            return false;
        default:
            message = Damaged("its image data is invalid");
            return false;
        }
    }
}

bool DecodeJxl(const unsigned char* data, std::size_t size, const PictureHeader& header, Color background,
    Surface& surface, std::string& message) {
    bool decoded = false;
    bool alpha = false;
    try {
        decoded = DecodeInto(data, size, header, surface, alpha, message);
    } catch (...) {
        surface.Resize(0, 0);
        throw;
    }
    if (!decoded) {
        if (message.empty())
            message = Damaged("it holds no picture");
        surface.Resize(0, 0);
        return false;
    }
    const std::size_t count
        = static_cast<std::size_t>(surface.Width()) * static_cast<std::size_t>(surface.Height());
    StoreRgbaPixels(surface.Bits(), surface.Bits(), count, alpha, background);
    return true;
}

} // namespace

const LegacyReader JxlReader { ReadJxl, DecodeJxl, nullptr, nullptr, nullptr };

// Read through its table of routes until it has a decoder of its own.
const KindReader& JxlKind() {
    static const LegacyKind kind(JxlReader);
    return kind;
}

} // namespace pictures
