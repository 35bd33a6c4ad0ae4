// The band readers of the kinds not yet moved onto the one reader interface (Decoder.h): a
// picture decoded a band of rows at a time, in order. Internal to the picture library.
#pragma once

#include "Color.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pictures {

class BandReader {
public:
    virtual ~BandReader() = default;

    // The picture's size in pixels, as it shows (band readers take only pictures stored
    // upright).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The rows decoded so far.
    virtual int RowsRead() const = 0;

    // Decodes the next rows, up to count, into rows[0], rows[1], ...: each Width() pixels whose
    // low three bytes are the colour (0x00BBGGRR once the top byte, which may hold anything,
    // is cleared), transparency already blended over the background. Returns how many rows,
    // 0 once all are read, or -1 when the data is damaged or ends early (Message() says how;
    // no more rows then).
    virtual int ReadRows(std::uint32_t* const* rows, int count) = 0;
    // After the last row: reads what follows the rows, to the file's end where the loader
    // would judge it. False when that part is damaged.
    virtual bool Finish() = 0;

    // The reason of the failure, as the loader words it: one sentence with its full stop.
    virtual const std::string& Message() const = 0;
};

} // namespace pictures
