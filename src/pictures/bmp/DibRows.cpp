/*
 * Checks that a bitmap's uncompressed rows lie within the bytes at hand, and converts them one
 * stored row at a time. The converter settles the layout and builds its channel tables when
 * constructed; a call then changes none of its members. It checks no bounds itself, so the row
 * must hold DibRowBytes of the header, out must have room for the width, and the palette must have
 * an entry for every index the bits can give.
 */
#include "DibPixels.h"

#include "ByteOrder.h"
#include "PixelConversion.h"

#include <utility>

namespace pictures {

bool DibRowsFit(const DibHeader& header, std::uint64_t pixelsAt, std::uint64_t size) {
    // Counted without a product that could overflow.
    const std::uint64_t stride = DibStride(header);
    const std::uint64_t rowBytes = DibRowBytes(header);
    // Each test guards the subtraction in the next, so nothing wraps below zero. With pixelsAt 54,
    // 3 rows, stride 8 and 6 bytes a row, size 76 leaves 16 / 8 = 2 further rows, which is enough;
    // size 75 leaves 15 / 8 = 1 and fails.
    return pixelsAt <= size && size - pixelsAt >= rowBytes
        && static_cast<std::uint64_t>(header.Height - 1) <= (size - pixelsAt - rowBytes) / stride;
}

DibRowConverter::ChannelScale::ChannelScale(const DibChannel& channel)
    : channel_(channel) {
    // A Max of 31 gives 32 entries, where 16 becomes (16 * 255 + 15) / 31 = 132. A Max of 0 gives
    // the single entry 0, so an absent channel reads as 0. Wider channels are computed for each
    // pixel instead, which keeps the table at 65536 entries or fewer.
    if (channel.Max != 255 && channel.Max <= 0xFFFF) {
        table_.resize(std::size_t { channel.Max } + 1);
        for (std::uint32_t v = 0; v <= channel.Max; ++v)
            table_[v] = static_cast<std::uint8_t>(Scaled(v));
    }
}

DibRowConverter::DibRowConverter(const DibHeader& header, std::vector<Color> palette, Color background)
    : width_(static_cast<std::size_t>(header.Width))
    , bits_(header.BitCount)
    , plain_(header.BitCount == 24
          || (header.BitCount == 32 && !header.HasAlpha && header.Channels[0].Mask == 0xFF0000
              && header.Channels[1].Mask == 0xFF00 && header.Channels[2].Mask == 0xFF))
    , alpha_(header.HasAlpha)
    , palette_(std::move(palette))
    , background_(background) {
    // The other layouts never reach Masked, so their scales stay empty.
    if (!plain_ && (bits_ == 16 || bits_ == 32)) {
        red_ = ChannelScale(header.Channels[0]);
        green_ = ChannelScale(header.Channels[1]);
        blue_ = ChannelScale(header.Channels[2]);
        if (alpha_)
            alphaScale_ = ChannelScale(header.Channels[3]);
    }
}

template <class PixelAt>
void DibRowConverter::Masked(const unsigned char* row, std::uint32_t* out, PixelAt pixelAt) const {
    if (!alpha_) {
        for (std::size_t x = 0; x < width_; ++x) {
            const std::uint32_t v = pixelAt(row, x);
            out[x] = Rgb(red_(v), green_(v), blue_(v));
        }
        return;
    }
    for (std::size_t x = 0; x < width_; ++x) {
        const std::uint32_t v = pixelAt(row, x);
        out[x] = BlendOver(red_(v), green_(v), blue_(v), alphaScale_(v), background_);
    }
}

void DibRowConverter::operator()(const unsigned char* row, std::uint32_t* out) const {
    switch (bits_) {
    case 24:
        for (std::size_t x = 0; x < width_; ++x) {
            const unsigned char* bgr = row + 3 * x;
            out[x] = Rgb(bgr[2], bgr[1], bgr[0]);
        }
        return;
    case 32:
        if (plain_) {
            for (std::size_t x = 0; x < width_; ++x) {
                const unsigned char* bgrx = row + 4 * x;
                out[x] = Rgb(bgrx[2], bgrx[1], bgrx[0]);
            }
        } else {
            Masked(row, out, [](const unsigned char* r, std::size_t x) { return LittleEndian32(r, 4 * x); });
        }
        return;
    case 16:
        Masked(row, out, [](const unsigned char* r, std::size_t x) { return LittleEndian16(r, 2 * x); });
        return;
    case 8:
        for (std::size_t x = 0; x < width_; ++x)
            out[x] = palette_[row[x]];
        return;
    default: {
        // The leftmost pixel in the byte's highest bits.
        const unsigned bits = static_cast<unsigned>(bits_);
        const unsigned perByte = 8 / bits;
        const unsigned valueMask = (1u << bits) - 1;
        for (std::size_t x = 0; x < width_; ++x) {
            // The bits must divide 8 evenly, so that no pixel straddles two bytes. At 4 bits, x =
            // 3 lies in byte 1 with shift 8 - 4 * 2 = 0, the low half; x = 2 gets shift 4, the
            // high half.
            const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % perByte));
            out[x] = palette_[(row[x / perByte] >> shift) & valueMask];
        }
        return;
    }
    }
}

} // namespace pictures
