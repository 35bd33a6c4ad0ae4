/*
 * Decodes a still WebP picture step by step: Feed passes the next bytes to libwebp and notes how
 * many rows are finished, and ReadRows feeds until a row is waiting, then converts it and hands it
 * on. Start runs from WriteInto with the caller's pixels, or else from the first ReadRows with a
 * buffer of its own. Finish comes after the last row and feeds what is left. Once failed_ is set
 * it stays set.
 */
#include "WebpStill.h"

#include "ReleasableRows.h"
#include "RgbaPixels.h"
#include "WebpStatus.h"
#include "pictures/Source.h"

#include <algorithm>
#include <new>

namespace pictures {

namespace {

// Bytes handed to libwebp at a time. A lossless picture's decoder goes back to the last rows it
// finished whenever the data runs out, so it is given more at once.
constexpr std::size_t LossyChunkBytes = std::size_t { 64 } << 10;
constexpr std::size_t LosslessChunkBytes = std::size_t { 1 } << 20;

} // namespace

WebpStill::WebpStill(
    Source& source, const Picture& picture, std::vector<unsigned char> lead, Color background)
    : source_(source)
    , picture_(picture)
    , background_(background)
    , lead_(std::move(lead)) { }

// The decoder refers to config_, the output rows and, for a lossless file, data_, so it is deleted
// here, before the members go.
WebpStill::~WebpStill() {
    if (decoder_ != nullptr)
        WebPIDelete(decoder_);
}

bool WebpStill::WriteInto(std::uint32_t* pixels) {
    if (!Start(pixels) || !Feed())
        return false;
    // Feed can return true although libwebp has rejected the bytes, since it reports only reading
    // and size failures, so status_ is checked separately.
    if (status_ != VP8_STATUS_SUSPENDED && status_ != VP8_STATUS_OK) {
        Fail(status_);
        return false;
    }
    return true;
}

bool WebpStill::Start(std::uint32_t* pixels) {
    const std::size_t rowBytes = static_cast<std::size_t>(picture_.Width) * 4;
    const std::size_t height = static_cast<std::size_t>(picture_.Height);
    if (!WebPInitDecoderConfig(&config_)) {
        Fail(VP8_STATUS_INVALID_PARAM);
        return false;
    }
    if (pixels == nullptr) {
        own_ = std::make_unique<ReleasableRows>(rowBytes, height);
        output_ = own_->Data();
    } else {
        output_ = reinterpret_cast<unsigned char*>(pixels);
    }
    WebPDecBuffer& output = config_.output;
    output.colorspace = MODE_RGBA;
    output.is_external_memory = 1;
    output.u.RGBA.rgba = output_;
    output.u.RGBA.stride = static_cast<int>(rowBytes);
    output.u.RGBA.size = rowBytes * height;
    // A lossy picture's loop filtering runs on a second thread, beside the decoding.
    config_.options.use_threads = 1;
    if (source_.Bytes() == nullptr) {
        if (picture_.Lossless)
            data_.reserve(static_cast<std::size_t>(source_.Size()));
        else
            chunk_.resize(LossyChunkBytes);
    }
    decoder_ = WebPIDecode(nullptr, 0, &config_); // config_ stays for the decoder's life
    if (decoder_ == nullptr)
        throw std::bad_alloc();
    return true;
}

unsigned char* WebpStill::OutputRow(int y) const {
    return output_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.Width) * 4;
}

// With 26 rows decoded, 10 handed out and a count of 20, this returns 16 without feeding; once the
// whole picture is handed out it returns 0.
int WebpStill::ReadRows(std::uint32_t* const* rows, int count) {
    if (failed_ || (decoder_ == nullptr && !Start(nullptr)))
        return -1;
    while (decodedRows_ <= handedRows_ && handedRows_ < picture_.Height) {
        // No row is waiting and libwebp wants no more bytes; an OK status here still leaves rows
        // missing, so it counts as damage.
        if (status_ != VP8_STATUS_SUSPENDED)
            return Fail(status_ == VP8_STATUS_OK ? VP8_STATUS_BITSTREAM_ERROR : status_);
        if (!Feed())
            return -1;
    }
    const int n = std::min(count, decodedRows_ - handedRows_);
    for (int i = 0; i < n; ++i)
        StoreRgbaPixels(reinterpret_cast<const std::uint32_t*>(OutputRow(handedRows_ + i)), rows[i],
            static_cast<std::size_t>(picture_.Width), picture_.Alpha, background_);
    handedRows_ += n;
    // Released only after the copy above, as these rows are not read again; a caller's surface has
    // no own_ and is left alone.
    if (own_)
        own_->ReleaseRowsAbove(static_cast<std::size_t>(handedRows_));
    return n;
}

