// The EXIF orientation of a PNG file: the Orientation tag of its eXIf chunk, when that comes
// before the image data. Internal to the PNG reader.
#pragma once

namespace pictures {

class Source;

// The orientation the PNG file in source asks for, 1 to 8 as EXIF numbers them: the first
// eXIf chunk before the first IDAT chunk, read by ExifTiffOrientation. 1 when there is none,
// when its checksum fails (libpng drops such a chunk too), or when the tag is missing or
// damaged. The chunks are walked at offsets, from the head where they lie in it; the position
// of reading in order stays. decided, when given, tells whether the file held enough to say:
// false when it ended (or could not be read) before the first IDAT chunk.
int PngExifOrientation(Source& source, bool* decided = nullptr);

} // namespace pictures
