#include "PngExifOrientation.h"

#include "ByteOrder.h"
#include "ExifOrientation.h"

#include <cstdint>
#include <cstring>

#include <zlib.h>

namespace pictures {

int PngExifOrientation(const unsigned char* data, std::size_t size, bool* decided) {
    bool known = false;
    int orientation = 1;
    // Chunks follow the 8-byte signature: length, type, data, checksum over type and data.
    std::uint64_t at = 8;
    while (at + 8 <= size) {
        const std::uint64_t length = BigEndian32(data + at);
        const unsigned char* type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) {
            known = true;
            break;
        }
        const std::uint64_t end = at + 8 + length + 4;
        if (end > size)
            break;
        if (std::memcmp(type, "eXIf", 4) == 0) {
            known = true;
            const unsigned char* exif = type + 4;
            const std::uint32_t stored = BigEndian32(exif + length);
            const auto crc = crc32(crc32(0, type, 4), exif, static_cast<uInt>(length));
            if (crc == stored) {
                // Some writers keep the "Exif\0\0" lead of a JPEG's EXIF block.
                std::size_t skip = length >= 6 && std::memcmp(exif, "Exif\0\0", 6) == 0 ? 6 : 0;
                orientation = ExifTiffOrientation(exif + skip, static_cast<std::size_t>(length) - skip);
            }
            break;
        }
        at = end;
    }
    if (decided != nullptr)
        *decided = known;
    return orientation;
}

} // namespace pictures
