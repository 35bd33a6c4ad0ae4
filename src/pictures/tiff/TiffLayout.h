// What a TIFF file's first directory says about its picture: size, turn, how its samples are
// stored and what they mean. Internal to the TIFF reader.
#pragma once

#include <cstdint>
#include <string>

#include <tiffio.h>

namespace pictures {

enum class TiffColours { Grey, Palette, Rgb, Cmyk };
enum class TiffAlpha { None, Unassociated, Associated };
// How the decoder reads the picture: row by row from strips whose pixels keep their samples
// together, a strip at a time from strips with one plane per sample, or a row of tiles at a time.
enum class TiffOrganisation { Scanlines, StripPlanes, Tiles };

struct TiffLayout {
    int Width = 0; // as stored, before the turn; clamped to the int range
    int Height = 0;
    int Orientation = 1; // the Orientation tag, numbered as EXIF numbers it; 1 when missing or invalid
    std::uint16_t Compression = COMPRESSION_NONE;
    TiffColours Colours = TiffColours::Grey;
    bool MinIsWhite = false; // grey levels stored inverted
    int Bits = 8; // per sample, 1 to 16, unsigned
    int SamplesPerPixel = 1;
    bool SeparatePlanes = false; // one plane per sample, in place of whole pixels together
    int Channels = 1; // colour samples at the start of a pixel: 1 (grey, palette), 3 (RGB), 4 (CMYK)
    TiffAlpha Alpha = TiffAlpha::None;
    int AlphaSample = 0; // the alpha sample's index in a pixel, when there is one
    TiffOrganisation Organisation = TiffOrganisation::Scanlines;
    int TileWidth = 0; // for Tiles
    int TileHeight = 0;
    // CMYK rows keep their ink amounts (C, M, Y, K bytes), for the loader to convert through the
    // file's CMYK profile; set by the reader, not by ReadTiffLayout.
    bool KeepsInks = false;
};

// Reads the layout from tiff's current directory, and asks libtiff's JPEG codec to turn YCbCr
// into RGB as it decodes. False with message (one sentence in the loader's words) when the
// picture is of a kind that is not shown, or the directory's fields contradict each other.
//
// Shown are unsigned samples of 1 to 16 bits in grey (either way up), palette, RGB and CMYK
// (inks CMYK), with any compression libtiff decodes but old-style JPEG, and YCbCr only inside
// JPEG compression. An extra sample is alpha when ExtraSamples says so; as libtiff itself takes
// it, an RGB picture's fourth sample of unspecified meaning, or with no ExtraSamples at all, is
// associated alpha. A palette picture's extra samples are not used.
bool ReadTiffLayout(TIFF* tiff, TiffLayout& layout, std::string& message);

} // namespace pictures
