// Whether a JPEG file's data reaches its end, judged on its marker structure alone.
#pragma once

#include <cstddef>

namespace platform {

// libjpeg decodes a JPEG cut short without failing, filling the rest with grey. A file is
// complete when the marker structure can be followed from the start of the first scan to
// an end-of-image marker. data holds the whole file, from its start-of-image marker.
bool JpegIsComplete(const unsigned char* data, std::size_t size);

} // namespace platform
