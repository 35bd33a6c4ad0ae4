// JPEG XL files: decoded by libjxl, on as many threads as the picture gives work for, straight
// into the surface as 8-bit R, G, B, A (libjxl rounds wider samples to the nearest value, as
// EightBitsOf does), each row then made plain colours as it is handed on; an animation gives
// its first frame. The pixels come in the file's own colour encoding, whose profile goes with the
// header for the loader to convert; a lossy (XYB) picture comes out in the encoding the file
// names, or in sRGB (with no profile to apply) when it names its colours by an ICC profile.
// Turned upright by the loader, by the codestream's orientation, after decoding: libjxl
// turning it itself holds several more copies of the picture meanwhile.
//
// libjxl is fed the file in order, a chunk at a time (JxlInput.h), or all at once when the
// source holds it in memory. It never streams: libjxl's row callback gathers the whole frame
// first, and hands out rows out of order on several threads.
#include "Decoder.h"
#include "JxlInput.h"
#include "Kinds.h"
#include "Messages.h"
#include "RgbaPixels.h"
#include "SilencedJxlPrinting.h"
#include "UsableCpus.h"
#include "pictures/Source.h"

#include <jxl/decode.h>
#include <jxl/encode.h> // JxlColorEncodingSetToSRGB, declared with the encoder in libjxl 0.7
#include <jxl/resizable_parallel_runner.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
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

// The threads libjxl suggests for the picture's size, no more than there are cores.
std::size_t ThreadsFor(const JxlBasicInfo& info) {
    const auto cores = static_cast<std::size_t>(platform::UsableCpus());
    return std::clamp<std::size_t>(
        JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize), 1, cores);
}

// The profile of the samples libjxl gives (see JxlPictureDecoder::TakeColourEncoding): the
// file's own, unless a lossy picture names its colours by an ICC profile, which comes out as sRGB.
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

class JxlPictureDecoder final : public Decoder {
public:
    JxlPictureDecoder(Source& source, Color background)
        : background_(background)
        , input_(source) { }

    bool ReadHeader(PictureHeader& header) override {
        // Debian's libjxl prints a trace line for every error it meets; the loader's message
        // says what went wrong instead.
        SilenceJxlPrinting();
        // The picture as stored (the loader turns it), with colours not premultiplied by alpha.
        decoder_.reset(JxlDecoderCreate(nullptr));
        runner_.reset(JxlResizableParallelRunnerCreate(nullptr));
        if (!decoder_
            || JxlDecoderSubscribeEvents(
                   decoder_.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE)
                != JXL_DEC_SUCCESS
            || JxlDecoderSetKeepOrientation(decoder_.get(), JXL_TRUE) != JXL_DEC_SUCCESS
            || JxlDecoderSetUnpremultiplyAlpha(decoder_.get(), JXL_TRUE) != JXL_DEC_SUCCESS
            || (runner_
                && JxlDecoderSetParallelRunner(decoder_.get(), JxlResizableParallelRunner, runner_.get())
                    != JXL_DEC_SUCCESS))
            throw std::bad_alloc();
        // Input is never closed: libjxl then asks for more when the file ends early, rather
        // than failing as it does for damage.
        const JxlDecoderStatus status = input_.Process(decoder_.get());
        if (status != JXL_DEC_BASIC_INFO
            || JxlDecoderGetBasicInfo(decoder_.get(), &info_) != JXL_DEC_SUCCESS) {
            message_ = status == JXL_DEC_NEED_MORE_INPUT ? EndsEarlyMessage(PictureKind::JpegXl)
                                                         : Damaged("its header is invalid");
            return false;
        }
        header.Width = static_cast<int>(info_.xsize); // at most 2^30, as the format allows
        header.Height = static_cast<int>(info_.ysize);
        header.Orientation = std::clamp(static_cast<int>(info_.orientation), 1, 8);
        header.DecoderBytes = JxlDecoderBytes(info_) + input_.MostBytesHeld();
        header.Streams = false;
        // The colour encoding follows the basic information in the file's header; whatever comes
        // instead (the file's end, damage) is the decode's to report.
        next_status_ = input_.Process(decoder_.get());
        if (next_status_ == JXL_DEC_COLOR_ENCODING) {
            TakeColourEncoding(&header);
            next_status_.reset();
        }
        return true;
    }

