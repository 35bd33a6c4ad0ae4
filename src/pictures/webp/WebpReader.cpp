// WebP files: a still picture (lossy, lossless, with alpha) decoded by libwebp as the file is
// read in order (WebpStill.h), into the surface when the whole picture is wanted; an animation
// gives its first frame on the canvas, from the file held whole (WebpAnimation.h), and never
// streams. Turned upright by the EXIF chunk's orientation, or without one the XMP chunk's, read
// from wherever the chunk lies, after decoding; the ICCP chunk's profile goes with the header.
#include "Kinds.h"
#include "Messages.h"
#include "WebpAnimation.h"
#include "WebpChunks.h"
#include "WebpIccProfile.h"
#include "WebpStatus.h"
#include "WebpStill.h"
#include "pictures/Source.h"

#include <webp/decode.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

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

class WebpPictureDecoder final : public Decoder {
public:
    WebpPictureDecoder(Source& source, Color background)
        : source_(source)
        , background_(background) { }

    bool ReadHeader(PictureHeader& header) override {
        WebPBitstreamFeatures features;
        const std::optional<VP8StatusCode> status = ReadFeatures(features);
        if (!status) {
            message_ = source_.Message();
            return false;
        }
        const std::optional<WebpLayout> layout = ReadWebpLayout(source_.Head(), source_.HeadSize());
        if (*status != VP8_STATUS_OK || !layout) {
            message_ = WebpStatusMessage(*status == VP8_STATUS_OK ? VP8_STATUS_BITSTREAM_ERROR : *status, 0);
            return false;
        }
        // libwebp refuses a file shorter than its RIFF header says; so is it here, before a
        // surface of the size it claims is taken.
        if (layout->RiffEnd > source_.Size()) {
            message_ = EndsEarlyMessage(PictureKind::WebP);
            return false;
        }
        const auto readAt = [this](unsigned char* out, std::size_t size, std::uint64_t offset) {
            return source_.ReadAt(out, size, offset);
        };
        const std::optional<int> orientation
            = WebpExifOrientation(*layout, source_.Size(), readAt, std::numeric_limits<std::uint64_t>::max());
        if (!orientation) {
            message_ = source_.Message(); // a read failed
            return false;
        }
        animated_ = features.has_animation != 0;
        header.Colour.Icc = WebpIccProfile(*layout, source_.Size(), readAt);
        header.Width = features.width;
        header.Height = features.height;
        header.Orientation = *orientation;
        header.DecoderBytes = WebpDecoderBytes(features);
        // What is held of a file (bytes in memory are the source's): a lossless picture's or
        // an animation's every byte, else what the header needed beyond the head.
        if (source_.Bytes() == nullptr)
            header.DecoderBytes += animated_ || features.format == 2 ? source_.Size() : lead_.size();
        header.Streams = !animated_ && *orientation == 1;
        if (!animated_)
            still_ = std::make_unique<WebpStill>(source_,
                WebpStill::Picture {
                    features.width, features.height, features.has_alpha != 0, features.format == 2 },
                std::move(lead_), background_);
        lead_ = {};
        width_ = features.width;
        height_ = features.height;
        return true;
    }

    void GatherInto(Surface& surface) override {
        if (animated_) {
            canvas_ = &surface;
            failed_ = !FindFrame();
        } else {
            failed_ = !still_->WriteInto(surface.Bits());
        }
    }

    bool FailedToGather() const override { return failed_; }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        if (failed_)
            return -1;
        if (!animated_) {
            const int got = still_->ReadRows(rows, count);
            failed_ = got < 0;
            return got;
        }
        if (!drawn_ && !DrawFrame())
            return -1;
        const int n = std::min(count, height_ - next_);
        for (int i = 0; i < n; ++i) {
            const std::uint32_t* row = canvas_->Bits() + static_cast<std::size_t>(next_ + i) * width_;
            if (rows[i] != row)
                std::copy_n(row, width_, rows[i]);
        }
        next_ += n;
        return n;
    }

    int RowsRead() const override { return animated_ ? next_ : still_->RowsRead(); }

    bool Finish() override {
        if (failed_)
            return false;
        failed_ = !animated_ && !still_->Finish();
        return !failed_;
    }

    const std::string& Message() const override { return still_ ? still_->Message() : message_; }

