#include "HeifRows.h"

#include "PixelConversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pictures {

namespace {

// An opaque 8-bit picture, the usual one: three bytes into one value, written to vectorise.
void StoreOpaqueRow(
    const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, int width, std::uint32_t* out) {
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
    if (bits == 8) {
        std::memcpy(out, row, static_cast<std::size_t>(width));
        return;
    }
    const std::uint32_t max = static_cast<std::uint32_t>(table.size() - 1);
    for (int x = 0; x < width; ++x) {
        std::uint32_t v = 0;
        if (bits > 8) {
            std::uint16_t sample = 0;
            std::memcpy(&sample, row + 2 * x, 2);
            v = sample;
        } else {
            v = row[x];
        }
        out[x] = table[std::min(v, max)];
    }
}

} // namespace

void StoreHeifRows(const HeifPlanes& planes, int width, int height, Color background, std::uint32_t* out) {
    const int channels = planes.Data[3] != nullptr ? 4 : 3;
    bool plain = channels == 3;
    for (int c = 0; c < channels; ++c)
        plain = plain && planes.Bits[c] == 8;
    const std::size_t w = static_cast<std::size_t>(width);
    if (plain) {
        for (int y = 0; y < height; ++y)
            StoreOpaqueRow(planes.Data[0] + static_cast<std::ptrdiff_t>(y) * planes.Stride[0],
                planes.Data[1] + static_cast<std::ptrdiff_t>(y) * planes.Stride[1],
                planes.Data[2] + static_cast<std::ptrdiff_t>(y) * planes.Stride[2], width, out + y * w);
        return;
    }

    std::vector<std::uint8_t> tables[4];
    for (int c = 0; c < channels; ++c)
        if (planes.Bits[c] != 8)
            tables[c] = EightBitTable(planes.Bits[c]);
    std::vector<std::uint8_t> rows(4 * w);
    std::uint8_t* eight[4] = { rows.data(), rows.data() + w, rows.data() + 2 * w, rows.data() + 3 * w };
    for (int y = 0; y < height; ++y) {
        for (int c = 0; c < channels; ++c)
            EightBitRow(planes.Data[c] + static_cast<std::ptrdiff_t>(y) * planes.Stride[c], planes.Bits[c],
                tables[c], width, eight[c]);
        std::uint32_t* row = out + y * w;
        if (channels == 3)
            StoreOpaqueRow(eight[0], eight[1], eight[2], width, row);
        else if (planes.Premultiplied)
            for (int x = 0; x < width; ++x)
                row[x]
                    = BlendPremultipliedOver(eight[0][x], eight[1][x], eight[2][x], eight[3][x], background);
        else
            for (int x = 0; x < width; ++x)
                row[x] = BlendOver(eight[0][x], eight[1][x], eight[2][x], eight[3][x], background);
    }
}

} // namespace pictures
