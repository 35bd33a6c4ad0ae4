// The memory one job holds at its peak, estimated from the picture's header alone, so that
// a batch can plan how many jobs run at once before any picture is decoded.
#pragma once

#include "CliOptions.h"

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

struct PictureHeader {
    int Width = 0;
    int Height = 0;
    bool Streams = false; // a band reader takes it (pictures::StartBandReader): decoded in order
    // Bytes the decoder keeps for the whole picture meanwhile (the coefficients of a JPEG in
    // several scans, Qt's image beside the surface), beyond the picture itself.
    std::uint64_t DecoderBytes = 0;
    bool Transposed = false; // turned by a quarter after decoding: a second surface meanwhile
};

// The size and kind of decoding of the picture whose file starts with data (the first bytes
// of the file, enough to hold its headers); empty when they cannot be read from it.
std::optional<PictureHeader> ReadPictureHeader(const std::string& data);

// Bytes one job holds at its peak for a picture of header, held whole in fileBytes, with the
// settings and output kind given. Without a header: what every job holds, the file, and
// sixteen times the file besides (about what a JPEG takes once decoded).
std::uint64_t JobFootprint(const std::optional<PictureHeader>& header, std::uint64_t fileBytes,
    const SketchSettings& settings, OutputKind kind);

// JobFootprint for the file at path; reads its first bytes.
std::uint64_t JobFootprintOf(const std::string& path, const SketchSettings& settings, OutputKind kind);

} // namespace cli
