// Making the source's grey levels, row by row and column by column. Built with full
// optimisation: the row loop is meant to vectorise.
#include "SketchAccess.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sketch::detail {

namespace {

// The grey levels of one row of pixels; false when the row holds a value whose level a byte
// cannot hold (then the picture is read pixel by pixel). Values with a top byte are not plain
// colours and take the general rule.
bool ByteGreyRow(const std::uint32_t* row, int width, std::uint8_t* out) {
    std::uint32_t topBytes = 0;
    for (int x = 0; x < width; ++x) {
        out[x] = static_cast<std::uint8_t>(PlainColourGrey(row[x]));
        topBytes |= row[x];
    }
    if ((topBytes >> 24) == 0)
        return true;
    for (int x = 0; x < width; ++x) {
        const std::int16_t grey = PixelLuminance(static_cast<std::int32_t>(row[x]));
        if (grey < 0 || grey > 255)
            return false;
        out[x] = static_cast<std::uint8_t>(grey);
    }
    return true;
}

// Copies rows [0, rows) of a band of row levels (`width` to a row) into the column levels from
// row y0 on (`height` to a column).
void BandToColumns(const std::uint8_t* band, int width, int rows, std::uint8_t* columns, int height, int y0) {
    int i0 = 0;
#if defined(__SSE2__)
    // Sixteen rows by sixteen columns at a time: four rounds of interleaving each row with the
    // one eight further on transpose the block.
    for (; i0 + 16 <= rows; i0 += 16) {
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            __m128i r[16];
            for (int i = 0; i < 16; ++i)
                r[i] = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(band + static_cast<std::size_t>(i0 + i) * width + x));
            for (int round = 0; round < 4; ++round) {
                __m128i t[16];
                for (int i = 0; i < 8; ++i) {
                    t[2 * i] = _mm_unpacklo_epi8(r[i], r[i + 8]);
                    t[2 * i + 1] = _mm_unpackhi_epi8(r[i], r[i + 8]);
                }
                for (int i = 0; i < 16; ++i)
                    r[i] = t[i];
            }
            for (int k = 0; k < 16; ++k)
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(columns + static_cast<std::size_t>(x + k) * height + y0 + i0),
                    r[k]);
        }
        for (; x < width; ++x)
            for (int i = i0; i < i0 + 16; ++i)
                columns[static_cast<std::size_t>(x) * height + y0 + i]
                    = band[static_cast<std::size_t>(i) * width + x];
    }
#endif
    // Eight columns at a time: one 8-byte read per band row feeds eight columns.
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint8_t* out = columns + static_cast<std::size_t>(x) * height + y0;
        for (int i = i0; i < rows; ++i) {
            std::uint8_t eight[8];
            std::memcpy(eight, band + static_cast<std::size_t>(i) * width + x, 8);
            for (int k = 0; k < 8; ++k)
                out[static_cast<std::size_t>(k) * height + i] = eight[k];
        }
    }
    for (; x < width; ++x)
        for (int i = i0; i < rows; ++i)
            columns[static_cast<std::size_t>(x) * height + y0 + i]
                = band[static_cast<std::size_t>(i) * width + x];
}

} // namespace

// How many rows ahead BuildColumns asks for a row's share of a block of columns.
constexpr int PrefetchRows = 8;

bool SourceReader::BuildColumns(int firstColumn, int columns, bool keepRows) {
    const int width = view_.Width;
    const int height = view_.Height;
    grey_.Levels.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(height));
    // A band of rows at a time: the columns' share of each row in grey levels (which
    // vectorises), then each column's share of the band copied out while the band is still in
    // the cache. The band is the row levels themselves when those are kept.
    constexpr int Band = 64;
    platform::UnfilledLargeBuffer<std::uint8_t> scratch;
    if (keepRows)
        grey_.RowLevels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    else
        scratch.resize(static_cast<std::size_t>(Band) * static_cast<std::size_t>(columns));
    const std::uint32_t* first = view_.Pixels + firstColumn;
    const std::size_t shareBytes = static_cast<std::size_t>(columns) * sizeof(std::uint32_t);
    for (int y0 = 0; y0 < height; y0 += Band) {
        const int rows = std::min(Band, height - y0);
        std::uint8_t* band
            = keepRows ? grey_.RowLevels.data() + static_cast<std::size_t>(y0) * width : scratch.data();
        for (int i = 0; i < rows; ++i) {
            // A block's share of a row lies in a page of its own, which the processor does not
            // fetch ahead by itself: ask for the share a few rows on while this one is made.
            if (const int ahead = y0 + i + PrefetchRows; columns < width && ahead < height) {
                const char* next = reinterpret_cast<const char*>(first + ahead * view_.Stride);
                for (std::size_t b = 0; b < shareBytes; b += 64)
                    __builtin_prefetch(next + b);
            }
            if (!ByteGreyRow(
                    first + (y0 + i) * view_.Stride, columns, band + static_cast<std::size_t>(i) * columns))
                return false;
        }
        BandToColumns(band, columns, rows, grey_.Levels.data(), height, y0);
    }
    return true;
}

bool SourceReader::BuildRows(int firstRow, int rows) {
    const int width = view_.Width;
    grey_.RowLevels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        if (!ByteGreyRow(view_.Pixels + (firstRow + i) * view_.Stride, width,
                grey_.RowLevels.data() + static_cast<std::size_t>(i) * width))
            return false;
    return true;
}

} // namespace sketch::detail
