// TIFF files read through a stream, for the band readers. Internal to the picture code.
#pragma once

#include "PictureHeader.h"

#include <optional>

namespace platform {

class PictureStream;

// The header of the TIFF file in stream, its directory read wherever it lies (writers often put
// it after the picture's data, beyond the stream's head). Empty when it cannot be read.
std::optional<PictureHeader> ReadTiffHeader(PictureStream& stream);

} // namespace platform
