// Reading a picture through its kind's decoder, from one source, once: first its header,
// checked against the limits; then either its rows in order, top to bottom, a band at a time
// (for a caller that works on them while the rest is decoded and never holds the whole
// picture), or the whole picture, turned upright. The whole picture is the loop over the same
// rows, so both give the same pixels, and a damaged file the same verdict.
//
// Rows are 0x00BBGGRR, transparency blended over the background given to Open(), in sRGB: the
// colours of a picture whose file describes them otherwise (an ICC profile, coded primaries and
// transfer) are converted, unless the caller keeps the stored numbers.
#pragma once

#include "Color.h"
#include "pictures/Header.h"
#include "pictures/Limits.h"
#include "pictures/Result.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pictures {

class ColourConversion;
class ColourWorkers;
class Decoder;
class Source;

class PictureReader {
public:
    // Recognises the kind of source's picture from its first bytes, opens its decoder and reads
    // the header, checking its sides against limits. Null on failure, with failure's Error and
    // Message saying why (an unknown kind, a damaged header, a side too long). source must
    // outlive the reader.
    static std::unique_ptr<PictureReader> Open(
        Source& source, platform::Color background, const PictureLimits& limits, PictureResult& failure);

    ~PictureReader();
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    const PictureHeader& Header() const { return header_; }
    // Whether the rows may be read here in order without the whole picture being held: the
    // decoder streams, and the picture is stored upright.
    bool Streams() const { return header_.Streams && header_.Orientation == 1; }
    // The picture as stored (before any turn).
    int Width() const { return header_.Width; }
    int Height() const { return header_.Height; }

    // Before the first row: the rows keep the numbers the file stores, shown as if they were
    // sRGB, in place of their conversion from the file's colour description.
    void KeepStoredColours() { managed_ = false; }

    // Decodes the next rows, up to count, into rows[0], rows[1], ...: Width() pixels each.
    // Returns how many, 0 once all are read, or -1 when the data is damaged or ends early
    // (Message() says how; no more rows then). Memory that cannot be had leaves by
    // std::bad_alloc.
    int ReadRows(std::uint32_t* const* rows, int count);
    int RowsRead() const;
    // After the last row: reads what the verdict on the file still needs (its end, where the
    // kind is judged there). False when that part is damaged.
    bool Finish();
    // The reason of the failure: one sentence with its full stop.
    const std::string& Message() const;

    // Before any ReadRows: the whole picture, every pixel set, turned upright; refused without
    // allocating when it would not fit in the limits' memory. A shortage met meanwhile is
    // reported, not thrown.
    PictureResult DecodeWhole();

private:
    PictureReader(Source& source, std::unique_ptr<Decoder> decoder, const PictureHeader& header,
        const PictureLimits& limits);
    // The conversion of the rows, made before the first of them.
    const ColourConversion& Colours();

    Source& source_;
    std::unique_ptr<Decoder> decoder_;
    PictureHeader header_;
    PictureLimits limits_;
    bool managed_ = true;
    std::unique_ptr<ColourConversion> colours_;
    std::unique_ptr<ColourWorkers> rowWorkers_; // for the rows read in order
};

} // namespace pictures
