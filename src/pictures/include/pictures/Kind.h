// The kinds of picture file, recognised from their first bytes, never from their names.
#pragma once

#include <cstddef>
#include <string>

namespace pictures {

enum class PictureKind { Bmp, Jpeg, Gif, Icon, Png, WebP, Tiff, Heif, Avif, JpegXl, Unknown };

// The kind of the file whose first bytes are data (16 are enough; fewer read as Unknown when
// they do not decide it). A HEIF file whose brands name AVIF is Avif.
PictureKind RecognisePictureKind(const unsigned char* data, std::size_t size);

// The kind's name as messages use it: "BMP", "JPEG", "GIF", "icon", "PNG", "WebP", "TIFF",
// "HEIF", "AVIF", "JPEG XL".
const char* PictureKindName(PictureKind kind);

// For a file of no kind that can be opened: one sentence saying what it is when its first
// bytes tell ("It is an SVG drawing, which cannot be opened."), else that it is no picture
// file of a kind that can be opened. With its full stop.
std::string UnopenableKindMessage(const unsigned char* data, std::size_t size);

} // namespace pictures
