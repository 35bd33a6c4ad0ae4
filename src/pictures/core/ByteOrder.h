// Numbers in a file's bytes: little-endian for the bitmap and icon readers, big-endian for the
// PNG chunks and HEIF boxes. The caller checks that the bytes are there. Internal to the
// picture code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictures {

inline std::uint32_t LittleEndian16(const unsigned char* data, std::size_t at) {
    return data[at] | (std::uint32_t { data[at + 1] } << 8);
}

inline std::uint32_t LittleEndian32(const unsigned char* data, std::size_t at) {
    return LittleEndian16(data, at) | (LittleEndian16(data, at + 2) << 16);
}

inline std::uint32_t BigEndian32(const unsigned char* data, std::size_t at = 0) {
    return (std::uint32_t { data[at] } << 24) | (std::uint32_t { data[at + 1] } << 16)
        | (std::uint32_t { data[at + 2] } << 8) | data[at + 3];
}

} // namespace pictures
