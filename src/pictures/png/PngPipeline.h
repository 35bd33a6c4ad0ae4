// Rows of the plain PNG files photographs and screenshots are saved as (8-bit or 16-bit grey,
// grey with alpha, RGB or RGBA, not interlaced, without palette or tRNS), whose image data is
// inflated on a thread of its own while the caller's thread unfilters and converts the rows:
// libpng does both on one thread, and inflating alone takes most of its time. 16-bit samples
// become 8 bits to the nearest (EightBitsOf), as libpng's scaling makes them. Internal to the
// PNG reader.
//
// The pipeline takes a file only as far as it is plainly sound: every chunk's checksum right,
// only ancillary chunks beside IHDR, IDAT and IEND, the image data exactly the rows with its
// own checksum right, IEND at the end. At anything else it stops and says so, and libpng
// decides: the rows, the verdict and its message are libpng's whenever the pipeline has not
// given them. It reads the file at offsets of its own, from its start, so that libpng's
// reading in order is left where it was.
#pragma once

#include "Color.h"
#include "PlatformNames.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace pictures {

class Source;

// The most bytes the pipeline holds for the file in source, beyond libpng's own, when it takes
// the file as far as its head shows; empty when it does not.
std::optional<std::uint64_t> PngPipelineBytes(const Source& source);

class PngPipeline {
public:
    virtual ~PngPipeline() = default;

    // The next rows, up to count, into rows[0], rows[1], ...: each the picture's width in
    // pixels, 0x00BBGGRR, transparency blended over the background. Returns how many: count,
    // or fewer only once the last row is given or where the pipeline doubts the file (RowsRead()
    // short of the height), after which it gives no more.
    virtual int ReadRows(std::uint32_t* const* rows, int count) = 0;
    virtual int RowsRead() const = 0;
    // After the last row: whether the whole file, to IEND, is as the pipeline takes it.
    virtual bool Sound() = 0;
};

// The pipeline over source, inflating on its thread, when PngPipelineBytes(source) is set; null when
// it does not or the thread cannot start. source must outlive it; the thread ends with it.
std::unique_ptr<PngPipeline> StartPngPipeline(Source& source, Color background);

} // namespace pictures
