/*
 * Gives a ceiling on what compressed data can decode to, so that a strip or tile claiming more
 * than its stored bytes can yield is refused before it is decoded.
 */
#include "TiffDataBound.h"

#include <limits>

#include <tiffio.h>

namespace pictures {

namespace {

// Products that pass what a number holds stay at its top.
std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    // Dividing to test for overflow cannot itself overflow, and a b of 0 skips the division and
    // gives 0.
    return b != 0 && a > top / b ? top : a * b;
}

} // namespace

std::optional<std::uint64_t> MostDecodedBytes(
    std::uint16_t compression, std::uint64_t storedBytes, std::uint64_t rowBytes) {
    switch (compression) {
    case COMPRESSION_NONE:
        return storedBytes;
    case COMPRESSION_PACKBITS:
        return Times(storedBytes, 64);
    case COMPRESSION_LZW:
        // Multiplying first keeps the fraction: 2 bytes give 15356 / 3 = 5118, where 2 / 3 first
        // would give 0.
        return Times(storedBytes, 7678) / 3;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PIXARLOG:
        return Times(storedBytes, 1032);
    case COMPRESSION_ZSTD:
        return Times(storedBytes, 32768);
    case COMPRESSION_LZMA:
        return Times(storedBytes, 7090);
    case COMPRESSION_THUNDERSCAN:
        return Times(storedBytes, 32);
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        // Stored bits bound the rows: 10 bytes hold at most 80 rows.
        return Times(Times(storedBytes, 8), rowBytes);
    case COMPRESSION_NEXT:
        return Times(storedBytes, rowBytes);
    default:
        return std::nullopt;
    }
}

bool HasDataBound(std::uint16_t compression) {
    // Only the presence of a value counts, so sizes of 0 will do.
    return MostDecodedBytes(compression, 0, 0).has_value();
}

} // namespace pictures
