// A bitmap's pixels as 0x00BBGGRR colours: uncompressed rows converted one at a time, and
// run-length codes followed in order into a whole picture. Internal to the picture code.
#pragma once

#include "DibHeader.h"
#include "PlatformNames.h"
#include "Surface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

class OrderedBytes;

// Whether the uncompressed rows, from pixelsAt on, lie whole in the size bytes from the
// header's first byte on (the last row needs no padding).
bool DibRowsFit(const DibHeader& header, std::uint64_t pixelsAt, std::uint64_t size);

// Converts stored rows of uncompressed pixels: palette indexes through the palette
// (ReadDibPalette's), masked channels scaled to 8 bits to the nearest, and alpha, when the
// header has it, blended over the background.
class DibRowConverter {
public:
    DibRowConverter(const DibHeader& header, std::vector<Color> palette, Color background);

    // The stored row whose first byte is at row, as header.Width colours at out.
    void operator()(const unsigned char* row, std::uint32_t* out) const;

private:
    // A masked channel's value as 8 bits, to the nearest: v * 255 / Max never lies halfway
    // between two integers (Max is odd). Channels up to 16 bits wide go through a table.
    class ChannelScale {
    public:
        ChannelScale() = default;
        explicit ChannelScale(const DibChannel& channel);
        int operator()(std::uint32_t pixel) const {
            const std::uint32_t v = (pixel & channel_.Mask) >> channel_.Shift;
            if (channel_.Max == 255)
                return static_cast<int>(v);
            if (!table_.empty())
                return table_[v];
            return Scaled(v);
        }

    private:
        int Scaled(std::uint64_t v) const {
            return channel_.Max == 0 ? 0 : static_cast<int>((v * 255 + channel_.Max / 2) / channel_.Max);
        }

        DibChannel channel_;
        std::vector<std::uint8_t> table_;
    };

    template <class PixelAt> void Masked(const unsigned char* row, std::uint32_t* out, PixelAt pixelAt) const;

    std::size_t width_;
    int bits_;
    bool plain_; // 24 bits, or 32 bits of blue, green, red and a byte not used
    bool alpha_;
    std::vector<Color> palette_;
    Color background_;
    ChannelScale red_, green_, blue_, alphaScale_;
};

// RLE8, RLE4 or RLE24 codes read in order from codes, into surface (the header's size; what it
// holds before does not matter). The pixels the codes skip (by a move, or by ending a row or
// the picture early) are background, each row set only once the codes reach it, so that codes
// refused early leave the rest of the surface untouched. EndsEarly when the codes stop before
// the end-of-picture code and the last row; Damaged when a run or a move leaves the picture.
DibVerdict DecodeDibRunLength(const DibHeader& header, const std::vector<Color>& palette, OrderedBytes& codes,
    Color background, Surface& surface);

} // namespace pictures
