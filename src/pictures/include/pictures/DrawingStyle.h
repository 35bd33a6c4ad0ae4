// How a black and white drawing (a sketch's result) is written by each kind's row writer, and
// the one rule between the two units files record a resolution in:
//   - dots per inch: a JPEG's JFIF density, an SVG's size, a PDF's page;
//   - pixels per metre: a BMP's header, a PNG's pHYs chunk.
#pragma once

#include "Color.h"
#include "Numbers.h"

#include <cstdint>
#include <optional>

namespace pictures {

inline constexpr int DefaultDpi = 96; // what every bitmap the program wrote has always said
inline constexpr int MaxDpi = 65535; // the most a JFIF density holds

// Pixels per metre for dpi (1 to MaxDpi): dpi / 0.0254 to the nearest whole number, halves to
// even. 72 -> 2835, 96 -> 3780, 300 -> 11811.
inline std::uint32_t PixelsPerMetre(int dpi) {
    return static_cast<std::uint32_t>(platform::RoundHalfEven(dpi / 0.0254));
}

// Dots per inch for pixelsPerMetre, to the nearest whole number (halves to even): 3780 -> 96.
// Empty for 0 (a file that records no resolution) and where it falls outside 1 to MaxDpi.
inline std::optional<int> DotsPerInch(std::uint32_t pixelsPerMetre) {
    const double dpi = platform::RoundHalfEven(pixelsPerMetre * 0.0254);
    if (dpi < 1 || dpi > MaxDpi)
        return std::nullopt;
    return static_cast<int>(dpi);
}

struct DrawingStyle {
    int Dpi = DefaultDpi; // 1 to MaxDpi, recorded in the file
    platform::Color Ink = platform::Black; // the colour the drawing's black is written in
    // The paper (white) transparent, where the kind can say so: a PNG's tRNS chunk. BMP and
    // JPEG files have no transparency; their writers ignore it.
    bool TransparentPaper = false;
};

} // namespace pictures
