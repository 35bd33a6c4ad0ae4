// Run-length coded bitmaps. The codes come in pairs: a count and a value give a run of that many
// pixels; a zero count and a value of 0 ends the row, 1 ends the picture, 2 moves on by the two
// bytes that follow (right, then to later rows), and 3 or more gives that many pixels stored as
// they are, padded to an even number of bytes. RLE8 values are palette indexes, RLE4 values two
// indexes taken in turn, RLE24 values blue, green and red (the two last following the pair).
//
// The codes only ever move on, right or to later stored rows, so each row is filled with the
// background when the codes first store into it (or pass it), and the runs then overwrite it.
#include "DibPixels.h"
#include "OrderedBytes.h"

#include <algorithm>

namespace pictures {

namespace {

class RunLengthPicture {
public:
    RunLengthPicture(const DibHeader& header, Color background, Surface& surface)
        : header_(header)
        , background_(background)
        , surface_(surface) { }

    // Where the pixel x of the stored row (the first stored is the bottom one, unless top-down)
    // goes, its row made background first when the codes reach it now.
    std::uint32_t* At(std::int64_t x, std::int64_t stored) {
        FillUpTo(stored);
        const std::int64_t y = header_.TopDown ? stored : header_.Height - 1 - stored;
        return surface_.Bits() + static_cast<std::size_t>(y * header_.Width + x);
    }

    // The rows up to and including stored (in stored order), made background where the codes
    // have not reached them yet.
    void FillUpTo(std::int64_t stored) {
        for (; filled_ <= stored && filled_ < header_.Height; ++filled_) {
            const std::int64_t y = header_.TopDown ? filled_ : header_.Height - 1 - filled_;
            std::uint32_t* row = surface_.Bits() + static_cast<std::size_t>(y * header_.Width);
            std::fill(row, row + header_.Width, background_);
        }
    }

private:
    const DibHeader& header_;
    const Color background_;
    Surface& surface_;
    std::int64_t filled_ = 0;
};

DibVerdict FollowCodes(const DibHeader& header, const std::vector<Color>& palette, OrderedBytes& codes,
    RunLengthPicture& picture) {
    DibVerdict endsEarly { DibProblem::EndsEarly, "its picture data ends early" };
    DibVerdict passesTheRow { DibProblem::Damaged, "a run of its pixels passes the end of its row" };
    const std::int64_t width = header.Width;
    const std::int64_t height = header.Height;
    std::int64_t x = 0;
    std::int64_t stored = 0; // rows from the first stored
    // Codes that take the position past the last row end the picture as its end code does.
    while (stored < height) {
        if (!codes.Ensure(2))
            return endsEarly;
        const unsigned count = codes.Data()[0];
        const unsigned value = codes.Data()[1];
        codes.Skip(2);
        if (count > 0) {
            if (x + count > width)
                return passesTheRow;
            if (header.Coding == DibCoding::Rle24 && !codes.Ensure(2))
                return endsEarly;
            std::uint32_t* out = picture.At(x, stored);
            if (header.Coding == DibCoding::Rle8) {
                std::fill(out, out + count, palette[value]);
            } else if (header.Coding == DibCoding::Rle4) {
                const Color colours[2] = { palette[value >> 4], palette[value & 0xF] };
                for (unsigned i = 0; i < count; ++i)
                    out[i] = colours[i & 1];
            } else {
                const unsigned char* p = codes.Data();
                std::fill(out, out + count, Rgb(p[1], p[0], static_cast<int>(value)));
                codes.Skip(2);
            }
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
            if (!codes.Ensure(2))
                return endsEarly;
            x += codes.Data()[0];
            stored += codes.Data()[1];
            codes.Skip(2);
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
                return passesTheRow;
            if (!codes.Ensure(padded))
                return endsEarly;
            const unsigned char* p = codes.Data();
            std::uint32_t* out = picture.At(x, stored);
            for (unsigned i = 0; i < n; ++i) {
                if (header.Coding == DibCoding::Rle8)
                    out[i] = palette[p[i]];
                else if (header.Coding == DibCoding::Rle4)
                    out[i] = palette[(i & 1) != 0 ? p[i / 2] & 0xF : p[i / 2] >> 4];
                else
                    out[i] = Rgb(p[3 * i + 2], p[3 * i + 1], p[3 * i]);
            }
            x += n;
            codes.Skip(padded);
            break;
        }
        }
    }
    return {};
}

} // namespace

DibVerdict DecodeDibRunLength(const DibHeader& header, const std::vector<Color>& palette, OrderedBytes& codes,
    Color background, Surface& surface) {
    RunLengthPicture picture(header, background, surface);
    DibVerdict verdict = FollowCodes(header, palette, codes, picture);
    if (verdict.Ok())
        picture.FillUpTo(header.Height - 1);
    return verdict;
}

} // namespace pictures
