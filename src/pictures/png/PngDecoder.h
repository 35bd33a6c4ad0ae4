// Decoding a PNG with libpng straight into a Surface's rows (0x00BBGGRR): every bit depth and
// colour type, interlaced or not, 16-bit samples to 8 bits to the nearest, transparency (an
// alpha channel or tRNS) blended over a background. Colour profiles, gamma and the file's own
// background colour are not applied. Used by the picture loader (the whole picture) and the
// band reader (a band of rows at a time, pictures that are not interlaced).
//
// A file opens once all its image data has been decoded: an end coming later (a file cut off
// in the chunks after the image data, or without IEND) loses no pixel and is accepted, while
// damage anywhere up to IEND refuses it, as do checksum errors in critical chunks. Ancillary
// chunks are skipped unread (nothing of them is held, whatever their length), their checksum
// errors only warned about; libpng's warnings are dropped.
#pragma once

#include "Color.h"
#include "PlatformNames.h"
#include "Surface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pictures {

class Source;

// Whether fileBytes are too few to hold storedBytes of rows (each with its filter byte) even at
// deflate's best, so that the data must end early.
bool PngRowsCannotFit(std::uint64_t storedBytes, std::uint64_t fileBytes);

class PngDecoder {
public:
    // data must stay valid and unchanged for the decoder's life.
    PngDecoder(const unsigned char* data, std::size_t size);
    // The file read in order from stream (from its start), which must outlive the decoder.
    explicit PngDecoder(Source& stream);
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Reads the chunks up to the first IDAT; false when they are damaged or end (Message()).
    // Any size is taken: the caller checks it against its limits.
    bool ReadHeader();
    // After ReadHeader(): the picture's size in pixels, whether it is interlaced, and the
    // bytes libpng holds beyond the surface while decoding (its rows, its input, zlib's).
    int Width() const;
    int Height() const;
    bool Interlaced() const;
    std::uint64_t BufferBytes() const;
    // After ReadHeader(): whether a file of fileBytes is too short to hold the rows even at
    // deflate's best, so that its data must end early.
    bool TooShortFor(std::uint64_t fileBytes) const;

    // After ReadHeader(): sizes surface to the picture and decodes into it, every pixel set.
    // False when the data is damaged or ends early, leaving surface empty; data too short to
    // hold the rows even at deflate's best is known to end early before the surface is
    // allocated. An interlaced picture is gathered in the surface itself, pass by pass.
    bool Decode(Surface& surface, Color background);

    // In place of Decode(), for a picture that is not interlaced: a band of rows at a time.
    // StartRows() sets up decoding; ReadRows() decodes the next rows, up to count, into
    // rows[0], rows[1], ...: each Width() pixels, 0x00BBGGRR. It returns how many, 0 once all
    // are read, or -1 on damage (every later call fails then). FinishRows() reads the file to
    // IEND after the last row; false when that part is damaged.
    bool StartRows(Color background);
    int ReadRows(std::uint32_t* const* rows, int count);
    int RowsRead() const;
    bool FinishRows();

    // The reason of the last failure as the loader words it, one sentence with its full stop.
    const std::string& Message() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace pictures