bool WebpStill::Finish() {
    // The loop ends because a Feed either advances fed_ or sets failed_.
    while (!failed_ && status_ == VP8_STATUS_SUSPENDED)
        Feed();
    if (!failed_ && status_ != VP8_STATUS_OK)
        Fail(status_);
    return !failed_;
}

bool WebpStill::Feed() {
    const std::uint64_t size = source_.Size();
    if (fed_ >= size) {
        Fail(VP8_STATUS_NOT_ENOUGH_DATA);
        return false;
    }
    // At least 1 byte, as fed_ is below size here: a lossy file of 150000 bytes held in memory
    // goes in as 65536, 65536 and 18928.
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(picture_.Lossless ? LosslessChunkBytes : LossyChunkBytes, size - fed_));
    std::ptrdiff_t got = 0;
    if (const unsigned char* bytes = source_.Bytes()) {
        // Bytes in memory are read in place.
        got = static_cast<std::ptrdiff_t>(want);
        // WebPIUpdate takes the data from the file's first byte each time, hence the total length;
        // WebPIAppend below takes just the new bytes.
        status_ = WebPIUpdate(decoder_, bytes, static_cast<std::size_t>(fed_) + want);
    } else if (!lead_.empty()) {
        // The bytes the header needed go first, and are the start of what a lossless picture
        // holds.
        got = static_cast<std::ptrdiff_t>(lead_.size());
        if (picture_.Lossless) {
            data_.insert(data_.end(), lead_.begin(), lead_.end());
            status_ = WebPIUpdate(decoder_, data_.data(), data_.size());
        } else {
            status_ = WebPIAppend(decoder_, lead_.data(), lead_.size());
        }
        // Emptied so that the next call reads from the source, at fed_, which by then equals the
        // lead's length.
        lead_ = {};
    } else if (picture_.Lossless) {
        const std::size_t held = data_.size();
        data_.resize(held + want);
        got = source_.ReadAt(data_.data() + held, want, fed_);
        data_.resize(held + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
        if (got > 0)
            status_ = WebPIUpdate(decoder_, data_.data(), data_.size());
    } else {
        got = source_.ReadAt(chunk_.data(), want, fed_);
        if (got > 0)
            status_ = WebPIAppend(decoder_, chunk_.data(), static_cast<std::size_t>(got));
    }
    if (got < 0) {
        failed_ = true;
        message_ = source_.Message();
        return false;
    }
    if (got == 0) {
        Fail(VP8_STATUS_NOT_ENOUGH_DATA); // the file shrank while being read
        return false;
    }
    fed_ += static_cast<std::uint64_t>(got);
    int last = 0;
    int width = 0;
    int height = 0;
    if (WebPIDecGetRGB(decoder_, &last, &width, &height, nullptr) != nullptr) {
        // A picture smaller than the header says would leave pixels unset.
        if (width != picture_.Width || height != picture_.Height) {
            Fail(VP8_STATUS_BITSTREAM_ERROR);
            return false;
        }
        // Never moves back and never passes the height, so ReadRows stays within the buffer.
        decodedRows_ = std::clamp(last, decodedRows_, picture_.Height);
    }
    return true;
}

int WebpStill::Fail(VP8StatusCode status) {
    if (!failed_) {
        failed_ = true;
        // As when the whole picture is decoded at once: the loader reports the shortage.
        if (status == VP8_STATUS_OUT_OF_MEMORY)
            throw std::bad_alloc();
        // The 0 is never reported, as the one status that uses neededBytes has thrown above.
        message_ = WebpStatusMessage(status, 0);
    }
    return -1;
}

} // namespace pictures
