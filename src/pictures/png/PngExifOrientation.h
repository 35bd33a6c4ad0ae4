// The EXIF orientation of a PNG file: the Orientation tag of its eXIf chunk, when that comes
// before the image data. Internal to the picture code.
#pragma once

#include <cstddef>

namespace pictures {

// The orientation the PNG file data asks for, 1 to 8 as EXIF numbers them: the first eXIf
// chunk before the first IDAT chunk, read by ExifTiffOrientation. 1 when there is none, when
// its checksum fails (libpng drops such a chunk too), or when the tag is missing or damaged.
// decided, when given, tells whether data held enough to say: false when it ended before the
// first IDAT chunk (only the first part of a file was given).
int PngExifOrientation(const unsigned char* data, std::size_t size, bool* decided = nullptr);

} // namespace pictures
