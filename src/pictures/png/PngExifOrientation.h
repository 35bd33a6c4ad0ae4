// The EXIF orientation of a PNG file, from the chunks before its image data: an eXIf chunk,
// ImageMagick's raw EXIF profile in a text chunk, or XMP's tiff:Orientation. Internal to the
// PNG reader.
#pragma once

namespace pictures {

class Source;

// The orientation the PNG file in source asks for, 1 to 8 as EXIF numbers them, from the
// chunks before the first IDAT chunk, of which only intact ones count (libpng drops an
// ancillary chunk whose checksum fails). The first eXIf chunk wins, read by
// ExifTiffOrientation; without one, the first "Raw profile type exif" text chunk (tEXt, zTXt or
// iTXt: the block as hexadecimal digits, after lines with its name and length); without that,
// the first iTXt chunk "XML:com.adobe.xmp" (XmpOrientation). 1 when none of them gives one,
// or the tag is missing or damaged. Text chunks over a megabyte are not looked into. The
// chunks are walked at offsets, from the head where they lie in it; the position of reading
// in order stays. decided, when given, tells whether the file held enough to say: false when
// it ended (or could not be read) before the first IDAT chunk.
int PngExifOrientation(Source& source, bool* decided = nullptr);

} // namespace pictures
