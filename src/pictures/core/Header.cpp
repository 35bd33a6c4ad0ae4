/*
 * Gets a picture's header by opening a PictureReader and letting it go without asking for any
 * rows; the overload for bytes in memory wraps them in a Source and takes the same path.
 */
#include "pictures/Header.h"

#include "pictures/Reader.h"
#include "pictures/Source.h"

#include <limits>

namespace pictures {

std::optional<PictureHeader> ReadPictureHeader(Source& source, std::string* message) {
    // The header alone: any size is taken, for the caller to judge.
    PictureLimits limits;
    limits.MaxSide = std::numeric_limits<int>::max();
    PictureResult failure;
    // No rows are read here, so the background colour given does not matter to the result.
    const std::unique_ptr<PictureReader> reader
        = PictureReader::Open(source, platform::White, limits, failure);
    if (!reader) {
        if (message != nullptr)
            *message = failure.Message;
        return std::nullopt;
    }
    return reader->Header();
}

std::optional<PictureHeader> ReadPictureHeader(
    const unsigned char* data, std::size_t size, std::string* message) {
    Source source = Source::FromMemory(data, size);
    return ReadPictureHeader(source, message);
}

} // namespace pictures
