#include "DibPixels.h"

#include "ByteOrder.h"
#include "PixelConversion.h"

namespace pictures {

namespace {

// A masked channel's value as 8 bits, to the nearest: v * 255 / Max never lies halfway between
// two integers (Max is odd). Channels up to 16 bits wide go through a table.
class ChannelScale {
public:
    explicit ChannelScale(const DibChannel& channel)
        : channel_(channel) {
        if (channel.Max != 255 && channel.Max <= 0xFFFF) {
            table_.resize(std::size_t { channel.Max } + 1);
            for (std::uint32_t v = 0; v <= channel.Max; ++v)
                table_[v] = static_cast<std::uint8_t>(Scaled(v));
        }
    }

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

// Calls colourAt(row, x) for every pixel, row being the stored row's first byte, and stores
// the colour at its place in the picture.
template <class ColourAt>
void DecodeEveryRow(
    const DibHeader& header, const unsigned char* pixels, Surface& surface, ColourAt colourAt) {
    const std::size_t width = static_cast<std::size_t>(header.Width);
    const std::size_t height = static_cast<std::size_t>(header.Height);
    const std::size_t stride = static_cast<std::size_t>(DibStride(header));
    for (std::size_t stored = 0; stored < height; ++stored) {
        const unsigned char* row = pixels + stored * stride;
        const std::size_t y = header.TopDown ? stored : height - 1 - stored;
        std::uint32_t* out = surface.Bits() + y * width;
        for (std::size_t x = 0; x < width; ++x)
            out[x] = colourAt(row, x);
    }
}

void DecodeIndexed(const DibHeader& header, const std::vector<Color>& palette, const unsigned char* pixels,
    Surface& surface) {
    const unsigned bits = static_cast<unsigned>(header.BitCount);
    if (bits == 8) {
        DecodeEveryRow(header, pixels, surface,
            [&](const unsigned char* row, std::size_t x) { return palette[row[x]]; });
        return;
    }
    // The leftmost pixel in the byte's highest bits.
    const unsigned perByte = 8 / bits;
    const unsigned valueMask = (1u << bits) - 1;
    DecodeEveryRow(header, pixels, surface, [&](const unsigned char* row, std::size_t x) {
        const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % perByte));
        return palette[(row[x / perByte] >> shift) & valueMask];
    });
}

template <class PixelAt>
void DecodeMasked(const DibHeader& header, const unsigned char* pixels, Color background, Surface& surface,
    PixelAt pixelAt) {
    const ChannelScale red(header.Channels[0]);
    const ChannelScale green(header.Channels[1]);
    const ChannelScale blue(header.Channels[2]);
    if (!header.HasAlpha) {
        DecodeEveryRow(header, pixels, surface, [&](const unsigned char* row, std::size_t x) {
            const std::uint32_t v = pixelAt(row, x);
            return Rgb(red(v), green(v), blue(v));
        });
        return;
    }
    const ChannelScale alpha(header.Channels[3]);
    DecodeEveryRow(header, pixels, surface, [&](const unsigned char* row, std::size_t x) {
        const std::uint32_t v = pixelAt(row, x);
        return BlendOver(red(v), green(v), blue(v), alpha(v), background);
    });
}

bool IsPlainRgb32(const DibHeader& header) {
    return header.BitCount == 32 && !header.HasAlpha && header.Channels[0].Mask == 0xFF0000
        && header.Channels[1].Mask == 0xFF00 && header.Channels[2].Mask == 0xFF;
}

} // namespace

DibVerdict DecodeDibRows(const DibHeader& header, const std::vector<Color>& palette, const unsigned char* dib,
    std::size_t size, std::uint64_t pixelsAt, Color background, Surface& surface) {
    // The last row needs no padding; counted without a product that could overflow.
    const std::uint64_t stride = DibStride(header);
    const std::uint64_t rowBytes = DibRowBytes(header);
    if (pixelsAt > size || size - pixelsAt < rowBytes
        || static_cast<std::uint64_t>(header.Height - 1) > (size - pixelsAt - rowBytes) / stride)
        return { DibProblem::EndsEarly, "its picture data ends early" };

    surface.ResizeUnfilled(static_cast<int>(header.Width), static_cast<int>(header.Height));
    const unsigned char* pixels = dib + pixelsAt;
    switch (header.BitCount) {
    case 24:
        DecodeEveryRow(header, pixels, surface, [](const unsigned char* row, std::size_t x) {
            const unsigned char* bgr = row + 3 * x;
            return Rgb(bgr[2], bgr[1], bgr[0]);
        });
        break;
    case 32:
        if (IsPlainRgb32(header)) {
            DecodeEveryRow(header, pixels, surface, [](const unsigned char* row, std::size_t x) {
                const unsigned char* bgrx = row + 4 * x;
                return Rgb(bgrx[2], bgrx[1], bgrx[0]);
            });
        } else {
            DecodeMasked(header, pixels, background, surface,
                [](const unsigned char* row, std::size_t x) { return LittleEndian32(row, 4 * x); });
        }
        break;
    case 16:
        DecodeMasked(header, pixels, background, surface,
            [](const unsigned char* row, std::size_t x) { return LittleEndian16(row, 2 * x); });
        break;
    default:
        DecodeIndexed(header, palette, pixels, surface);
        break;
    }
    return {};
}

} // namespace pictures
