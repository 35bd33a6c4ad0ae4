// The limits a picture is checked against before anything of it is decoded, and the
// memory a whole picture needs once decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pictures {

// The sketch engine's coordinates are 16-bit: no side may pass this.
inline constexpr int MaxPictureSide = 32767;

// A whole picture at the largest sides, in megabytes (and some to spare): the allocation limit
// to give a library's reader whose own limit would refuse it first (Qt's image readers, through
// QImageReader::setAllocationLimit). The limits here are checked before it is asked.
inline constexpr int LargestPictureMegabytes
    = static_cast<int>(std::int64_t { MaxPictureSide } * MaxPictureSide * 4 / (1024 * 1024)) + 64;

struct PictureLimits {
    int MaxSide = MaxPictureSide;
    // The memory the picture may take while it is read and decoded (the file's bytes held, the
    // decoded surface, the decoder's own buffers), in bytes; nothing means no check.
    std::optional<std::uint64_t> AvailableBytes;
};

// The limits with the memory that is available now (AvailableMemoryBytes()).
PictureLimits CurrentPictureLimits();

// What decoding a picture whole takes, from its header.
struct PictureFootprint {
    int Width = 0; // as stored, before turning upright
    int Height = 0;
    std::uint64_t FileBytes = 0; // the file, held while it is decoded
    std::uint64_t DecoderBytes = 0; // the decoder's buffers beyond the surface
    bool Transposed = false; // turned by a quarter: a second surface while turning
};

// Bytes the whole decode holds at its peak: the file, the surface (4 bytes a pixel), the
// decoder's buffers, and a second surface when it turns the picture by a quarter.
std::uint64_t PeakBytes(const PictureFootprint& footprint);

// The reason a picture of that footprint is refused under limits, one sentence with its full
// stop; nothing when it may be decoded. A side over the limit: "The picture is W x H pixels;
// at most 32767 on a side can be opened." Too little memory: "There is not enough memory to
// open it (it needs about N MB; M MB are available)."
std::optional<std::string> PictureRefusal(const PictureFootprint& footprint, const PictureLimits& limits);

// The message for a picture that could not get its memory: "There is not enough memory to
// open it (it needs about N MB)." with N in millions of bytes, rounded up; without the
// parenthesis when the need is not known.
std::string OutOfMemoryMessage(std::optional<std::uint64_t> neededBytes);

} // namespace pictures
