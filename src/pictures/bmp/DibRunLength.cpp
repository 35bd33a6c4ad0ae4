// Run-length coded bitmaps. The codes come in pairs: a count and a value give a run of that many
// pixels; a zero count and a value of 0 ends the row, 1 ends the picture, 2 moves on by the two
// bytes that follow (right, then to later rows), and 3 or more gives that many pixels stored as
// they are, padded to an even number of bytes. RLE8 values are palette indexes, RLE4 values two
// indexes taken in turn, RLE24 values blue, green and red (the two last following the pair).
#include "DibPixels.h"

#include <algorithm>

namespace pictures {

namespace {

// Follows the codes to the picture's end, storing the pixels in pixels (width x height, rows
// top-down) when Store is set, and only judging them when not.
template <bool Store>
DibVerdict FollowCodes(const DibHeader& header, const std::vector<Color>& palette, const unsigned char* dib,
    std::size_t size, std::uint64_t pixelsAt, std::uint32_t* pixels) {
    DibVerdict endsEarly { DibProblem::EndsEarly, "its picture data ends early" };
    const std::int64_t width = header.Width;
    const std::int64_t height = header.Height;
    const auto pixelAt = [&](std::int64_t x, std::int64_t stored) {
        const std::int64_t y = header.TopDown ? stored : height - 1 - stored;
        return pixels + static_cast<std::size_t>(y * width + x);
    };

    const unsigned char* p = dib + std::min<std::uint64_t>(pixelsAt, size);
    const unsigned char* const end = dib + size;
    std::int64_t x = 0;
    std::int64_t stored = 0; // rows from the first stored (the bottom one, unless top-down)
    // Codes that take the position past the last row end the picture as its end code does.
    while (stored < height) {
        if (end - p < 2)
            return endsEarly;
        const unsigned count = p[0];
        const unsigned value = p[1];
        p += 2;
        if (count > 0) {
            if (x + count > width)
                return { DibProblem::Damaged, "a run of its pixels passes the end of its row" };
            if (header.Coding == DibCoding::Rle24 && end - p < 2)
                return endsEarly;
            if constexpr (Store) {
                std::uint32_t* out = pixelAt(x, stored);
                if (header.Coding == DibCoding::Rle8) {
                    std::fill(out, out + count, palette[value]);
                } else if (header.Coding == DibCoding::Rle4) {
                    const Color colours[2] = { palette[value >> 4], palette[value & 0xF] };
                    for (unsigned i = 0; i < count; ++i)
                        out[i] = colours[i & 1];
                } else {
                    std::fill(out, out + count, Rgb(p[1], p[0], static_cast<int>(value)));
                }
            }
            if (header.Coding == DibCoding::Rle24)
                p += 2;
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of row
            x = 0;
            ++stored;
            break;
        case 1: // end of picture
            return {};
        case 2: // move
            if (end - p < 2)
                return endsEarly;
            x += p[0];
            stored += p[1];
            p += 2;
            if (x > width || stored > height)
                return { DibProblem::Damaged, "a move in its run-length codes leaves the picture" };
            break;
        default: { // pixels as they are
            const unsigned n = value;
            const std::size_t bytes = header.Coding == DibCoding::Rle8 ? n
                : header.Coding == DibCoding::Rle4                     ? (n + 1) / 2
                                                                       : 3 * std::size_t { n };
            const std::size_t padded = bytes + (bytes & 1);
            if (x + n > width)
                return { DibProblem::Damaged, "a run of its pixels passes the end of its row" };
            if (static_cast<std::size_t>(end - p) < padded)
                return endsEarly;
            if constexpr (Store) {
                std::uint32_t* out = pixelAt(x, stored);
                for (unsigned i = 0; i < n; ++i) {
                    if (header.Coding == DibCoding::Rle8)
                        out[i] = palette[p[i]];
                    else if (header.Coding == DibCoding::Rle4)
                        out[i] = palette[(i & 1) != 0 ? p[i / 2] & 0xF : p[i / 2] >> 4];
                    else
                        out[i] = Rgb(p[3 * i + 2], p[3 * i + 1], p[3 * i]);
                }
            }
            x += n;
            p += padded;
            break;
        }
        }
    }
    return {};
}

} // namespace

DibVerdict DecodeDibRunLength(const DibHeader& header, const std::vector<Color>& palette,
    const unsigned char* dib, std::size_t size, std::uint64_t pixelsAt, Color background, Surface& surface) {
    // The codes are judged before the surface is made: a few bytes may claim a big picture.
    if (DibVerdict verdict = FollowCodes<false>(header, palette, dib, size, pixelsAt, nullptr); !verdict.Ok())
        return verdict;
    // Pixels are stored only where the codes say; the rest keeps the background.
    surface.Resize(static_cast<int>(header.Width), static_cast<int>(header.Height), background);
    return FollowCodes<true>(header, palette, dib, size, pixelsAt, surface.Bits());
}

} // namespace pictures
