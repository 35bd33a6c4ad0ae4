#include "PngExifOrientation.h"

#include "ByteOrder.h"
#include "ExifOrientation.h"
#include "pictures/Source.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace pictures {

namespace {

// The orientation of an eXIf chunk whose type, data (length bytes) and checksum are at chunk.
int ChunkOrientation(const unsigned char* chunk, std::uint32_t length) {
    const unsigned char* exif = chunk + 4;
    if (crc32(crc32(0, chunk, 4), exif, static_cast<uInt>(length)) != BigEndian32(exif + length))
        return 1;
    // Some writers keep the "Exif\0\0" lead of a JPEG's EXIF block.
    const std::size_t skip = length >= 6 && std::memcmp(exif, "Exif\0\0", 6) == 0 ? 6 : 0;
    return ExifTiffOrientation(exif + skip, static_cast<std::size_t>(length) - skip);
}

} // namespace

int PngExifOrientation(Source& source, bool* decided) {
    bool known = false;
    int orientation = 1;
    // Chunks follow the 8-byte signature: length, type, data, checksum over type and data.
    std::uint64_t at = 8;
    unsigned char header[8];
    std::vector<unsigned char> held; // a chunk beyond the head
    while (source.ReadAt(header, sizeof header, at) == static_cast<std::ptrdiff_t>(sizeof header)) {
        const std::uint32_t length = BigEndian32(header);
        const unsigned char* type = header + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) {
            known = true;
            break;
        }
        const std::uint64_t end = at + 8 + length + 4;
        if (end > source.Size())
            break;
        if (std::memcmp(type, "eXIf", 4) == 0) {
            // Type, data and checksum, in place where they are at hand.
            const std::size_t bytes = std::size_t { length } + 8;
            const unsigned char* chunk = nullptr;
            if (source.Bytes() != nullptr) {
                chunk = source.Bytes() + at + 4;
            } else if (end <= source.HeadSize()) {
                chunk = source.Head() + at + 4;
            } else {
                held.resize(bytes);
                if (source.ReadAt(held.data(), bytes, at + 4) != static_cast<std::ptrdiff_t>(bytes))
                    break;
                chunk = held.data();
            }
            known = true;
            orientation = ChunkOrientation(chunk, length);
            break;
        }
        at = end;
    }
    if (decided != nullptr)
        *decided = known;
    return orientation;
}

} // namespace pictures
