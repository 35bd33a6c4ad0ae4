// Decoding a PNG with libpng, read in order from a source, into rows of 0x00BBGGRR: every bit
// depth and colour type, interlaced or not, 16-bit samples to 8 bits to the nearest,
// transparency (an alpha channel or tRNS) blended over a background. The colour description
// (cICP, else iCCP) is read with the header, for the loader to apply; gamma, chromaticities and
// the file's own background colour are not applied. The PNG reader's decoder for every file the
// inflating pipeline does not take, and for the rest of those it hands over.
//
// A file opens once all its image data has been decoded: an end coming later (a file cut off
// in the chunks after the image data, or without IEND) loses no pixel and is accepted, while
// damage anywhere up to IEND refuses it, as do checksum errors in critical chunks. Ancillary
// chunks are skipped unread (nothing of them is held, whatever their length), their checksum
// errors only warned about; libpng's warnings are dropped.
#pragma once

#include "Color.h"
#include "PlatformNames.h"
#include "pictures/ColourDescription.h"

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
    // The file read in order from source (from its start), which must outlive the decoder.
    explicit PngDecoder(Source& source);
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
    // After ReadHeader(): the colours the samples stand for, by the cICP chunk (full-range R, G,
    // B) or else the iCCP chunk's profile, which libpng drops when it does not fit the colour
    // type; grey pictures say so.
    ColourDescription Colour() const;
    // After ReadHeader(): whether a file of fileBytes is too short to hold the rows even at
    // deflate's best, so that its data must end early.
    bool TooShortFor(std::uint64_t fileBytes) const;

    // After ReadHeader(): sets up decoding; false when that fails (Message()).
    bool StartRows(Color background);
    // After StartRows(), in place of ReadRows(): every row of every pass into pixels (Width() x
    // Height(), contiguous rows), every pixel set; an interlaced picture is gathered there,
    // pass by pass. False when the data is damaged or ends early.
    bool ReadPicture(std::uint32_t* pixels);
    // After StartRows(), for a picture that is not interlaced: decodes the next rows, up to
    // count, into rows[0], rows[1], ...: each Width() pixels. Returns how many, 0 once all are
    // read, or -1 on damage (every later call fails then).
    int ReadRows(std::uint32_t* const* rows, int count);
    int RowsRead() const;
    // After the last row: reads the file to IEND; false when that part is damaged.
    bool FinishRows();

    // The reason of the last failure as the loader words it, one sentence with its full stop.
    // A failure for want of memory leaves by std::bad_alloc instead.
    const std::string& Message() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace pictures
