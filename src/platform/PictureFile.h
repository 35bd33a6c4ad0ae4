// Picture files: loading BMP, JPEG, GIF and icon files into a Surface, writing a Surface as
// a 24-bit BMP file, and a private temporary file for the JPEG path.
//
// Paths are UTF-8. Messages are one plain English sentence giving the reason, without the
// path (the caller names the file). Everything here is safe to call from several threads.
#pragma once

#include "Color.h"
#include "Surface.h"

#include <cstdint>
#include <string>

namespace platform {

// The largest picture LoadPicture accepts, checked on the file's header before decoding:
// the sketch engine's coordinates are 16-bit, and 100 million pixels take 400 MB as a
// surface. Files over 1 GiB are refused before they are read.
inline constexpr int MaxPictureSide = 32767;
inline constexpr std::int64_t MaxPicturePixels = 100'000'000;
inline constexpr std::int64_t MaxPictureFileBytes = std::int64_t { 1 } << 30;

enum class PictureError {
    None,
    FileMissing, // no such file (or a folder on the way does not exist)
    Unreadable, // permission denied, a folder, a read error
    Empty, // a file of zero bytes
    UnsupportedKind, // not a BMP, JPEG, GIF or icon file by its content, whatever its name
    Damaged, // the right kind, but a bad header, truncated data or no image in it
    TooLarge, // over the limits above
};

struct PictureResult {
    Surface Image; // the picture, 0x00BBGGRR; empty (0 x 0) on failure
    PictureError Error = PictureError::None;
    std::string Message; // empty on success
    bool Ok() const { return Error == PictureError::None; }
};

// Loads the picture at path. The kind is taken from the file's content, never from its
// name: a JPEG named .bmp loads, a PNG named .jpg is refused as UnsupportedKind. A GIF gives
// its first frame at the full canvas size; an icon gives its largest image (the first of
// equal ones); a JPEG is turned upright as its EXIF Orientation tag asks (5 to 8 exchange
// width and height). Transparent and semi-transparent pixels are blended over background.
PictureResult LoadPicture(const std::string& path, Color background = White);

struct FileResult {
    bool Ok = true;
    int ErrorNumber = 0; // errno of the failing call, 0 if none applies
    std::string Message; // the reason, empty on success
};

// Writes surface as a standard uncompressed Windows bitmap: 54-byte header, 24 bits per
// pixel, bottom-up rows padded to 4 bytes, the surface's exact size and colours. The file
// is written beside path under a temporary name and renamed over path only when complete,
// so a failure never leaves a partial file there; an existing file keeps its permissions.
// An empty (0-pixel) surface is refused, since a bitmap cannot hold it.
FileResult WriteBmp24(const std::string& path, const Surface& surface);

// Removes a file; a file that is already gone counts as removed.
FileResult RemoveFile(const std::string& path);

// A new, empty file with a unique name in the system's temporary folder (TMPDIR, else
// /tmp), created exclusively with mode 0600 and removed when the object is destroyed.
class TemporaryFile {
public:
    // suffix: the name's ending, such as ".bmp". Check Ok() before using Path().
    explicit TemporaryFile(const std::string& suffix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Ok() const { return result_.Ok; }
    const FileResult& Result() const { return result_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    FileResult result_;
};

} // namespace platform
