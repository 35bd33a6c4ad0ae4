// Writing a surface as a 24-bit BMP file, whole or row by row through its header and row
// layout.
#pragma once

#include "FileResult.h"
#include "Surface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pictures {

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
