// Decoding a JPEG held in memory with libjpeg straight into a Surface's rows (0x00BBGGRR),
// with libjpeg's default decoding (accurate integer IDCT, smooth upsampling) and CMYK
// converted as CmykConversion.h says: the pixels Qt's JPEG reader gives, without its
// intermediate image and conversions. Used by the picture
// loader (the whole picture), the band reader (a band of rows at a time) and the companion's
// memory estimate (the headers alone, which may be the first part of a file).
#pragma once

#include "PlatformNames.h"
#include "Surface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pictures {

class PictureStream;

// "The JPEG file is damaged: " and reason (a Message() below), with its full stop.
std::string JpegDamageMessage(const std::string& reason);

class JpegDecoder {
public:
    // data must stay valid and unchanged for the decoder's life.
    JpegDecoder(const unsigned char* data, std::size_t size);
    // The file read in order from stream (from its start), which must outlive the decoder. The
    // bytes go through the same completeness walk as JpegIsComplete: FinishRows() fails when
    // the file turns out to be incomplete, as the loader would refuse it.
    explicit JpegDecoder(PictureStream& stream);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the headers up to the first scan; false when they are damaged (see Message()).
    bool ReadHeader();
    // After ReadHeader(): the picture's size in pixels.
    int Width() const;
    int Height() const;
    // After ReadHeader(): whether Decode() handles the picture's colour space (colour, grey
    // and CMYK); others are left to another reader.
    bool Handles() const;
    // After ReadHeader(): the bytes libjpeg holds for the whole picture while decoding it, its
    // coefficients, when the picture comes in more than one scan (progressive, or its
    // components apart); 0 when it is decoded as it is read.
    std::uint64_t WholePictureBytes() const;

    // Sizes surface to the picture and decodes into it. False when the data is damaged or
    // ends early (libjpeg would fill the rest with grey), leaving surface empty.
    bool Decode(Surface& surface);

    // In place of Decode(), for a picture Handles(): a band of rows at a time. StartRows()
    // starts decoding (a picture in several scans is decoded whole there); false when the data
    // is damaged. ReadRows() decodes the next rows, up to count, into rows[0], rows[1], ...:
    // each Width() pixels as R, G, B and a filler byte, which is the surface's 0x00BBGGRR once
    // the filler (the top byte of each value) is cleared; it returns how many, 0 once all are
    // read, or -1 when the data is damaged (then every later call fails). FinishRows() reads
    // the data to its end after the last row; false when that part is damaged.
    bool StartRows();
    int ReadRows(std::uint32_t* const* rows, int count);
    int RowsRead() const;
    bool FinishRows();

    // The reason of the last failure, one sentence without a full stop.
    const std::string& Message() const;
    // After a failure on a stream: whether it was the file's end coming before the picture's,
    // or the completeness walk finding the file incomplete.
    bool EndedEarly() const;

private:
    bool IsCmyk() const;
    // Sets libjpeg's output colour space for the picture's, before decoding starts.
    void ChooseOutput();
    // Decodes every row into pixels (Width() x Height()); false on damage.
    bool DecodeRows(std::uint32_t* pixels);
    // On a stream, after the last row: the completeness walk's verdict on the whole file.
    bool StreamComplete();

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pictures
