// The header of a device-independent bitmap: the picture of a BMP file, and each bitmap image
// of an icon. Every header a bitmap may have: OS/2 1.x (12 bytes), OS/2 2.x (16 to 64 bytes),
// Windows' 40-byte header and its 52, 56, 108 and 124-byte forms. Internal to the picture code.
//
// Offsets are in bytes from the header's first byte. Nothing here reads past the bytes given.
#pragma once

#include "Color.h"
#include "PlatformNames.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictures {

// How the pixels are stored: rows of 1 to 32 bits a pixel, run-length coded, or a whole JPEG
// or PNG picture.
enum class DibCoding { Rows, Rle8, Rle4, Rle24, Jpeg, Png };

// One channel of a 16 or 32-bit pixel: (pixel & Mask) >> Shift, from 0 to Max. Max is 0 for a
// channel the pixels do not hold.
struct DibChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint32_t Max = 0;
};

// The channel of a mask; empty when the mask's bits are not all next to each other.
std::optional<DibChannel> ChannelOfMask(std::uint32_t mask);

struct DibHeader {
    std::uint32_t InfoSize = 0; // the header's own size
    std::int64_t Width = 0; // both at least 1
    std::int64_t Height = 0;
    bool TopDown = false; // rows stored from the top (a negative height in the file)
    int BitCount = 0;
    DibCoding Coding = DibCoding::Rows;
    // Red, green, blue, alpha of 16 and 32-bit pixels; HasAlpha when the alpha one is there.
    std::array<DibChannel, 4> Channels {};
    bool HasAlpha = false;
    std::size_t PaletteAt = 0; // after the header and the masks that follow it
    std::size_t PaletteEntryBytes = 4; // 3 in OS/2 1.x bitmaps
    std::uint64_t DeclaredColours = 0; // palette entries the header says follow it
    std::uint32_t ImageBytes = 0; // the size the header gives the pixel data; 0 when it gives none
};

// What is wrong with a bitmap, in the words of the messages: Reason is a phrase without its
// full stop ("its header gives 13 bits per pixel", "64-bit colour", "its header ends early").
enum class DibProblem { None, Damaged, EndsEarly, Unsupported };
struct DibVerdict {
    DibProblem Problem = DibProblem::None;
    std::string Reason;
    bool Ok() const { return Problem == DibProblem::None; }
};

// Reads the header at dib, whose size bytes need hold only the header and the masks after it.
DibVerdict ReadDibHeader(const unsigned char* dib, std::size_t size, DibHeader& header);

// Where the pixels start. givenAt is the offset the container gives (a BMP file's pixel
// offset), or nothing when the pixels follow the palette (an icon's image). An offset inside
// the header counts as none; one inside the palette cuts the palette short there.
std::uint64_t DibPixelsAt(const DibHeader& header, std::optional<std::uint64_t> givenAt);

// The palette of a bitmap of 8 bits or fewer a pixel: 2^BitCount colours, those the file holds
// (before pixelsAt and within size) and black for every index past them. Empty for more bits.
std::vector<Color> ReadDibPalette(
    const DibHeader& header, const unsigned char* dib, std::size_t size, std::uint64_t pixelsAt);

// Bytes from one row of uncompressed pixels to the next (padded to 4 bytes), and the bytes
// the last row needs without its padding.
std::uint64_t DibStride(const DibHeader& header);
std::uint64_t DibRowBytes(const DibHeader& header);

} // namespace pictures
