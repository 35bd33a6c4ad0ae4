// The memory one job holds at its peak, estimated from the picture's header alone, so that
// a batch can plan how many jobs run at once before any picture is decoded.
#pragma once

#include "CliOptions.h"
#include "ResultWriter.h"
#include "pictures/Header.h"

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

// What a job's footprint needs to know of its picture, as it shows upright.
struct JobPicture {
    int Width = 0;
    int Height = 0;
    bool Streams = false; // read in order while it is sketched (pictures::PictureReader::Streams)
    // Bytes the decoder keeps for the whole picture meanwhile (the coefficients of a JPEG in
    // several scans, Qt's image beside the surface), beyond the picture itself.
    std::uint64_t DecoderBytes = 0;
    bool Transposed = false; // turned by a quarter after decoding: a second surface meanwhile
};

JobPicture JobPictureOf(const pictures::PictureHeader& header);

// Bytes one job holds at its peak for a picture of that kind, whose source holds heldBytes of
// the file meanwhile, with the settings and output given; up to the trace of an SVG or PDF,
// whose need is known only from the drawing. Without a picture: what every job holds, the held
// bytes, and sixteen times them besides (about what a JPEG takes once decoded).
std::uint64_t JobFootprint(const std::optional<JobPicture>& picture, std::uint64_t heldBytes,
    const SketchSettings& settings, const OutputSpec& output);

} // namespace cli
