// The table of routes a kind was read by before the one reader interface (Decoder.h), for the
// kinds not yet moved onto it; LegacyDecoder.h adapts it. Internal to the picture library.
//
// Every function but the last two takes the file's bytes in memory (the whole file, or only its
// first part for ReadHeader), and each is safe to call from several threads at once. Messages are one
// sentence with its full stop, in the words of PictureFile.h ("The PNG file is damaged: ...").
#pragma once

#include "LegacyBands.h"
#include "Messages.h"
#include "PlatformNames.h"
#include "Surface.h"
#include "pictures/Header.h"

#include <cstddef>
#include <memory>
#include <string>

namespace pictures {

class Source;

struct LegacyReader {
    // Reads the header: size, the turn still to make, the decoder's memory, whether it
    // streams. data may be only the file's first part: when the header does not fit in it,
    // or is damaged, false with message set (the loader reports it as damage).
    bool (*ReadHeader)(
        const unsigned char* data, std::size_t size, PictureHeader& header, std::string& message);

    // Decodes the whole file, whose header is the one ReadHeader gave, into surface at
    // header.Width x header.Height, every pixel set (transparency blended over background),
    // not yet turned by header.Orientation. False with message when the data is damaged or
    // ends early: a picture is never shown with made-up pixels. Memory that cannot be had
    // leaves by std::bad_alloc, which the loader reports.
    bool (*Decode)(const unsigned char* data, std::size_t size, const PictureHeader& header, Color background,
        Surface& surface, std::string& message);

    // For a header with Streams set: a started band reader over stream, or empty when starting
    // failed. Null when the kind never streams.
    std::unique_ptr<BandReader> (*StartBands)(Source& stream, const PictureHeader& header, Color background);

    // For kinds whose library reads a file at offsets, only the parts it needs (TIFF), so that
    // the file is never held whole: the header read through stream, wherever in the file it
    // lies, and the whole picture decoded through it as Decode does. Both null for kinds
    // that are read whole.
    bool (*ReadHeaderAt)(Source& stream, PictureHeader& header, std::string& message);
    bool (*DecodeAt)(Source& stream, const PictureHeader& header, Color background, Surface& surface,
        std::string& message);
};

extern const LegacyReader HeifReader; // HEIF and AVIF alike
extern const LegacyReader JxlReader;

} // namespace pictures
