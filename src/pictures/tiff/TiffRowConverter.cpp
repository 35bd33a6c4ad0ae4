/*
 * Turns decoded TIFF rows into packed 32-bit colours with tables built once per picture. The
 * constructor fills the tables that take a raw sample to 8 bits, the palette, and one row buffer
 * per slot. Convert unpacks each slot into its buffer, looks the values up, and lays the result
 * over the background when there is alpha; plain 8-bit RGB goes around both tables and buffers.
 * Since Convert overwrites buffers held in the object, two threads must not share one converter,
 * and count must not exceed the layout's Width.
 */
#include "TiffRowConverter.h"

#include "CmykConversion.h"
#include "PixelConversion.h"

#include <algorithm>
#include <cstring>

namespace pictures {

namespace {

// A premultiplied 8-bit colour sample c of alpha a laid over the background's bg, to the
// nearest: bg * (255 - a) / 255 never lies exactly halfway between two integers.
constexpr int OverPremultiplied(int c, int bg, int a) {
    // The cap is for samples brighter than their alpha allows: c 200 over bg 255 at a 100 gives
    // 200 + 155 = 355, held at 255.
    return std::min(255, c + (bg * (255 - a) + 127) / 255);
}

// Whether every entry of the colour map is below 256: an 8-bit map written into 16-bit fields.
bool EightBitColormap(const std::array<const std::uint16_t*, 3>& colormap, std::size_t entries) {
    for (const std::uint16_t* channel : colormap)
        for (std::size_t i = 0; i < entries; ++i)
            if (channel[i] >= 256)
                return false;
    return true;
}

} // namespace

TiffRowConverter::TiffRowConverter(
    const TiffLayout& layout, const std::array<const std::uint16_t*, 3>& colormap, Color background)
    : layout_(layout)
    , background_(background) {
    slots_ = SlotsOf(layout);
    // One table entry per possible raw value, so a sample of Bits bits is always a valid index. At
    // 4 bits there are 16 entries, and raw 7 becomes (7 * 255 + 7) / 15 = 119.
    const std::size_t values = std::size_t { 1 } << layout.Bits;
    const std::uint32_t maximum = static_cast<std::uint32_t>(values - 1);
    eight_.resize(values);
    // maximum is odd, so v * 255 / maximum is never exactly halfway: adding half of maximum
    // and truncating rounds to the nearest.
    for (std::uint32_t v = 0; v < values; ++v)
        eight_[v] = static_cast<std::uint8_t>((v * 255 + maximum / 2) / maximum);
    // The inversion goes into a copy because alpha is looked up in eight_ and must not be inverted
    // with the grey. For 1-bit min-is-white, raw 0 is 255 here and still 0 in eight_.
    colourEight_ = eight_;
    if (layout.MinIsWhite)
        for (std::uint8_t& v : colourEight_)
            v = static_cast<std::uint8_t>(255 - v);
    if (layout.Colours == TiffColours::Palette) {
        palette_.resize(values);
        // Decided over the whole map rather than per entry, since a true 16-bit map may also hold
        // some values below 256.
        const bool eightBit = EightBitColormap(colormap, values);
        auto level = [&](std::uint16_t v) { return eightBit ? int { v } : EightBitsOf(v); };
        for (std::size_t i = 0; i < values; ++i)
            palette_[i] = Rgb(level(colormap[0][i]), level(colormap[1][i]), level(colormap[2][i]));
    }
    // slots_ must not exceed MaxSlots, the size of raw_. Sizing the buffers here leaves Convert
    // nothing to allocate per row.
    for (int slot = 0; slot < slots_; ++slot)
        raw_[slot].resize(static_cast<std::size_t>(layout.Width));
}

void TiffRowConverter::Unpack(
    const unsigned char* const* rows, int slot, int count, std::uint16_t* out) const {
    // With samples together, one row holds every slot, and pixel x has the slot's sample at index
    // x * SamplesPerPixel + SampleOf(slot). With separate planes, rows is already indexed by slot,
    // so the sample index is simply x.
    const bool together = !layout_.SeparatePlanes;
    const unsigned char* row = together ? rows[0] : rows[slot];
    const std::size_t stride = together ? static_cast<std::size_t>(layout_.SamplesPerPixel) : 1;
    const std::size_t first = together ? static_cast<std::size_t>(SampleOf(slot)) : 0;
    const int bits = layout_.Bits;
    if (bits == 8) {
        for (int x = 0; x < count; ++x)
            out[x] = row[x * stride + first];
        return;
    }
    if (bits == 16) {
        // libtiff hands 16-bit samples over in the machine's byte order.
        for (int x = 0; x < count; ++x)
            std::memcpy(&out[x], row + 2 * (x * stride + first), 2);
        return;
    }
    // Narrower and odd widths are packed from the most significant bit on, whatever the file's
    // byte order; only the bytes a sample covers are read.
    const std::uint32_t mask = (std::uint32_t { 1 } << bits) - 1;
    for (int x = 0; x < count; ++x) {
        // Two 12-bit samples fill three bytes. The first has bit 0 and last 1, so bytes 0 and 1
        // are joined and 4 spare bits shifted out; the second has bit 12 and last 2, so bytes 1
        // and 2 are joined with none spare, and the mask drops the first sample's tail.
        const std::size_t bit = (x * stride + first) * static_cast<std::size_t>(bits);
        const std::size_t last = (bit + static_cast<std::size_t>(bits) - 1) >> 3;
        std::uint32_t word = 0;
        for (std::size_t byte = bit >> 3; byte <= last; ++byte)
            word = (word << 8) | row[byte];
        const std::size_t spare = (last + 1) * 8 - bit - static_cast<std::size_t>(bits);
        out[x] = static_cast<std::uint16_t>((word >> spare) & mask);
    }
}

void TiffRowConverter::Convert(const unsigned char* const* rows, int count, std::uint32_t* out) {
    const bool together = !layout_.SeparatePlanes;
    // The common photographs, sample bytes straight into colours.
    if (layout_.Bits == 8 && together && layout_.Alpha == TiffAlpha::None
        && layout_.Colours == TiffColours::Rgb) {
        // At 8 bits eight_ maps each value to itself, so skipping it changes nothing. The stride
        // steps over any samples after the third.
        const unsigned char* in = rows[0];
        const std::size_t stride = static_cast<std::size_t>(layout_.SamplesPerPixel);
        for (int x = 0; x < count; ++x, in += stride)
            out[x] = Rgb(in[0], in[1], in[2]);
        return;
    }
    for (int slot = 0; slot < slots_; ++slot)
        Unpack(rows, slot, count, raw_[slot].data());
    const std::uint16_t* s0 = raw_[0].data();
    switch (layout_.Colours) {
    case TiffColours::Palette:
        for (int x = 0; x < count; ++x)
            out[x] = palette_[s0[x]];
        return;
    case TiffColours::Grey:
        for (int x = 0; x < count; ++x) {
            const int level = colourEight_[s0[x]];
            out[x] = Rgb(level, level, level);
        }
        break;
    case TiffColours::Rgb: {
        const std::uint16_t* s1 = raw_[1].data();
        const std::uint16_t* s2 = raw_[2].data();
        for (int x = 0; x < count; ++x)
            out[x] = Rgb(eight_[s0[x]], eight_[s1[x]], eight_[s2[x]]);
        break;
    }
    case TiffColours::Cmyk: {
        const std::uint16_t* s1 = raw_[1].data();
        const std::uint16_t* s2 = raw_[2].data();
        const std::uint16_t* s3 = raw_[3].data();
        // These words are inks, not colours, so the blending below must not run on them; it relies
        // on the layout having no alpha here.
        if (layout_.KeepsInks) {
            for (int x = 0; x < count; ++x)
                out[x] = std::uint32_t { eight_[s0[x]] } | (std::uint32_t { eight_[s1[x]] } << 8)
                    | (std::uint32_t { eight_[s2[x]] } << 16) | (std::uint32_t { eight_[s3[x]] } << 24);
            break;
        }
        for (int x = 0; x < count; ++x)
            out[x] = RgbOfInks(eight_[s0[x]], eight_[s1[x]], eight_[s2[x]], eight_[s3[x]]);
        break;
    }
    }
    if (layout_.Alpha == TiffAlpha::None)
        return;
    // Alpha sits in the slot right after the colour slots, whichever sample of the pixel it came
    // from.
    const std::uint16_t* alpha = raw_[layout_.Channels].data();
    const bool premultiplied = layout_.Alpha == TiffAlpha::Associated && layout_.Colours != TiffColours::Cmyk;
    const int bgRed = RedOf(background_);
    const int bgGreen = GreenOf(background_);
    const int bgBlue = BlueOf(background_);
    for (int x = 0; x < count; ++x) {
        const Color c = out[x];
        const int a = eight_[alpha[x]];
        out[x] = premultiplied ? Rgb(OverPremultiplied(RedOf(c), bgRed, a),
                     OverPremultiplied(GreenOf(c), bgGreen, a), OverPremultiplied(BlueOf(c), bgBlue, a))
                               : BlendOver(RedOf(c), GreenOf(c), BlueOf(c), a, background_);
    }
}

} // namespace pictures
