// What a picture file's header tells before any pixel is decoded: the size, the orientation,
// the decoder's own memory, and whether it can be decoded a band of rows at a time.
#pragma once

#include "pictures/Kind.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pictures {

struct PictureHeader {
    PictureKind Kind = PictureKind::Unknown;
    int Width = 0; // as decoded, before the turn below
    int Height = 0;
    // The turn the loader makes after decoding, EXIF-numbered: 1 none, 2 to 8 as
    // ApplyExifOrientation. Readers whose library turns the picture itself report 1.
    int Orientation = 1;
    // Bytes the decoder holds beyond the surface while it decodes the whole picture.
    std::uint64_t DecoderBytes = 0;
    // Whether StartBandReader takes the file: decoded in order, a band of rows at a time, with
    // the loader's very pixels and no turn.
    bool Streams = false;

    int UprightWidth() const { return Orientation >= 5 ? Height : Width; }
    int UprightHeight() const { return Orientation >= 5 ? Width : Height; }
};

// The header of the picture whose file starts with data, which may be the first part of the
// file only. Empty when the kind is not one that opens, or the header is damaged or not all
// in data; message (when given) then says why, in the loader's words.
std::optional<PictureHeader> ReadPictureHeader(
    const unsigned char* data, std::size_t size, std::string* message = nullptr);

} // namespace pictures
