/*
 * Finds the Orientation tag in JPEG data or a bare TIFF structure and rearranges a surface's
 * pixels to match it. JpegExifOrientation walks the segments up to the first frame header and
 * hands an EXIF payload to TiffReader, which ExifTiffOrientation calls directly.
 * ApplyExifOrientation switches on the value found, where 1 also stands for a failure: 2 to 4 work
 * in place, 5 to 8 build a second surface through Transposed.
 */
#include "ExifOrientation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace pictures {

namespace {

constexpr std::uint16_t OrientationTag = 0x0112;
constexpr std::uint16_t ShortType = 3;

// Reads the TIFF structure inside an EXIF block: byte order, first directory, its entries.
class TiffReader {
public:
    TiffReader(const unsigned char* data, std::size_t size)
        : data_(data)
        , size_(size) { }

    int Orientation() const {
        if (size_ < 8)
            return 1;
        // The mark must be settled before the first U16 or U32, since both read by bigEndian_.
        if (data_[0] == 'I' && data_[1] == 'I')
            bigEndian_ = false;
        else if (data_[0] == 'M' && data_[1] == 'M')
            bigEndian_ = true;
        else
            return 1;
        if (U16(2) != 42)
            return 1;
        const std::uint32_t directory = U32(4);
        // size_ is at least 8 here, so the subtraction cannot wrap, and the two bytes of the entry
        // count lie inside the data. With 26 bytes and a directory at 8, entry 0 spans bytes 10 to
        // 21.
        if (directory > size_ - 2)
            return 1;
        const std::uint32_t count = U16(directory);
        const std::size_t entries = std::size_t { directory } + 2;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = entries + std::size_t { i } * 12;
            if (at + 12 > size_)
                return 1;
            if (U16(at) != OrientationTag)
                continue;
            // A single SHORT sits in the first two bytes of the value field.
            if (U16(at + 2) != ShortType || U32(at + 4) != 1)
                return 1;
            // Two bytes give 6 in either byte order; a four-byte read of the big-endian field 00
            // 06 00 00 would give 0x00060000.
            const std::uint32_t value = U16(at + 8);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
        return 1;
    }

private:
    // Does no bounds check: the caller must know that at + 1 is below size_. Bytes 01 12 give
    // 0x0112 big-endian and 0x1201 little-endian.
    std::uint32_t U16(std::size_t at) const {
        const std::uint32_t a = data_[at];
        const std::uint32_t b = data_[at + 1];
        return bigEndian_ ? (a << 8) | b : a | (b << 8);
    }
    std::uint32_t U32(std::size_t at) const {
        const std::uint32_t a = U16(at);
        const std::uint32_t b = U16(at + 2);
        return bigEndian_ ? (a << 16) | b : a | (b << 16);
    }

    const unsigned char* data_;
    std::size_t size_;
    mutable bool bigEndian_ = false;
};

// Copies src into a surface of exchanged width and height, out(x, y) = src(SourceX, SourceY)
// as map gives them, in square tiles so that both the reads and the writes stay within a few
// cache lines of rows at a time.
template <class Map> Surface Transposed(const Surface& src, Map map) {
    const int width = src.Height();
    const int height = src.Width();
    Surface out;
    out.ResizeUnfilled(width, height); // every pixel is taken from src below
    constexpr int Tile = 32;
    const std::uint32_t* in = src.Bits();
    const std::size_t inStride = static_cast<std::size_t>(src.Width());
    std::uint32_t* bits = out.Bits();
    for (int ty = 0; ty < height; ty += Tile)
        for (int tx = 0; tx < width; tx += Tile) {
            // Tiles at the right and bottom edges are cut short: with a width of 100 the last one
            // covers x from 96 to 99.
            const int yEnd = std::min(height, ty + Tile);
            const int xEnd = std::min(width, tx + Tile);
            for (int y = ty; y < yEnd; ++y) {
                std::uint32_t* row = bits + static_cast<std::size_t>(y) * width;
                for (int x = tx; x < xEnd; ++x) {
                    const auto [sx, sy] = map(x, y);
                    row[x] = in[static_cast<std::size_t>(sy) * inStride + sx];
                }
            }
        }
    return out;
}

void MirrorRows(Surface& surface) {
    const int width = surface.Width();
    for (int y = 0; y < surface.Height(); ++y) {
        std::uint32_t* row = surface.Bits() + static_cast<std::size_t>(y) * width;
        std::reverse(row, row + width);
    }
}

void MirrorTopToBottom(Surface& surface) {
    const std::size_t width = static_cast<std::size_t>(surface.Width());
    std::uint32_t* bits = surface.Bits();
    // The middle row of an odd height stays put: of 5 rows, 0 and 4 then 1 and 3 are swapped.
    for (int top = 0, bottom = surface.Height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bits + top * width, bits + (top + 1) * width, bits + bottom * width);
}

struct SourcePoint {
    int X;
    int Y;
};

} // namespace

int ExifTiffOrientation(const unsigned char* tiff, std::size_t size) {
    return TiffReader(tiff, size).Orientation();
}

int JpegExifOrientation(const unsigned char* data, std::size_t size, bool* decided) {
    if (decided != nullptr)
        *decided = true;
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return 1;
    std::size_t i = 2;
    // The EXIF block is an APP1 segment among those before the first frame header.
    while (i + 4 <= size) {
        if (data[i] != 0xFF)
            return 1;
        const unsigned char marker = data[i + 1];
        if (marker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        // 0xC4, 0xC8 and 0xCC lie in the range of the frame headers without being one, so the walk
        // goes on past them. A scan or the end of the image also ends the search.
        if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            || marker == 0xDA || marker == 0xD9)
            return 1;
        // The length counts its own two bytes but not the marker's: 00 10 means 16, so 14 bytes of
        // payload and the next marker at i + 18. Below 2, payloadSize would wrap.
        const std::size_t length = (std::size_t { data[i + 2] } << 8) | data[i + 3];
        if (length < 2)
            return 1;
        if (i + 2 + length > size)
            break; // the segment goes on past data
        const unsigned char* payload = data + i + 4;
        const std::size_t payloadSize = length - 2;
        // APP1 also carries other data such as XMP, so the signature decides; a segment without it
        // is stepped over.
        if (marker == 0xE1 && payloadSize >= 6 && std::memcmp(payload, "Exif\0\0", 6) == 0)
            return TiffReader(payload + 6, payloadSize - 6).Orientation();
        i += 2 + length;
    }
    if (decided != nullptr)
        *decided = false;
    return 1;
}

void ApplyExifOrientation(Surface& surface, int orientation) {
    const int w = surface.Width();
    const int h = surface.Height();
    switch (orientation) {
    case 2:
        MirrorRows(surface);
        break;
    case 3:
        MirrorRows(surface);
        MirrorTopToBottom(surface);
        break;
    case 4:
        MirrorTopToBottom(surface);
        break;
    case 5:
        surface = Transposed(surface, [](int x, int y) { return SourcePoint { y, x }; });
        break;
    case 6:
        // For a 4 x 3 picture, out(0, 0) is src(0, 2): the bottom-left pixel moves to the top
        // left, a clockwise quarter turn.
        surface = Transposed(surface, [h](int x, int y) { return SourcePoint { y, h - 1 - x }; });
        break;
    case 7:
        surface = Transposed(surface, [w, h](int x, int y) { return SourcePoint { w - 1 - y, h - 1 - x }; });
        break;
    case 8:
        surface = Transposed(surface, [w](int x, int y) { return SourcePoint { w - 1 - y, x }; });
        break;
    default:
        break;
    }
}

} // namespace pictures
