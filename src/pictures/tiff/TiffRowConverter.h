// One row of a TIFF picture's decoded samples turned into the surface's colours, by the rules
// every reader follows (PixelConversion.h, CmykConversion.h). Internal to the TIFF reader.
//
// Samples of 1 to 16 bits become 8 bits to the nearest (v * 255 / (2^bits - 1)); grey stored
// min-is-white is inverted; a palette's 16-bit entries are reduced the same way, unless every
// entry is below 256, which libtiff and the viewers built on it take as an 8-bit palette.
// Unassociated alpha is blended over the background as BlendOver does; associated
// (premultiplied) alpha gives c + bg * (255 - a) / 255 to the nearest, at most 255, for each
// 8-bit colour sample c, that is the premultiplied colour laid over the background. CMYK
// pictures take unassociated alpha, whatever ExtraSamples says; those that keep their inks (no
// alpha then) give C, M, Y and K bytes, C in the low byte.
#pragma once

#include "Color.h"
#include "PlatformNames.h"
#include "TiffLayout.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pictures {

class TiffRowConverter {
public:
    // The most samples a pixel's conversion reads: four colour samples and alpha.
    static constexpr int MaxSlots = 5;

    // colormap: a palette picture's red, green and blue arrays of 1 << layout.Bits entries;
    // ignored for other pictures.
    TiffRowConverter(
        const TiffLayout& layout, const std::array<const std::uint16_t*, 3>& colormap, Color background);

    // The samples read, in slots: the colour samples, then alpha. Slot k is the pixel's sample
    // SampleOf(k).
    int Slots() const { return slots_; }
    int SampleOf(int slot) const { return SampleOf(layout_, slot); }
    static int SampleOf(const TiffLayout& layout, int slot) {
        return slot < layout.Channels ? slot : layout.AlphaSample;
    }
    // The slots a pixel of layout fills.
    static int SlotsOf(const TiffLayout& layout) {
        return layout.Channels + (layout.Alpha != TiffAlpha::None ? 1 : 0);
    }

    // Converts the first count pixels of a decoded row into out. With the pixels' samples
    // together, rows[0] is the row; with one plane per sample, rows[k] is slot k's plane's row.
    void Convert(const unsigned char* const* rows, int count, std::uint32_t* out);

private:
    // Slot's raw sample values of the first count pixels.
    void Unpack(const unsigned char* const* rows, int slot, int count, std::uint16_t* out) const;

    TiffLayout layout_;
    Color background_;
    int slots_ = 1;
    std::vector<std::uint8_t> eight_; // raw value to 8 bits
    std::vector<std::uint8_t> colourEight_; // the same, inverted for min-is-white grey
    std::vector<Color> palette_;
    std::array<std::vector<std::uint16_t>, MaxSlots> raw_; // one row's values per slot
};

} // namespace pictures
