#include "pictures/Header.h"

#include "KindReader.h"

#include <new>

namespace pictures {

std::optional<PictureHeader> ReadPictureHeader(
    const unsigned char* data, std::size_t size, std::string* message) {
    std::string reason;
    const PictureKind kind = RecognisePictureKind(data, size);
    const PictureReader* reader = ReaderFor(kind);
    if (reader == nullptr) {
        if (message != nullptr)
            *message = kind == PictureKind::Unknown
                ? UnopenableKindMessage(data, size)
                : std::string("It is a ") + PictureKindName(kind) + " file, which cannot be opened.";
        return std::nullopt;
    }
    PictureHeader header;
    header.Kind = kind;
    bool read = false;
    try {
        read = reader->ReadHeader(data, size, header, reason);
    } catch (const std::bad_alloc&) {
        reason = OutOfMemoryMessage(0);
    }
    if (!read || header.Width <= 0 || header.Height <= 0) {
        if (message != nullptr)
            *message = read ? "The size of the picture cannot be read from its header." : reason;
        return std::nullopt;
    }
    return header;
}

} // namespace pictures
