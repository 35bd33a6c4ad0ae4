// Decoding a JPEG file read in order from its source with libjpeg, a band of rows at a time
// (0x00BBGGRR), with libjpeg's default decoding (accurate integer IDCT, smooth upsampling) and
// CMYK converted as CmykConversion.h says: the pixels Qt's JPEG reader gives, without its
// intermediate image and conversions. A CMYK picture with a CMYK profile gives its samples
// instead, for the loader to convert through the profile. Internal to the JPEG reader.
#pragma once

#include "PlatformNames.h"
#include "pictures/ColourDescription.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pictures {

class Source;

// "The JPEG file is damaged: " and reason (a Message() below), with its full stop.
std::string JpegDamageMessage(const std::string& reason);

class JpegDecoder {
public:
    // The file read in order from stream (from its start), which must outlive the decoder. The
    // bytes go through the same completeness walk as JpegIsComplete: FinishRows() fails when
    // the file turns out to be incomplete, as the loader would refuse it.
    explicit JpegDecoder(Source& stream);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Before ReadHeader(): keeps the EXIF blocks (APP1 segments) libjpeg passes on the way to
    // the first scan, for ExifOrientation().
    void KeepExifBlocks();
    // Reads the headers up to the first scan; false when they are damaged (see Message()).
    bool ReadHeader();
    // After ReadHeader() with KeepExifBlocks(): the orientation of the first EXIF block kept, 1
    // when there is none (as JpegExifOrientation reads it).
    int ExifOrientation() const;
    // After ReadHeader(): the picture's size in pixels.
    int Width() const;
    int Height() const;
    // After ReadHeader(): the ICC profile of the APP2 segments, and what the rows hold: grey,
    // CMYK samples (Adobe's convention, as libjpeg gives them) when the profile is a CMYK one,
    // else colours.
    const ColourDescription& Colour() const;
    // After ReadHeader(): whether Decode() handles the picture's colour space (colour, grey
    // and CMYK); others are left to another reader.
    bool Handles() const;
    // After ReadHeader(): the bytes libjpeg holds for the whole picture while decoding it, its
    // coefficients, when the picture comes in more than one scan (progressive, or its
    // components apart); 0 when it is decoded as it is read.
    std::uint64_t WholePictureBytes() const;

    // For a picture Handles(): its rows, a band at a time. StartRows()
    // starts decoding (a picture in several scans is decoded whole there); false when the data
    // is damaged. ReadRows() decodes the next rows, up to count, into rows[0], rows[1], ...:
    // each Width() pixels, 0x00BBGGRR; it returns how many, 0 once all are read, or -1 when
    // the data is damaged (then every later call fails). FinishRows() reads
    // the data to its end after the last row; false when that part is damaged.
    bool StartRows();
    int ReadRows(std::uint32_t* const* rows, int count);
    int RowsRead() const;
    bool FinishRows();
    // Whether ReadRows() writes rows far apart in a large picture, that will not be read again
    // soon (the whole picture's surface): they are then stored past the cache, and their fourth
    // byte cleared. Otherwise (a band in the cache) libjpeg writes them in place.
    void StoreRowsPastTheCache(bool far) { far_ = far; }
    // On a stream, after a failure: whether the file's bytes, read on to its end, hold a whole
    // JPEG file by its marker structure (JpegIsComplete's verdict).
    bool StreamIsComplete();

    // The reason of the last failure, one sentence without a full stop.
    const std::string& Message() const;
    // After a failure on a stream: whether it was the file's end coming before the picture's,
    // or the completeness walk finding the file incomplete.
    bool EndedEarly() const;

private:
    bool IsCmyk() const;
    // Reads the profile and what the rows will hold, after the header.
    void ReadColour();
    // Sets libjpeg's output colour space for the picture's, before decoding starts.
    void ChooseOutput();
    // On a stream, after the last row: the completeness walk's verdict on the whole file.
    bool StreamComplete();

    struct State;
    std::unique_ptr<State> state_;
    bool far_ = false;
    ColourDescription colour_;
};

} // namespace pictures
