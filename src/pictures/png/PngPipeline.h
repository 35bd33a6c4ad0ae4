// A band reader for the plain PNG files photographs and screenshots are saved as (8-bit grey,
// grey with alpha, RGB or RGBA, not interlaced, without palette or tRNS), whose image data is
// inflated on a thread of its own while the reader's thread unfilters and converts the rows:
// libpng does both on one thread, and inflating alone takes most of its time. Internal to the
// PNG reader.
//
// The pipeline takes a file only as far as it is plainly sound: every chunk's checksum right,
// only ancillary chunks beside IHDR, IDAT and IEND, the image data exactly the rows with its
// own checksum right, IEND at the end. At anything else it hands over to libpng's band reader
// over the same file from its start, which skips the rows already given and decides: the
// rows, the verdict and its message are libpng's whenever the pipeline has not given them.
#pragma once

#include "Color.h"
#include "LegacyBands.h"
#include "PlatformNames.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace pictures {

class Source;

// The most bytes the pipeline holds for a picture of that width, beyond libpng's own.
std::uint64_t PngPipelineBytes(int width);

// libpng's band reader over stream from its start, started: never null; one that could not
// start fails its first ReadRows with its Message().
using StartLibpngBands = std::function<std::unique_ptr<BandReader>()>;

// The pipeline over stream (nothing read from it yet), which must outlive it. Null when the
// head shows a file the pipeline does not take or its thread cannot start.
std::unique_ptr<BandReader> StartPngPipeline(Source& stream, Color background, StartLibpngBands startLibpng);

} // namespace pictures
