// Loading a picture file whole into a Surface: BMP, JPEG, GIF, icon, PNG, WebP, TIFF, HEIF,
// AVIF and JPEG XL files (HEIF and JPEG XL when the build reads them).
//
// Paths are UTF-8. Messages are one plain English sentence giving the reason, without the
// path (the caller names the file). Everything here is safe to call from several threads.
#pragma once

#include "Color.h"
#include "pictures/Limits.h"
#include "pictures/Result.h"

#include <QByteArray>

#include <cstddef>
#include <string>

namespace pictures {

class Source;

// Loads the picture at path. The kind is taken from the file's content, never from its
// name: a JPEG named .bmp loads, a file of no kind that opens is refused as UnsupportedKind,
// named by what it is when that shows. A GIF gives its first frame at the full canvas size;
// an icon gives its largest image (the first of equal ones); a picture is turned upright as
// its orientation data asks (EXIF, TIFF, HEIF, JPEG XL; 5 to 8 exchange width and height).
// Transparent and semi-transparent pixels are blended over background, and the pixels a file
// leaves unset (those a run-length coded bitmap skips, those outside a GIF's first frame) are
// background; a file whose data ends before its picture does is refused. The size read from
// the header is checked against limits before anything is decoded: the sides, and the memory
// the source, the surface and the decoder take together. The file is read once, as its
// decoder asks for it, never copied whole.
PictureResult LoadPicture(const std::string& path, platform::Color background = platform::White,
    const PictureLimits& limits = CurrentPictureLimits());

// The same for a picture in any source (PictureReader::Open, then DecodeWhole).
PictureResult LoadPicture(Source& source, platform::Color background = platform::White,
    const PictureLimits& limits = CurrentPictureLimits());

// The same for a file's bytes held in memory.
PictureResult LoadPictureData(const unsigned char* data, std::size_t size,
    platform::Color background = platform::White, const PictureLimits& limits = CurrentPictureLimits());
inline PictureResult LoadPictureData(const QByteArray& data, platform::Color background = platform::White,
    const PictureLimits& limits = CurrentPictureLimits()) {
    return LoadPictureData(reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<std::size_t>(data.size()), background, limits);
}

} // namespace pictures
