#include "WebpBands.h"

#include "LegacyReader.h"
#include "ReleasableRows.h"
#include "RgbaPixels.h"
#include "WebpChunks.h"
#include "WebpStatus.h"
#include "pictures/Source.h"

#include <webp/decode.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace pictures {

namespace {

// Bytes handed to libwebp at a time. A lossless picture's decoder goes back to the last rows it
// finished whenever the data runs out, so it is given more at once.
constexpr std::size_t LossyChunkBytes = std::size_t { 64 } << 10;
constexpr std::size_t LosslessChunkBytes = std::size_t { 1 } << 20;

class WebpBands final : public BandReader {
public:
    WebpBands(Source& stream, const WebPBitstreamFeatures& features, std::uint64_t dataEnd, Color background)
        : stream_(stream)
        , width_(features.width)
        , height_(features.height)
        , alpha_(features.has_alpha != 0)
        , lossless_(features.format == 2)
        , background_(background)
        , dataEnd_(dataEnd)
        , pixels_(static_cast<std::size_t>(features.width) * 4, static_cast<std::size_t>(features.height)) { }

    ~WebpBands() override {
        if (decoder_ != nullptr)
            WebPIDelete(decoder_);
    }
    WebpBands(const WebpBands&) = delete;
    WebpBands& operator=(const WebpBands&) = delete;

    bool Start() {
        if (!WebPInitDecoderConfig(&config_))
            return false;
        WebPDecBuffer& output = config_.output;
        output.colorspace = MODE_RGBA;
        output.is_external_memory = 1;
        output.u.RGBA.rgba = pixels_.Data();
        output.u.RGBA.stride = width_ * 4;
        output.u.RGBA.size = pixels_.Bytes();
        // A lossy picture's loop filtering runs on a second thread, beside the decoding.
        config_.options.use_threads = 1;
        if (lossless_)
            data_.reserve(static_cast<std::size_t>(dataEnd_)); // the decoder reads it all in place
        else
            chunk_.resize(LossyChunkBytes);
        decoder_ = WebPIDecode(nullptr, 0, &config_); // config_ stays for the decoder's life
        return decoder_ != nullptr;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int RowsRead() const override { return handedRows_; }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        if (failed_)
            return -1;
        while (decodedRows_ <= handedRows_ && handedRows_ < height_) {
            if (status_ != VP8_STATUS_SUSPENDED)
                return Fail(status_ == VP8_STATUS_OK ? VP8_STATUS_BITSTREAM_ERROR : status_);
            if (!Feed())
                return -1;
        }
        const int n = std::min(count, decodedRows_ - handedRows_);
        for (int i = 0; i < n; ++i)
            StoreRgbaPixels(reinterpret_cast<const std::uint32_t*>(pixels_.Row(
                                static_cast<std::size_t>(handedRows_) + static_cast<std::size_t>(i))),
                rows[i], static_cast<std::size_t>(width_), alpha_, background_);
        handedRows_ += n;
        pixels_.ReleaseRowsAbove(static_cast<std::size_t>(handedRows_));
        return n;
    }

    bool Finish() override {
        while (!failed_ && status_ == VP8_STATUS_SUSPENDED)
            Feed();
        if (!failed_ && status_ != VP8_STATUS_OK)
            Fail(status_);
        return !failed_;
    }

    const std::string& Message() const override { return message_; }

private:
    // Hands libwebp the next bytes; false (failed) when there are none left or reading fails.
    bool Feed() {
        const std::uint64_t position = stream_.Position();
        if (position >= dataEnd_) {
            Fail(VP8_STATUS_NOT_ENOUGH_DATA);
            return false;
        }
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(lossless_ ? LosslessChunkBytes : LossyChunkBytes, dataEnd_ - position));
        std::ptrdiff_t got = 0;
        if (lossless_) {
            const std::size_t held = data_.size();
            data_.resize(held + want);
            got = stream_.Read(data_.data() + held, want);
            data_.resize(held + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
            if (got > 0)
                status_ = WebPIUpdate(decoder_, data_.data(), data_.size());
        } else {
            got = stream_.Read(chunk_.data(), want);
            if (got > 0)
                status_ = WebPIAppend(decoder_, chunk_.data(), static_cast<std::size_t>(got));
        }
        if (got < 0) {
            failed_ = true;
            message_ = stream_.Message();
            return false;
        }
        if (got == 0) {
            Fail(VP8_STATUS_NOT_ENOUGH_DATA); // the file shrank while being read
            return false;
        }
        int last = 0;
        if (WebPIDecGetRGB(decoder_, &last, nullptr, nullptr, nullptr) != nullptr)
            decodedRows_ = std::clamp(last, decodedRows_, height_);
        return true;
    }

    int Fail(VP8StatusCode status) {
        if (!failed_) {
            failed_ = true;
            message_ = WebpStatusMessage(status, pixels_.Bytes());
        }
        return -1;
    }

    Source& stream_;
    const int width_;
    const int height_;
    const bool alpha_;
    const bool lossless_;
    const Color background_;
    const std::uint64_t dataEnd_; // the RIFF data's end: bytes after it are not the picture's
    ReleasableRows pixels_; // where libwebp writes, R, G, B, A
    WebPDecoderConfig config_ {};
    WebPIDecoder* decoder_ = nullptr;
    std::vector<unsigned char> data_; // lossless: every byte so far, read in place by libwebp
    std::vector<unsigned char> chunk_; // lossy: the bytes being handed on, which libwebp copies
    VP8StatusCode status_ = VP8_STATUS_SUSPENDED;
    int decodedRows_ = 0;
    int handedRows_ = 0;
    bool failed_ = false;
    std::string message_;
};

} // namespace

std::unique_ptr<BandReader> StartWebpBands(Source& stream, const PictureHeader& header, Color background) {
    if (!header.Streams)
        return nullptr;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(stream.Head(), stream.HeadSize(), &features) != VP8_STATUS_OK
        || features.has_animation || features.width != header.Width || features.height != header.Height)
        return nullptr;
    const std::optional<WebpLayout> layout = ReadWebpLayout(stream.Head(), stream.HeadSize());
    if (!layout || layout->RiffEnd > stream.Size())
        return nullptr;
    // An EXIF chunk after the picture is read from where it is; one too large to read here
    // leaves the file to the loader.
    const auto readAt = [&stream](unsigned char* out, std::size_t size, std::uint64_t offset) {
        return stream.ReadAt(out, size, offset);
    };
    const std::optional<int> orientation
        = WebpExifOrientation(*layout, stream.Size(), readAt, Source::HeadBytes);
    if (orientation != 1)
        return nullptr;
    auto bands = std::make_unique<WebpBands>(stream, features, layout->RiffEnd, background);
    if (!bands->Start())
        return nullptr;
    return bands;
}

} // namespace pictures