private:
    // libwebp's reading of the header from the head, or where the head does not reach the
    // picture's own header (chunks before it too large), from as much of the file as it takes:
    // what it reads from the whole file. Empty when a read failed.
    std::optional<VP8StatusCode> ReadFeatures(WebPBitstreamFeatures& features) {
        if (const unsigned char* bytes = source_.Bytes())
            return WebPGetFeatures(bytes, static_cast<std::size_t>(source_.Size()), &features);
        VP8StatusCode status = WebPGetFeatures(source_.Head(), source_.HeadSize(), &features);
        // Short of the picture's own header, an extended header's sizes and flags are read
        // alone, without the kind of data (format 0).
        const auto unfinished = [&] {
            return status == VP8_STATUS_NOT_ENOUGH_DATA
                || (status == VP8_STATUS_OK && features.format == 0 && features.has_animation == 0);
        };
        std::size_t held = source_.HeadSize();
        while (unfinished() && held < source_.Size()) {
            if (lead_.empty())
                lead_.assign(source_.Head(), source_.Head() + held);
            const std::size_t more
                = static_cast<std::size_t>(std::min<std::uint64_t>(held, source_.Size() - held));
            lead_.resize(held + more);
            const std::ptrdiff_t got = source_.ReadAt(lead_.data() + held, more, held);
            if (got < 0)
                return std::nullopt;
            held += static_cast<std::size_t>(got);
            lead_.resize(held);
            if (got == 0)
                break;
            status = WebPGetFeatures(lead_.data(), lead_.size(), &features);
        }
        return status;
    }

    // The animation's first frame, found in the file held whole; false with message.
    bool FindFrame() {
        const unsigned char* data = source_.Bytes();
        std::size_t size = static_cast<std::size_t>(source_.Size());
        if (data == nullptr) {
            if (!source_.ReadWhole(whole_)) {
                message_ = source_.Message();
                return false;
            }
            data = whole_.data();
            size = whole_.size();
        }
        found_ = FindFirstWebpFrame(data, size, width_, height_, frame_, message_);
        return found_;
    }

    // The first frame on the canvas: the surface gathered into, or a canvas of its own.
    bool DrawFrame() {
        drawn_ = true;
        if (canvas_ == nullptr) {
            own_.ResizeUnfilled(width_, height_);
            canvas_ = &own_;
        }
        failed_ = (!found_ && !FindFrame()) || !DrawWebpFrame(frame_, background_, *canvas_, message_);
        return !failed_;
    }

    Source& source_;
    const Color background_;
    int width_ = 0;
    int height_ = 0;
    bool animated_ = false;
    std::vector<unsigned char> lead_; // the file's first bytes, when the head was not enough
    std::unique_ptr<WebpStill> still_;
    std::vector<unsigned char> whole_; // an animated file's bytes
    WebpFrame frame_;
    bool found_ = false;
    Surface* canvas_ = nullptr;
    Surface own_;
    bool drawn_ = false;
    int next_ = 0;
    bool failed_ = false;
    std::string message_;
};

class WebpKindReader final : public KindReader {
public:
    // Rows as the file is read in order; the EXIF chunk read where it lies, often after them.
    KindAbilities Abilities() const override { return { true, true, false }; }
    std::unique_ptr<Decoder> Open(Source& source, Color background) const override {
        return std::make_unique<WebpPictureDecoder>(source, background);
    }
};

} // namespace

const KindReader& WebpKind() {
    static const WebpKindReader kind;
    return kind;
}

} // namespace pictures
