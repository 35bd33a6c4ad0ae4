// Files of each kind with a colour description, written in memory (or through a temporary
// file) by that kind's own library: the samples (ColourFixtures.h) and an ICC profile, or coded
// primaries and transfer where the kind has them. Failures are GoogleTest failures.
#pragma once

#include "ColourFixtures.h"

#include <string>

namespace colourtest {

// H.273 primaries and transfer; 0 for none.
struct Coded {
    int Primaries = 0;
    int Transfer = 0;
};

// Grey, RGB or CMYK samples (stored with Adobe's inverted convention, the Adobe marker written),
// at quality 95.
std::string JpegFile(const Samples& samples, const Bytes& profile);
// Grey, RGB or RGBA; a cICP chunk (full range) when coded is given.
std::string PngFile(const Samples& samples, const Bytes& profile, Coded coded = {});
// Grey, RGB or CMYK inks, uncompressed.
std::string TiffFile(const Samples& samples, const Bytes& profile);
// RGB, lossless, the profile in an ICCP chunk.
std::string WebpFile(const Samples& samples, const Bytes& profile);
// RGB through HEVC at a high quality, with colr 'prof' or 'nclx'.
std::string HeifFile(const Samples& samples, const Bytes& profile, Coded coded = {});
// RGB, lossless.
std::string JxlFile(const Samples& samples, const Bytes& profile);

} // namespace colourtest
