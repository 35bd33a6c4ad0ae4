// What opening or decoding a picture gives: the picture, or why there is none.
//
// Messages are one plain English sentence giving the reason, with its full stop and without
// the path (the caller names the file).
#pragma once

#include "Surface.h"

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

} // namespace pictures
