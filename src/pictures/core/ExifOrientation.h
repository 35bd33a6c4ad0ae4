// The EXIF Orientation tag of a JPEG file or of an EXIF block, and turning a picture upright by it.
//
// Only the Orientation tag (0x0112) of the first EXIF block's first directory is read; no
// other EXIF data is used. Every offset and count read from the file is checked against the
// data before it is followed, so damaged data reads as "no orientation".
#pragma once

#include "PlatformNames.h"
#include "Surface.h"

#include <cstddef>

namespace pictures {

// The orientation the JPEG file data asks for, 1 to 8 as EXIF numbers them. 1 (upright, as
// stored) when the data holds no EXIF block before its first frame, when the block is
// damaged, or when the tag is missing, of the wrong type or out of range.
// decided, when given, tells whether data held enough to say: false when it ended before the
// first frame header without an EXIF block (only the first part of a file was given).
int JpegExifOrientation(const unsigned char* data, std::size_t size, bool* decided = nullptr);

// The Orientation tag of an EXIF block's TIFF structure (from its byte-order mark on), as PNG's
// eXIf chunk and WebP's EXIF chunk hold it; 1 as above when it is missing or damaged.
int ExifTiffOrientation(const unsigned char* tiff, std::size_t size);

// Turns surface so that a picture stored with this orientation shows upright: 2 mirrors it
// left to right, 3 turns it half round, 4 mirrors it top to bottom, 5 mirrors it across the
// top-left to bottom-right diagonal, 6 turns it a quarter clockwise, 7 mirrors it across
// the other diagonal, 8 turns it a quarter anticlockwise. 5 to 8 exchange width and height.
// 1 and any other value leave it as it is.
void ApplyExifOrientation(Surface& surface, int orientation);

} // namespace pictures
