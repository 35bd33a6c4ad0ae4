// The writer of a sketch result, row by row, top row first, as a BMP, PNG or JPEG file: the
// picture library's writer of that kind, so the same bytes whether the rows come from a picture
// sketched whole or from one sketched while it is decoded, and the window's bytes for the same
// result. A result holds only black and white.
#pragma once

#include "CliOptions.h"
#include "pictures/RowWriter.h"

#include <memory>
#include <string>

namespace cli {

// Where a job's result goes, and how it is written.
struct OutputSpec {
    std::string Path; // "-" for standard output
    OutputKind Kind = OutputKind::Bmp;
    int Quality = pictures::JpegDefaultQuality; // JPEG only
    DrawingSettings Drawing;
};

// A writer of a width x height result (both at least 1) into fd, of output's raster kind (BMP,
// JPEG or PNG) with its style. positioned: fd is a new regular file that may be written at any
// offset (a BMP's rows then go straight to their places); otherwise everything goes out strictly
// in order (a pipe).
std::unique_ptr<pictures::RowWriter> MakeResultWriter(
    const OutputSpec& output, int fd, bool positioned, int width, int height);

} // namespace cli
