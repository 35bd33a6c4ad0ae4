/*
 * Copies the ICC profile out of a WebP file through the caller's reader. The chunk is looked for
 * at one fixed place, and its size is held against the end of the data before memory is taken for
 * it.
 */
#include "WebpIccProfile.h"

#include <webp/mux_types.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace pictures {

std::shared_ptr<const std::vector<unsigned char>> WebpIccProfile(
    const WebpLayout& layout, std::uint64_t fileSize, const WebpBytesAt& readAt) {
    if ((layout.Flags & ICCP_FLAG) == 0)
        return nullptr;
    // "RIFF", size, "WEBP", then the VP8X chunk: its header and 10 bytes.
    constexpr std::uint64_t At = 12 + 8 + 10;
    unsigned char header[8];
    if (readAt(header, sizeof header, At) != static_cast<std::ptrdiff_t>(sizeof header)
        || std::memcmp(header, "ICCP", 4) != 0)
        return nullptr;
    // The size is little-endian: bytes 48 0C 00 00 in hex give 3144.
    const std::uint64_t size = std::uint64_t { header[4] } | (std::uint64_t { header[5] } << 8)
        | (std::uint64_t { header[6] } << 16) | (std::uint64_t { header[7] } << 24);
    // The sum is made in 64 bits, so a 32-bit size cannot wrap it.
    if (At + sizeof header + size > std::min(fileSize, layout.RiffEnd))
        return nullptr;
    std::vector<unsigned char> profile(static_cast<std::size_t>(size));
    if (readAt(profile.data(), profile.size(), At + sizeof header) != static_cast<std::ptrdiff_t>(size))
        return nullptr;
    return std::make_shared<const std::vector<unsigned char>>(std::move(profile));
}

} // namespace pictures
