// A bitmap's uncompressed rows read from the source where they lie, a band of rows at a time,
// and converted straight into the caller's rows, top to bottom: rows stored bottom-up are read
// from the end of the file back. Each byte is read once; the rows of a source held in memory are
// converted from where they lie. Internal to the picture code.
#pragma once

#include "DibPixels.h"

#include <cstdint>
#include <vector>

namespace pictures {

class Source;

class DibBandRows {
public:
    // The rows of header, whose first stored row is at pixelsAt in source and all of which lie
    // in it (DibRowsFit).
    DibBandRows(Source& source, const DibHeader& header, std::uint64_t pixelsAt, DibRowConverter converter);

    // What is held while the rows are read: the band, for a source read from a file.
    static std::uint64_t HeldBytes(const Source& source, const DibHeader& header);

    // The next rows, up to count, into rows[0], rows[1], ...: how many, 0 once all are read, or
    // -1 when the file ends before them (it shrank) or a read fails.
    int ReadRows(std::uint32_t* const* rows, int count);

private:
    // The stored row of picture row y.
    std::uint64_t StoredRow(std::int64_t y) const {
        return static_cast<std::uint64_t>(header_.TopDown ? y : header_.Height - 1 - y);
    }
    // Reads the band that starts at picture row y; false when the file does not give it whole.
    bool ReadBand(std::int64_t y);

    Source& source_;
    const DibHeader header_;
    const std::uint64_t pixelsAt_;
    const DibRowConverter converter_;
    const std::uint64_t stride_;
    const std::int64_t bandRows_;
    std::vector<unsigned char> band_;
    std::int64_t bandFirst_ = 0; // the picture rows the band holds, from bandFirst_ on
    std::int64_t bandCount_ = 0;
    std::int64_t next_ = 0;
    bool failed_ = false;
};

} // namespace pictures
