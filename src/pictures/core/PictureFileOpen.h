// Opening a picture file for reading, with the checks every reader makes before its content
// is looked at. Internal to the picture code.
#pragma once

#include "pictures/Load.h"

#include <cstdint>
#include <string>

namespace pictures {

struct OpenedPictureFile {
    int Fd = -1; // open for reading, the caller's to close; -1 on failure
    std::uint64_t Size = 0;
    PictureError Error = PictureError::None;
    std::string Message; // the reason, empty on success
};

// Opens path without waiting (a FIFO or a device named as the picture is refused at once
// instead of blocking), and takes it only when it is a regular file that is not empty.
OpenedPictureFile OpenPictureFile(const std::string& path);

// Reads size bytes at offset, carrying on after short and interrupted reads: how many were
// read (fewer only at the end of the file), or -1 with errno set.
std::ptrdiff_t ReadFully(int fd, unsigned char* out, std::size_t size, std::uint64_t offset);

} // namespace pictures
