/*
 * Writes a 24-bit bitmap whose rows arrive top first although the file stores them bottom first.
 * Start writes the header and sets up the buffers, so it must succeed before WriteRow is called
 * once for each row, at most height_ times, and Finish comes last. With a positioned descriptor,
 * WriteRow fills a block of rows and writes it at its own offset. Otherwise nothing after the
 * header can go out until the bottom row is known, so the picture is kept as one bit per pixel and
 * Finish expands it.
 */
#include "BitRow.h"
#include "Color.h"
#include "WriteAll.h"
#include "pictures/BmpWriter.h"

#include <algorithm>
#include <cerrno>

namespace pictures {

BmpRowWriter::BmpRowWriter(int fd, bool positioned, int width, int height, const DrawingStyle& style)
    : fd_(fd)
    , positioned_(positioned)
    , width_(width)
    , height_(height)
    , stride_(static_cast<std::size_t>(Bmp24Stride(width)))
    , style_(style) { }

bool BmpRowWriter::Start() {
    // Past this check both sides are positive, so stride_ can be divided by and the clamps below
    // have an upper bound of at least 1.
    if (auto refusal = Bmp24Refusal(width_, height_))
        return Fail(refusal->Message);
    const auto header = Bmp24Header(width_, height_, PixelsPerMetre(style_.Dpi));
    if (!platform::WriteAll(fd_, header.data(), header.size(), positioned_ ? 0 : -1))
        return FailWriting(errno);
    if (positioned_) {
        blockRows_
            = static_cast<int>(std::clamp<std::size_t>((std::size_t { 1 } << 20) / stride_, 1, height_));
        block_.assign(static_cast<std::size_t>(blockRows_) * stride_, 0); // the padding stays zero
        if (style_.Ink != platform::Black)
            inked_.resize(static_cast<std::size_t>(width_));
    } else {
        bitStride_ = (static_cast<std::size_t>(width_) + 7) / 8;
        bits_.assign(bitStride_ * static_cast<std::size_t>(height_), 0);
    }
    return true;
}

bool BmpRowWriter::WriteRow(const std::uint32_t* colours) {
    const int y = nextRow_++;
    if (!positioned_) {
        PackWhiteBits(colours, width_, bits_.data() + static_cast<std::size_t>(y) * bitStride_);
        return true;
    }
    // Blocks are counted from the top, so only the last one may be short. With height 10 and
    // blocks of 4, row 5 has first 4, rows 4 and slot 2; row 8 starts a block of 2 rows, which
    // lands directly after the header.
    const int first = y / blockRows_ * blockRows_;
    const int rows = std::min(blockRows_, height_ - first);
    const int slot = rows - 1 - (y - first);
    // The caller's row is const, so black is replaced in a copy; inked_ is empty when the ink is
    // black already.
    if (!inked_.empty()) {
        std::transform(colours, colours + width_, inked_.begin(),
            [ink = style_.Ink](std::uint32_t c) { return c == platform::Black ? ink : c; });
        colours = inked_.data();
    }
    PackBgrRow(colours, width_, block_.data() + static_cast<std::size_t>(slot) * stride_);
    if (y != first + rows - 1)
        return true;
    // The block's bottom row is the one stored first.
    const std::uint64_t offset
        = Bmp24HeaderBytes + static_cast<std::uint64_t>(height_ - first - rows) * stride_;
    if (!platform::WriteAll(
            fd_, block_.data(), static_cast<std::size_t>(rows) * stride_, static_cast<std::int64_t>(offset)))
        return FailWriting(errno);
    return true;
}

bool BmpRowWriter::Finish() {
    if (positioned_)
        return true;
    // Bottom row first, in batches of about a megabyte.
    const int batchRows
        = static_cast<int>(std::clamp<std::size_t>((std::size_t { 1 } << 20) / stride_, 1, height_));
    std::vector<unsigned char> batch(static_cast<std::size_t>(batchRows) * stride_, 0);
    const unsigned char ink[3] = { static_cast<unsigned char>(platform::BlueOf(style_.Ink)),
        static_cast<unsigned char>(platform::GreenOf(style_.Ink)),
        static_cast<unsigned char>(platform::RedOf(style_.Ink)) };
    // With height 10 and batches of 4, top is 9, 5 and 1, and the last batch has 2 rows.
    for (int top = height_ - 1; top >= 0; top -= batchRows) {
        const int rows = std::min(batchRows, top + 1);
        for (int r = 0; r < rows; ++r) {
            const unsigned char* bits = bits_.data() + static_cast<std::size_t>(top - r) * bitStride_;
            unsigned char* out = batch.data() + static_cast<std::size_t>(r) * stride_;
            for (int x = 0; x < width_; ++x) {
                // The leftmost pixel is the highest bit of its byte; a clear bit takes the ink.
                const bool white = (bits[x >> 3] & (0x80u >> (x & 7))) != 0;
                for (int c = 0; c < 3; ++c)
                    out[3 * x + c] = white ? 0xFF : ink[c];
            }
        }
        if (!platform::WriteAll(fd_, batch.data(), static_cast<std::size_t>(rows) * stride_))
            return FailWriting(errno);
    }
    return true;
}

} // namespace pictures
