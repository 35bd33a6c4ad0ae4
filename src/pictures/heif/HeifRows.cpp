/*
 * Turns decoded planes into packed rows, choosing the route once, in the constructor. Opaque 8-bit
 * planes are packed directly from the decoder's memory. Otherwise Store first brings a row of each
 * plane to 8 bits in eight_, through the tables built up front, then packs or blends it. Rows may
 * be stored in any order, but eight_ is shared by every call, so one writer must not serve two
 * threads at once.
 */
#include "HeifRows.h"

#include "PixelConversion.h"

#include <algorithm>
#include <cstring>

namespace pictures {

namespace {

// An opaque 8-bit picture, the usual one: three bytes into one value, written to vectorise.
void StoreOpaqueRow(
    const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, int width, std::uint32_t* out) {
    // Red lands in the lowest byte and the top one stays 0: 0x12, 0x34, 0x56 become 0x00563412.
    for (int x = 0; x < width; ++x)
        out[x] = std::uint32_t { r[x] } | (std::uint32_t { g[x] } << 8) | (std::uint32_t { b[x] } << 16);
}

// Every value a plane of that depth can hold, as 8 bits.
std::vector<std::uint8_t> EightBitTable(int bits) {
    std::vector<std::uint8_t> table(std::size_t { 1 } << bits);
    for (std::uint32_t v = 0; v < table.size(); ++v)
        table[v] = static_cast<std::uint8_t>(EightBitsOf(v, bits));
    return table;
}

// One row of a plane as 8-bit samples.
void EightBitRow(
    const std::uint8_t* row, int bits, const std::vector<std::uint8_t>& table, int width, std::uint8_t* out) {
    // Must come before the table is used: an 8-bit plane has an empty one, whose size less 1 would
    // wrap.
    if (bits == 8) {
        std::memcpy(out, row, static_cast<std::size_t>(width));
        return;
    }
    // For 10 bits the table has 1024 entries, so a stored 5000 reads entry 1023 instead of running
    // past the end.
    const std::uint32_t max = static_cast<std::uint32_t>(table.size() - 1);
    for (int x = 0; x < width; ++x) {
        std::uint32_t v = 0;
        if (bits > 8) {
            std::uint16_t sample = 0;
            // Copied bytewise, as a plane's byte pointer does not promise the alignment of a
            // 16-bit value.
            std::memcpy(&sample, row + 2 * x, 2);
            v = sample;
        } else {
            v = row[x];
        }
        out[x] = table[std::min(v, max)];
    }
}

} // namespace

HeifRowWriter::HeifRowWriter(const HeifPlanes& planes, int width, Color background)
    : planes_(planes)
    , width_(width)
    , background_(background)
    , channels_(planes.Data[3] != nullptr ? 4 : 3) {
    // Alpha rules out the direct route even at 8 bits, since its pixels need blending.
    plain_ = channels_ == 3;
    for (int c = 0; c < channels_; ++c)
        plain_ = plain_ && planes_.Bits[c] == 8;
    if (plain_)
        return;
    for (int c = 0; c < channels_; ++c)
        if (planes_.Bits[c] != 8)
            tables_[c] = EightBitTable(planes_.Bits[c]);
    eight_.resize(4 * static_cast<std::size_t>(width));
}

void HeifRowWriter::Store(int y, std::uint32_t* out) {
    // Widened before multiplying: row 40000 at a stride of 80000 bytes lies beyond the range of
    // int.
    const auto row
        = [this, y](int c) { return planes_.Data[c] + static_cast<std::ptrdiff_t>(y) * planes_.Stride[c]; };
    if (plain_) {
        StoreOpaqueRow(row(0), row(1), row(2), width_, out);
        return;
    }
    const std::size_t w = static_cast<std::size_t>(width_);
    std::uint8_t* eight[4]
        = { eight_.data(), eight_.data() + w, eight_.data() + 2 * w, eight_.data() + 3 * w };
    for (int c = 0; c < channels_; ++c)
        EightBitRow(row(c), planes_.Bits[c], tables_[c], width_, eight[c]);
    if (channels_ == 3)
        StoreOpaqueRow(eight[0], eight[1], eight[2], width_, out);
    else if (planes_.Premultiplied)
        for (int x = 0; x < width_; ++x)
            out[x] = BlendPremultipliedOver(eight[0][x], eight[1][x], eight[2][x], eight[3][x], background_);
    else
        for (int x = 0; x < width_; ++x)
            out[x] = BlendOver(eight[0][x], eight[1][x], eight[2][x], eight[3][x], background_);
}

} // namespace pictures
