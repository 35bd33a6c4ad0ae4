// PNG files edited chunk by chunk for tests, to make damaged and unusual files from good ones:
// finding a chunk, making one with its checksum, putting one in, mending a checksum.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <zlib.h>

namespace testpng {

inline std::uint32_t Be32(const std::string& bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return std::uint32_t { p[0] } << 24 | std::uint32_t { p[1] } << 16 | std::uint32_t { p[2] } << 8 | p[3];
}

inline void PutBe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// The offset of the first chunk of type (at its length field), or std::string::npos.
inline std::size_t FindChunk(const std::string& png, const char* type, std::size_t from = 8) {
    for (std::size_t at = from; at + 8 <= png.size(); at += 12 + Be32(png, at))
        if (std::memcmp(png.data() + at + 4, type, 4) == 0)
            return at;
    return std::string::npos;
}

// The chunk's data, as its length field gives it.
inline std::string ChunkData(const std::string& png, std::size_t at) {
    return png.substr(at + 8, Be32(png, at));
}

// Sets the checksum of the chunk at `at` to match its type and data.
inline void MendCrc(std::string& png, std::size_t at) {
    const std::uint32_t length = Be32(png, at);
    const auto* typeAndData = reinterpret_cast<const Bytef*>(png.data() + at + 4);
    PutBe32(png, at + 8 + length, static_cast<std::uint32_t>(crc32(0, typeAndData, length + 4)));
}

// A whole chunk: length, type, data and checksum.
inline std::string Chunk(const char* type, const std::string& data) {
    std::string chunk(8, '\0');
    PutBe32(chunk, 0, static_cast<std::uint32_t>(data.size()));
    chunk.replace(4, 4, type, 4);
    chunk += data + std::string(4, '\0');
    MendCrc(chunk, 0);
    return chunk;
}

// png with chunk put in before its first chunk of type before.
inline std::string InsertBefore(const std::string& png, const char* before, const std::string& chunk) {
    std::string out = png;
    out.insert(FindChunk(png, before), chunk);
    return out;
}

} // namespace testpng
