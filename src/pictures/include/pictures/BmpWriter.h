// Writing a surface as a 24-bit BMP file, whole or row by row through its header and row
// layout.
#pragma once

#include "FileResult.h"
#include "Surface.h"
#include "pictures/DrawingStyle.h"
#include "pictures/RowWriter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictures {

// Writes surface as a standard uncompressed Windows bitmap: 54-byte header, 24 bits per
// pixel, bottom-up rows padded to 4 bytes, the surface's exact size and colours, 96 dpi. The file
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
// The bytes before the rows, for a picture Bmp24Refusal accepts, recording pixelsPerMetre
// across and down.
std::array<unsigned char, Bmp24HeaderBytes> Bmp24Header(
    int width, int height, std::uint32_t pixelsPerMetre = PixelsPerMetre(DefaultDpi));
// One row of 0x00BBGGRR colours as the bitmap stores it: B, G, R per pixel, 3 * width bytes
// written at out, no padding.
void PackBgrRow(const std::uint32_t* colours, int width, unsigned char* out);

// WriteBmp24's bytes for a black and white picture given row by row (a sketch's result), into
// fd. positioned: fd is a new regular file that may be written at any offset, and the rows go
// straight to their places, a block at a time; otherwise (a pipe) everything goes out strictly
// in order, and since a bitmap stores its bottom row first, the rows are held back as one bit
// per pixel (set for White, each colour Black or White) until Finish(). style: the resolution
// in the header and the colour Black is written in (its TransparentPaper is ignored).
class BmpRowWriter final : public RowWriter {
public:
    BmpRowWriter(int fd, bool positioned, int width, int height, const DrawingStyle& style = {});

    bool Start() override;
    bool WriteRow(const std::uint32_t* colours) override;
    bool Finish() override;

private:
    int fd_;
    bool positioned_;
    int width_;
    int height_;
    std::size_t stride_;
    DrawingStyle style_;
    int nextRow_ = 0;
    // Positioned: rows collect in a block laid out as in the file (its bottom row first) and
    // go out in one write when the block is full. blockRows_ rows make about a megabyte.
    int blockRows_ = 1;
    std::vector<unsigned char> block_;
    std::vector<std::uint32_t> inked_; // a row with Black turned into the ink, when that is not Black
    // In order: the rows as one bit per pixel (set for white), top row first.
    std::size_t bitStride_ = 0;
    std::vector<unsigned char> bits_;
};

} // namespace pictures