    void GatherInto(Surface& surface) override { target_ = &surface; }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        if (failed_)
            return -1;
        if (!decoded_ && !Decode()) {
            if (message_.empty())
                message_ = Damaged("it holds no picture");
            failed_ = true;
            return -1;
        }
        const int height = static_cast<int>(info_.ysize);
        const std::size_t width = info_.xsize;
        const int n = std::min(count, height - next_);
        for (int i = 0; i < n; ++i)
            StoreRgbaPixels(target_->Bits() + static_cast<std::size_t>(next_ + i) * width, rows[i], width,
                info_.alpha_bits > 0, background_);
        next_ += n;
        return n;
    }

    int RowsRead() const override { return next_; }

    bool Finish() override { return !failed_; }

    const std::string& Message() const override { return message_; }

private:
    // Decodes the first frame whole into the target (the surface gathered into, or one of its
    // own); false when it does not come, with message_ set when libjxl says why.
    bool Decode() {
        decoded_ = true;
        if (target_ == nullptr) {
            own_.ResizeUnfilled(static_cast<int>(info_.xsize), static_cast<int>(info_.ysize));
            target_ = &own_;
        }
        if (runner_)
            JxlResizableParallelRunnerSetThreads(runner_.get(), ThreadsFor(info_));
        const JxlPixelFormat format { 4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0 };
        bool given = false; // the output buffer
        for (;;) {
            const JxlDecoderStatus status = next_status_.value_or(input_.Process(decoder_.get()));
            next_status_.reset();
            switch (status) {
            case JXL_DEC_COLOR_ENCODING:
                TakeColourEncoding(nullptr);
                break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                std::size_t bytes = 0;
                const std::size_t expected = std::size_t { info_.xsize } * info_.ysize * 4;
                if (JxlDecoderImageOutBufferSize(decoder_.get(), &format, &bytes) != JXL_DEC_SUCCESS
                    || bytes != expected) {
                    message_ = Damaged("its header is invalid");
                    return false;
                }
                // libjxl writes every pixel, on its threads.
                if (JxlDecoderSetImageOutBuffer(decoder_.get(), &format, target_->Bits(), bytes)
                    != JXL_DEC_SUCCESS)
                    throw std::bad_alloc();
                given = true;
                break;
            }
            case JXL_DEC_FULL_IMAGE:
                if (info_.have_animation) // the first frame is the one shown first
                    return given;
                break;
            case JXL_DEC_SUCCESS:
                return given;
            case JXL_DEC_NEED_MORE_INPUT:
                message_ = EndsEarlyMessage(PictureKind::JpegXl);
                return false;
            default:
                message_ = Damaged("its image data is invalid");
                return false;
            }
        }
    }

    // The colour encoding once libjxl has read it: its description for header (when given), and
    // for XYB samples the encoding they come out in. One that gives an ICC profile instead would
    // come out as linear sRGB, which shows far too dark: sRGB is asked for then.
    void TakeColourEncoding(PictureHeader* header) {
        if (header != nullptr)
            header->Colour = JxlColour(decoder_.get(), info_);
        if (!info_.uses_original_profile
            && JxlDecoderGetColorAsEncodedProfile(
                   decoder_.get(), nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, nullptr)
                != JXL_DEC_SUCCESS) {
            JxlColorEncoding sRgb;
            JxlColorEncodingSetToSRGB(&sRgb, info_.num_color_channels == 1 ? JXL_TRUE : JXL_FALSE);
            JxlDecoderSetPreferredColorProfile(decoder_.get(), &sRgb);
        }
    }

    const Color background_;
    JxlInput input_;
    std::unique_ptr<void, RunnerDeleter> runner_; // outlives the decoder that runs on it
    std::unique_ptr<JxlDecoder, DecoderDeleter> decoder_;
    JxlBasicInfo info_ {};
    std::optional<JxlDecoderStatus> next_status_; // read with the header, for the decode to take
    Surface* target_ = nullptr;
    Surface own_; // for a caller that reads rows without gathering the picture
    bool decoded_ = false;
    bool failed_ = false;
    int next_ = 0;
    std::string message_;
};

class JxlKindReader final : public KindReader {
public:
    KindAbilities Abilities() const override { return { true, false, false }; }
    std::unique_ptr<Decoder> Open(Source& source, Color background) const override {
        return std::make_unique<JxlPictureDecoder>(source, background);
    }
};

} // namespace

const KindReader& JxlKind() {
    static const JxlKindReader kind;
    return kind;
}

} // namespace pictures
