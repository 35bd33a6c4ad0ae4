// Reading an uncompressed bitmap file row by row, top row first, after checking its header
// against the file's real length.
#pragma once

#include "ConvertBMPtoJPG.h"

#include <cstdint>

namespace quilmarrow {

enum class BmpPixelOrder { Bgr, Bgrx }; // bytes in memory per pixel, as stored in the file

struct BmpLayout {
    int Width = 0; // pixels, 1 to 65500
    int Height = 0; // pixels, 1 to 65500
    bool BottomUp = true; // the file's first row is the image's bottom row
    int BytesPerPixel = 3; // 3 or 4
    BmpPixelOrder Order = BmpPixelOrder::Bgr;
    std::uint64_t PixelOffset = 0; // file offset of the first stored row
    std::uint64_t Stride = 0; // bytes from one stored row to the next (padded to 4)
    // The resolution the header records, across and down; 0 when it records none.
    std::uint32_t PixelsPerMetreX = 0;
    std::uint32_t PixelsPerMetreY = 0;
};

// Validates the header read from the open descriptor fd (a regular file of fileSize bytes).
// Returns QM_OK and fills layout, or QM_ERR_NOT_BMP / QM_ERR_UNSUPPORTED / QM_ERR_TOO_LARGE /
// QM_ERR_TRUNCATED / QM_ERR_OPEN_SOURCE (a read error).
int ReadBmpLayout(int fd, std::uint64_t fileSize, BmpLayout& layout);

// Reads image row y (0 = top) into out, which holds Width * BytesPerPixel bytes.
// Returns QM_OK, or QM_ERR_TRUNCATED when the file ends early (it may have shrunk since the
// header was checked), or QM_ERR_OPEN_SOURCE on a read error.
int ReadBmpRow(int fd, const BmpLayout& layout, int y, unsigned char* out);

} // namespace quilmarrow
