// What the colour tests share: profiles made here by lcms2, a picture of samples that reaches
// every corner of its colours, the loader's decode of a file with and without colour management,
// and the independent transform to check it against: lcms2's tificc, run on a TIFF file of the
// stored samples with the profile given to it. Failures are GoogleTest failures.
#pragma once

#include "Surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace colourtest {

using Bytes = std::vector<unsigned char>;

// Display P3 (P3 primaries, D65, sRGB's curve), Adobe RGB (1998) (its primaries, gamma
// 563/256), grey of gamma 1.8, and a CMYK printer's profile: CMYK to Lab through a table from a
// simple ink model (inks of unequal strength, black darker than the three together).
Bytes DisplayP3();
Bytes AdobeRgb();
Bytes Grey18();
Bytes Cmyk();
// sRGB as lcms2 makes it, and as Qt has it.
Bytes LcmsSrgb();
Bytes QtSrgb();
// An RGB profile of H.273 primaries and transfer, made here from their published numbers
// (primaries 1, 9, 12; transfer 1, 13).
Bytes CodedProfile(int primaries, int transfer);

// Samples, Channels a pixel (1 grey, 3 R G B, 4 R G B A or C M Y K inks), rows top-down.
struct Samples {
    int Width = 0;
    int Height = 0;
    int Channels = 3;
    Bytes Values;
};

// Saturated and dark colours, greys, ramps; alpha from transparent to opaque when Channels is 4
// and alpha is asked for.
Samples Pattern(int width, int height, int channels);

// The picture the loader gives for a file's bytes, converted by its colour description or with
// its stored numbers kept; read whole, or (streamed) row by row through the reader.
platform::Surface Load(const std::string& file, bool managed, bool streamed = false);

// The surface's grey levels (its red channel) or R, G, B as samples.
Samples GreyOf(const platform::Surface& surface);
Samples RgbOf(const platform::Surface& surface);

// tificc's sRGB (perceptual, black-point compensation) of samples (grey, RGB or CMYK inks)
// under profile, as 0x00BBGGRR pixels.
std::vector<std::uint32_t> Tificc(const Samples& samples, const Bytes& profile);

// The largest difference of one channel between the surface and pixels.
int LargestDifference(const platform::Surface& surface, const std::vector<std::uint32_t>& pixels);
// The pixels of a surface, for comparing two surfaces.
std::vector<std::uint32_t> PixelsOf(const platform::Surface& surface);

// A fresh file name in the tests' temporary folder.
std::string TemporaryPath(const std::string& name);

} // namespace colourtest
