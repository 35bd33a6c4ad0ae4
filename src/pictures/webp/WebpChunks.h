// The parts of a WebP file's RIFF layout that the reader needs beside libwebp: where the RIFF
// data ends, the extended header's flags, and the orientation its EXIF or XMP chunk asks for. Every
// size read from the file is checked against the data before it is followed. Internal to the
// picture code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace pictures {

struct WebpLayout {
    std::uint64_t RiffEnd = 0; // the file's length by its RIFF header: 8 + the size field
    std::uint32_t Flags = 0; // the VP8X chunk's WebPFeatureFlags; 0 for a simple file
};

// The layout from the file's first bytes (the RIFF header and, when there is one, the VP8X
// chunk after it); empty when they are too few to say.
std::optional<WebpLayout> ReadWebpLayout(const unsigned char* head, std::size_t size);

// Reads up to size bytes at offset into out: how many (fewer only at the end), -1 on failure.
using WebpBytesAt = std::function<std::ptrdiff_t(unsigned char* out, std::size_t size, std::uint64_t offset)>;

// The EXIF orientation (1 to 8) of a file of fileSize bytes read through readAt: its EXIF
// chunk's, or without one, its XMP chunk's tiff:Orientation (XmpOrientation, from the packet's
// first megabyte), each looked for where the VP8X flags announce it, wherever it lies. 1 when
// neither is announced, or the one that counts is missing, cut short or damaged, or lies past
// fileSize. Empty when it cannot be told: a read failed, or the EXIF chunk is over
// maxExifBytes.
std::optional<int> WebpExifOrientation(
    const WebpLayout& layout, std::uint64_t fileSize, const WebpBytesAt& readAt, std::uint64_t maxExifBytes);

} // namespace pictures
