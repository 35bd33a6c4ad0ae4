/*
 * Turns a bitmap file's header into a checked layout, then uses that layout to find and read
 * single pixel rows. ReadBmpLayout must succeed first, because ReadBmpRow does its offset
 * arithmetic on the layout without checking it again. Both go through ReadAt, whose ioError flag
 * separates a failed read from a file that ends early, and each caller turns that into its own
 * result code. No state is kept between calls beyond the caller's descriptor and layout.
 */
#include "BmpSource.h"

#include <cerrno>
#include <unistd.h>

namespace quilmarrow {

namespace {

constexpr std::uint64_t FileHeaderSize = 14;
constexpr std::uint64_t MaxInfoHeaderSize = 124;
constexpr std::int64_t MaxDimension = 65500; // the largest side libjpeg encodes

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;

std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const unsigned char* p) {
    // Each byte is widened before the shift, since a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t I32(const unsigned char* p) {
    return static_cast<std::int32_t>(U32(p));
}

// Reads exactly size bytes at offset, retrying short reads; false on error or end of file.
bool ReadAt(int fd, std::uint64_t offset, unsigned char* out, std::size_t size, bool& ioError) {
    ioError = false;
    std::size_t done = 0;
    while (done < size) {
        // pread takes an explicit offset and leaves the descriptor's file position alone, so rows
        // can be read in any order.
        ssize_t got = pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ioError = true;
            return false;
        }
        // End of file returns false with ioError still false, which is how callers tell a short
        // file from a read error.
        if (got == 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

// The order of the checks decides the code returned: an 8-bit bitmap 70000 pixels wide gives
// QM_ERR_UNSUPPORTED, because the format is judged before the size.
int ReadBmpLayout(int fd, std::uint64_t fileSize, BmpLayout& layout) {
    unsigned char header[FileHeaderSize + MaxInfoHeaderSize + 12] = {};
    if (fileSize < FileHeaderSize + 40)
        return QM_ERR_NOT_BMP;
    std::size_t available = static_cast<std::size_t>(
        fileSize < sizeof header ? fileSize : static_cast<std::uint64_t>(sizeof header));
    bool ioError = false;
    if (!ReadAt(fd, 0, header, available, ioError))
        return ioError ? QM_ERR_OPEN_SOURCE : QM_ERR_NOT_BMP;

    if (header[0] != 'B' || header[1] != 'M')
        return QM_ERR_NOT_BMP;
    const std::uint64_t pixelOffset = U32(header + 10);
    const std::uint32_t infoSize = U32(header + 14);
    if (infoSize == 12)
        return QM_ERR_UNSUPPORTED; // the old OS/2 core header
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return QM_ERR_NOT_BMP;
    if (FileHeaderSize + infoSize > fileSize)
        return QM_ERR_NOT_BMP;

    const unsigned char* info = header + FileHeaderSize;
    // Held in 64 bits so that negating a height of -2147483648 below cannot overflow; the size
    // limit then rejects it.
    const std::int64_t width = I32(info + 4);
    const std::int64_t rawHeight = I32(info + 8);
    const std::uint16_t planes = U16(info + 12);
    const std::uint16_t bitCount = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    if (planes != 1 || width <= 0 || rawHeight == 0)
        return QM_ERR_NOT_BMP;
    const std::int64_t height = rawHeight < 0 ? -rawHeight : rawHeight;

    // A 40-byte header is followed by the three masks when they are used; the larger headers
    // hold them inside.
    std::uint64_t headersEnd = FileHeaderSize + infoSize;
    BmpPixelOrder order = BmpPixelOrder::Bgr;
    if (bitCount == 24 && compression == BI_RGB) {
        order = BmpPixelOrder::Bgr;
    } else if (bitCount == 32 && compression == BI_RGB) {
        order = BmpPixelOrder::Bgrx;
    } else if (bitCount == 32 && compression == BI_BITFIELDS) {
        if (infoSize == 40) {
            headersEnd += 12;
            if (headersEnd > fileSize)
                return QM_ERR_NOT_BMP;
        }
        // The masks start 40 bytes into the information header in both cases, either just after a
        // 40-byte header or inside a larger one.
        const unsigned char* masks = info + 40;
        if (U32(masks) != 0x00FF0000u || U32(masks + 4) != 0x0000FF00u || U32(masks + 8) != 0x000000FFu)
            return QM_ERR_UNSUPPORTED;
        order = BmpPixelOrder::Bgrx;
    } else if (bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 || bitCount == 16
        || bitCount == 24 || bitCount == 32) {
        return QM_ERR_UNSUPPORTED; // palettes, 16-bit pixels, run-length or embedded images
    } else {
        return QM_ERR_NOT_BMP;
    }
    if (pixelOffset < headersEnd)
        return QM_ERR_NOT_BMP;
    if (width > MaxDimension || height > MaxDimension)
        return QM_ERR_TOO_LARGE;

    const std::uint64_t bytesPerPixel = bitCount / 8;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * bytesPerPixel;
    // Rounds up to a multiple of 4: 3 pixels of 3 bytes make 9, stored as 12.
    const std::uint64_t stride = (rowBytes + 3) / 4 * 4;
    // The last row's padding is not required: some writers leave it off.
    const std::uint64_t needed = pixelOffset + stride * static_cast<std::uint64_t>(height - 1) + rowBytes;
    if (needed > fileSize)
        return QM_ERR_TRUNCATED;

    // Filled only after the last check, so a failed call leaves the caller's layout untouched.
    layout.Width = static_cast<int>(width);
    layout.Height = static_cast<int>(height);
    layout.BottomUp = rawHeight > 0;
    layout.BytesPerPixel = static_cast<int>(bytesPerPixel);
    layout.Order = order;
    layout.PixelOffset = pixelOffset;
    layout.Stride = stride;
    layout.PixelsPerMetreX = U32(info + 24);
    layout.PixelsPerMetreY = U32(info + 28);
    return QM_OK;
}

int ReadBmpRow(int fd, const BmpLayout& layout, int y, unsigned char* out) {
    // y must be from 0 to Height - 1. In a bottom-up file of 10 rows, image row 0 is stored row 9.
    const std::uint64_t storedRow
        = layout.BottomUp ? static_cast<std::uint64_t>(layout.Height - 1 - y) : static_cast<std::uint64_t>(y);
    // Leaves out the padding, so out needs no room for it and a last row stored without it still
    // reads in full.
    const std::size_t rowBytes = static_cast<std::size_t>(layout.Width) * layout.BytesPerPixel;
    bool ioError = false;
    if (!ReadAt(fd, layout.PixelOffset + storedRow * layout.Stride, out, rowBytes, ioError))
        return ioError ? QM_ERR_OPEN_SOURCE : QM_ERR_TRUNCATED;
    return QM_OK;
}

} // namespace quilmarrow
