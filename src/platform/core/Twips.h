// Twips: 1/1440 inch. The program works at 96 dots per inch, so 15 twips make one pixel.
#pragma once

namespace platform {

inline constexpr int TwipsPerPixel = 15;

constexpr double PixelsFromTwips(double twips) {
    return twips / TwipsPerPixel;
}
constexpr double TwipsFromPixels(double pixels) {
    return pixels * TwipsPerPixel;
}

} // namespace platform
