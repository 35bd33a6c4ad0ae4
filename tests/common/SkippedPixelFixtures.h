// Pictures whose files do not set every pixel themselves: run-length coded bitmaps whose moves,
// early row ends and early end skip pixels (those are the background), and a bitmap and a GIF
// cut short (those are refused). Shared by the readers', the window's and the companion's tests.
#pragma once

#include "DibBuilder.h"
#include "GifBuilder.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace testfixtures {

struct SkippedPixels {
    const char* Name;
    std::string Bytes;
    // The picture, top row first: a hexadecimal digit is that palette index, '.' the background.
    // Empty for a file that is refused.
    std::vector<std::string> Rows;
};

// The palette of the bitmaps below.
inline std::vector<testdib::Rgb> SkippedPixelsPalette() {
    return testdib::Palette(16);
}

inline std::string RunLengthBitmap(int bitCount, const std::string& codes) {
    testdib::Dib dib;
    dib.Width = 6;
    dib.Height = 4;
    dib.BitCount = bitCount;
    dib.Compression = bitCount == 8 ? 1 : 2;
    dib.ColoursUsed = 16;
    dib.Palette = SkippedPixelsPalette();
    dib.Pixels = codes;
    return testdib::BmpFile(dib);
}

inline std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// Rows are stored from the bottom: a run, pixels as they are (padded to an even count), the
// row's early end, a run, a move right and up, a run, an early end, a move right, a run, and
// the picture's early end.
inline const std::string Rle8Codes
    = Bytes({ 3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 2, 5, 0, 2, 3, 1, 1, 6, 0, 0, 0, 2, 1, 0, 4, 7, 0, 1 });
inline const std::string Rle4Codes = Bytes(
    { 3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 2, 0x66, 0, 2, 3, 1, 1, 0x70, 0, 0, 0, 2, 1, 0, 4, 0x89, 0, 1 });

// The RLE8 bitmap cut inside its codes, before it ends.
inline std::string Rle8CutShort() {
    return RunLengthBitmap(8, Rle8Codes.substr(0, 16));
}

// A GIF of two frames, cut inside the first frame's image data.
inline std::string GifCutInItsFirstFrame() {
    testgif::Frame frame;
    frame.Width = 20;
    frame.Height = 10;
    for (int i = 0; i < 200; ++i)
        frame.Indexes.push_back(static_cast<std::uint8_t>((i * 7) % 16));
    const std::string whole = testgif::GifFile(20, 10, testgif::Colours(16), { frame, frame });
    const std::size_t firstData = whole.find(',') + 10;
    return whole.substr(0, firstData + 30);
}

inline std::vector<SkippedPixels> SkippedPixelFiles() {
    return {
        { "RLE8 with moves and early ends", RunLengthBitmap(8, Rle8Codes),
            { ".7777.", ".....6", "55....", "111234" } },
        { "RLE4 with moves and early ends", RunLengthBitmap(4, Rle4Codes),
            { ".8989.", ".....7", "66....", "121345" } },
        { "RLE8 cut short", Rle8CutShort(), {} },
        { "GIF cut short in its first frame", GifCutInItsFirstFrame(), {} },
    };
}

} // namespace testfixtures
