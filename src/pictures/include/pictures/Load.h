// Picture files: loading BMP, JPEG, GIF, icon, PNG, WebP, TIFF, HEIF, AVIF and JPEG XL files
// into a Surface, and writing a Surface as a 24-bit BMP file (whole, or row by row through its
// header and row layout).
//
// Paths are UTF-8. Messages are one plain English sentence giving the reason, without the
// path (the caller names the file). Everything here is safe to call from several threads.
#pragma once

#include "Color.h"
#include "FileResult.h"
#include "Surface.h"
#include "pictures/Limits.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pictures {

enum class PictureError {
    None,
    FileMissing, // no such file (or a folder on the way does not exist)
    Unreadable, // permission denied, a folder, a read error
    Empty, // a file of zero bytes
    UnsupportedKind, // not a kind that opens, by its content, whatever its name
    Damaged, // the right kind, but a bad header, truncated data or no image in it
    TooLarge, // a side over the limit
    OutOfMemory, // more memory than there is, by the header's count or when it was asked for
};

struct PictureResult {
    platform::Surface Image; // the picture, 0x00BBGGRR; empty (0 x 0) on failure
    PictureError Error = PictureError::None;
    std::string Message; // empty on success
    bool Ok() const { return Error == PictureError::None; }
};

// Loads the picture at path. The kind is taken from the file's content, never from its
// name: a JPEG named .bmp loads, a file of no kind that opens is refused as UnsupportedKind,
// named by what it is when that shows. A GIF gives its first frame at the full canvas size;
// an icon gives its largest image (the first of equal ones); a picture is turned upright as
// its orientation data asks (EXIF, TIFF, HEIF, JPEG XL; 5 to 8 exchange width and height).
// Transparent and semi-transparent pixels are blended over background, and the pixels a file
// leaves unset (those a run-length coded bitmap skips, those outside a GIF's first frame) are
// background; a file whose data ends before its picture does is refused. The size read from
// the header is checked against limits before anything is decoded: the sides, and the memory
// the file, the surface and the decoder take together.
PictureResult LoadPicture(const std::string& path, platform::Color background = platform::White,
    const PictureLimits& limits = CurrentPictureLimits());

// LoadPicture's two halves. ReadPictureFile reads the whole file into data with the checks
// made before its content is looked at (missing, unreadable, a folder, empty, larger than the
// memory there is): on failure the result says why and data is empty. LoadPictureData then
// recognises and decodes a file's content held in memory, from a file or from elsewhere
// (standard input).
PictureResult ReadPictureFile(
    const std::string& path, QByteArray& data, const PictureLimits& limits = CurrentPictureLimits());
PictureResult LoadPictureData(const QByteArray& data, platform::Color background = platform::White,
    const PictureLimits& limits = CurrentPictureLimits());
PictureResult LoadPictureData(const unsigned char* data, std::size_t size,
    platform::Color background = platform::White, const PictureLimits& limits = CurrentPictureLimits());

// Writes surface as a standard uncompressed Windows bitmap: 54-byte header, 24 bits per
// pixel, bottom-up rows padded to 4 bytes, the surface's exact size and colours. The file
// is written beside path under a temporary name and renamed over path only when complete,
// so a failure never leaves a partial file there; an existing file keeps its permissions.
// An empty (0-pixel) surface is refused, since a bitmap cannot hold it.
platform::FileResult WriteBmp24(const std::string& path, const platform::Surface& surface);

// The layout WriteBmp24 writes, for writers that produce a bitmap's rows one at a time:
// the header, then row y of the picture at Bmp24HeaderBytes + (height - 1 - y) * stride.
inline constexpr std::size_t Bmp24HeaderBytes = 54;
// Bytes from one stored row to the next: 3 per pixel, padded with zeros to a multiple of 4.
std::uint64_t Bmp24Stride(int width);
// The reason WriteBmp24 refuses a width x height picture (empty, or over 4 GiB as a file),
// or nothing when it can be written.
std::optional<platform::FileResult> Bmp24Refusal(int width, int height);
// The bytes before the rows, for a picture Bmp24Refusal accepts.
std::array<unsigned char, Bmp24HeaderBytes> Bmp24Header(int width, int height);
// One row of 0x00BBGGRR colours as the bitmap stores it: B, G, R per pixel, 3 * width bytes
// written at out, no padding.
void PackBgrRow(const std::uint32_t* colours, int width, unsigned char* out);

} // namespace pictures
