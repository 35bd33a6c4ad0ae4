// What a picture file's header tells before any pixel is decoded: the size, the orientation,
// the colour description, the decoder's own memory, and whether its rows can be read in order
// without the whole picture in memory.
#pragma once

#include "pictures/ColourDescription.h"
#include "pictures/Kind.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pictures {

class Source;

struct PictureHeader {
    PictureKind Kind = PictureKind::Unknown;
    int Width = 0; // as decoded, before the turn below
    int Height = 0;
    // The turn the loader makes after decoding, EXIF-numbered: 1 none, 2 to 8 as
    // ApplyExifOrientation. Decoders whose library turns the picture itself report 1.
    int Orientation = 1;
    // What the decoder's rows hold and the colours they stand for, which the loader converts
    // them to sRGB by.
    ColourDescription Colour;
    // Bytes the decoder holds beyond the surface while it decodes the whole picture.
    std::uint64_t DecoderBytes = 0;
    // Whether the rows come in order, a band at a time, without the decoder holding the whole
    // picture (PictureReader::Streams): the same pixels either way.
    bool Streams = false;

    int UprightWidth() const { return Orientation >= 5 ? Height : Width; }
    int UprightHeight() const { return Orientation >= 5 ? Width : Height; }
};

// The header of the picture in source, read by its kind's decoder (which reads only what the
// header needs: the head, or for a TIFF file its directory wherever it lies). Empty when the
// kind is not one that opens, or the header is damaged; message (when given) then says why,
// in the loader's words.
std::optional<PictureHeader> ReadPictureHeader(Source& source, std::string* message = nullptr);

// The same for a file's bytes in memory (all of them, or its first part).
std::optional<PictureHeader> ReadPictureHeader(
    const unsigned char* data, std::size_t size, std::string* message = nullptr);

} // namespace pictures
