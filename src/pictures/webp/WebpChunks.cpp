#include "WebpChunks.h"

#include "ExifOrientation.h"
#include "XmpOrientation.h"

#include <webp/mux_types.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace pictures {

namespace {

constexpr std::size_t ChunkHeaderBytes = 8;
constexpr std::size_t RiffHeaderBytes = 12; // "RIFF", size, "WEBP"
// A file that has more chunks than this before its EXIF chunk is not looked through further;
// real files have a handful.
constexpr int MaxChunksWalked = 4096;
// Of an XMP chunk, the first this many bytes are read.
constexpr std::uint64_t MostXmpBytes = std::uint64_t { 1 } << 20;

std::uint32_t Little32(const unsigned char* p) {
    return std::uint32_t { p[0] } | (std::uint32_t { p[1] } << 8) | (std::uint32_t { p[2] } << 16)
        | (std::uint32_t { p[3] } << 24);
}

} // namespace

std::optional<WebpLayout> ReadWebpLayout(const unsigned char* head, std::size_t size) {
    if (size < RiffHeaderBytes || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WEBP", 4) != 0)
        return std::nullopt;
    WebpLayout layout;
    layout.RiffEnd = ChunkHeaderBytes + std::uint64_t { Little32(head + 4) };
    if (size >= RiffHeaderBytes + ChunkHeaderBytes && std::memcmp(head + RiffHeaderBytes, "VP8X", 4) == 0) {
        if (size < RiffHeaderBytes + ChunkHeaderBytes + 4)
            return std::nullopt;
        layout.Flags = Little32(head + RiffHeaderBytes + ChunkHeaderBytes);
    }
    return layout;
}

std::optional<int> WebpExifOrientation(
    const WebpLayout& layout, std::uint64_t fileSize, const WebpBytesAt& readAt, std::uint64_t maxExifBytes) {
    const bool exifFlagged = (layout.Flags & EXIF_FLAG) != 0;
    const bool xmpFlagged = (layout.Flags & XMP_FLAG) != 0;
    if (!exifFlagged && !xmpFlagged)
        return 1;
    const std::uint64_t end = std::min(fileSize, layout.RiffEnd);
    // The first XMP chunk's place and size, for when no EXIF chunk follows.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> xmp;
    std::uint64_t at = RiffHeaderBytes;
    for (int walked = 0; walked < MaxChunksWalked && at + ChunkHeaderBytes <= end; ++walked) {
        unsigned char header[ChunkHeaderBytes];
        const std::ptrdiff_t got = readAt(header, sizeof header, at);
        if (got < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(got) < sizeof header)
            break;
        const std::uint64_t size = Little32(header + 4);
        const std::uint64_t payload = at + ChunkHeaderBytes;
        if (exifFlagged && std::memcmp(header, "EXIF", 4) == 0) {
            if (payload + size > end)
                return 1;
            if (size > maxExifBytes)
                return std::nullopt;
            std::vector<unsigned char> exif(static_cast<std::size_t>(size));
            const std::ptrdiff_t read = exif.empty() ? 0 : readAt(exif.data(), exif.size(), payload);
            if (read < 0)
                return std::nullopt;
            if (static_cast<std::size_t>(read) < exif.size())
                return 1;
            // The chunk holds the TIFF structure, though some writers put JPEG's "Exif\0\0" first.
            const std::size_t skip = exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0 ? 6 : 0;
            return ExifTiffOrientation(exif.data() + skip, exif.size() - skip);
        }
        if (xmpFlagged && !xmp && std::memcmp(header, "XMP ", 4) == 0 && payload + size <= end)
            xmp.emplace(payload, size);
        if (!exifFlagged && xmp)
            break;
        at = payload + size + (size & 1);
    }
    if (!xmp)
        return 1;
    // Only the packet's first part is read: the property is in its one description.
    std::string packet(static_cast<std::size_t>(std::min<std::uint64_t>(xmp->second, MostXmpBytes)), '\0');
    const std::ptrdiff_t read = packet.empty()
        ? 0
        : readAt(reinterpret_cast<unsigned char*>(packet.data()), packet.size(), xmp->first);
    if (read < 0)
        return std::nullopt;
    packet.resize(static_cast<std::size_t>(read));
    return XmpOrientation(packet);
}

} // namespace pictures
