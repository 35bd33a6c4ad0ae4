// CMYK to RGB by one rule for every reader: the one CMYK JPEG files have always been shown by
// (Qt's JPEG reader). Colour profiles are not applied. Internal to the picture code.
#pragma once

#include "Color.h"
#include "PlatformNames.h"

namespace pictures {

// Samples as CMYK JPEG files hold them once libjpeg has decoded them (Adobe's convention: 255
// is no ink, 0 full ink): cyan, magenta and yellow each scaled by black, truncated.
constexpr Color RgbOfAdobeCmyk(int c, int m, int y, int k) {
    return Rgb(c * k / 255, m * k / 255, y * k / 255);
}

// Ink amounts as TIFF files hold them (0 is no ink, 255 full ink): the same inks give the
// same colour as in a JPEG file.
constexpr Color RgbOfInks(int c, int m, int y, int k) {
    return RgbOfAdobeCmyk(255 - c, 255 - m, 255 - y, 255 - k);
}

} // namespace pictures
