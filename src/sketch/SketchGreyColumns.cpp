// Making the source's grey levels, row by row and column by column. Built with full
// optimisation: the row loop is meant to vectorise.
#include "SketchAccess.h"

#include <cstring>

namespace sketch::detail {

namespace {

// PixelLuminance of a colour whose top byte is 0, in a form that vectorises: (sum + 1) / 3 for
// sums up to 765 equals ((sum + 1) * 21846) >> 16.
inline std::uint8_t GreyOfPlainColour(std::uint32_t c) {
    std::uint32_t sum = (c & 0xFFu) + ((c >> 8) & 0xFFu) + ((c >> 16) & 0xFFu);
    return static_cast<std::uint8_t>(((sum + 1) * 21846u) >> 16);
}

} // namespace

bool SourceReader::BuildColumns() {
    const int width = view_.Width;
    const int height = view_.Height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    grey_.Levels.resize(count);
    grey_.RowLevels.resize(count);
    // A band of rows at a time: their grey levels row by row (which vectorises), then each
    // column's share of the band copied out while the band is still in the cache.
    constexpr int Band = 64;
    for (int y0 = 0; y0 < height; y0 += Band) {
        const int rows = std::min(Band, height - y0);
        std::uint8_t* band = grey_.RowLevels.data() + static_cast<std::size_t>(y0) * width;
        std::uint32_t topBytes = 0;
        for (int i = 0; i < rows; ++i) {
            const std::uint32_t* row = view_.Pixels + (y0 + i) * view_.Stride;
            std::uint8_t* out = band + static_cast<std::size_t>(i) * width;
            for (int x = 0; x < width; ++x) {
                out[x] = GreyOfPlainColour(row[x]);
                topBytes |= row[x];
            }
        }
        // Values with a top byte are not plain colours: the general rule, which for a negative
        // value may give a level a byte cannot hold; then this picture is read pixel by pixel.
        if (topBytes >> 24) {
            for (int i = 0; i < rows; ++i) {
                const std::uint32_t* row = view_.Pixels + (y0 + i) * view_.Stride;
                std::uint8_t* out = band + static_cast<std::size_t>(i) * width;
                for (int x = 0; x < width; ++x) {
                    std::int16_t grey = PixelLuminance(static_cast<std::int32_t>(row[x]));
                    if (grey < 0 || grey > 255) {
                        grey_.Levels.clear();
                        grey_.RowLevels.clear();
                        return false;
                    }
                    out[x] = static_cast<std::uint8_t>(grey);
                }
            }
        }
        // Eight columns at a time: one 8-byte read per band row feeds eight columns.
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            std::uint8_t* out = grey_.Levels.data() + static_cast<std::size_t>(x) * height + y0;
            for (int i = 0; i < rows; ++i) {
                std::uint8_t eight[8];
                std::memcpy(eight, band + static_cast<std::size_t>(i) * width + x, 8);
                for (int k = 0; k < 8; ++k)
                    out[static_cast<std::size_t>(k) * height + i] = eight[k];
            }
        }
        for (; x < width; ++x) {
            std::uint8_t* out = grey_.Levels.data() + static_cast<std::size_t>(x) * height + y0;
            const std::uint8_t* in = band + x;
            for (int i = 0; i < rows; ++i)
                out[i] = in[static_cast<std::size_t>(i) * width];
        }
    }
    return true;
}

} // namespace sketch::detail
