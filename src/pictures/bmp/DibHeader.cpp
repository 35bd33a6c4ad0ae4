/*
 * Reads a bitmap's header in its Windows and OS/2 forms into one DibHeader, and works out from it
 * where the palette, the pixels and each row lie. ReadDibHeader comes first: it picks the family
 * by the header's size, then checks sizes, coding, bit count and masks, and the other functions
 * rely on what it let through. DibPixelsAt then gives the start of the pixels, which
 * ReadDibPalette needs as the palette's limit. Positions count from the bitmap's first byte, not
 * the file's.
 */
#include "DibHeader.h"

#include "ByteOrder.h"

#include <algorithm>
#include <bit>

namespace pictures {

namespace {

// Compression numbers in Windows' headers. OS/2 2.x headers give 3 and 4 other meanings.
enum : std::uint32_t {
    BiRgb = 0,
    BiRle8 = 1,
    BiRle4 = 2,
    BiBitfields = 3,
    BiJpeg = 4,
    BiPng = 5,
    BiAlphaBitfields = 6,
    BiCmyk = 11,
    BiCmykRle8 = 12,
    BiCmykRle4 = 13,
};
enum : std::uint32_t { Os2Huffman1D = 3, Os2Rle24 = 4 };

enum class Family { Os2Core, Os2, Windows };

// The header's family by its size: OS/2 2.x headers may stop after any field from the 16th
// byte on, and share Windows' 40-byte layout as far as they go.
std::optional<Family> FamilyOf(std::uint32_t infoSize) {
    if (infoSize == 12)
        return Family::Os2Core;
    // Tested before the OS/2 range, which also covers 40, 52 and 56; a size of 64 falls through to
    // OS/2.
    if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124)
        return Family::Windows;
    if (infoSize >= 16 && infoSize <= 64)
        return Family::Os2;
    return std::nullopt;
}

DibVerdict Verdict(DibProblem problem, std::string reason) {
    return { problem, std::move(reason) };
}

bool IsRowBitCount(int bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

std::string PixelBits(int bits) {
    return "its pixels are " + std::to_string(bits) + " bits";
}

DibVerdict RunLengthMismatch(int coded, int bits) {
    return Verdict(DibProblem::Damaged,
        "it is run-length coded for " + std::to_string(coded) + "-bit pixels, but " + PixelBits(bits));
}

DibVerdict UnknownCompression(std::uint32_t compression) {
    return Verdict(
        DibProblem::Damaged, "its header gives an unknown compression (" + std::to_string(compression) + ")");
}

// The pixels' coding from the header's compression, which OS/2 2.x numbers its own way; masks
// tells whether colour masks follow.
DibVerdict ReadCoding(Family family, std::uint32_t compression, DibHeader& header, bool& masks) {
    // The 12-byte header has no compression field and matches neither family below, so its coding
    // stays as it was.
    const int bits = header.BitCount;
    if (family == Family::Windows) {
        switch (compression) {
        case BiRgb:
            break;
        case BiRle8:
        case BiRle4:
            // Run-length codes are made for one pixel size, so a header whose bit count disagrees
            // is refused rather than decoded by either number.
            if (const int coded = compression == BiRle8 ? 8 : 4; bits != coded)
                return RunLengthMismatch(coded, bits);
            header.Coding = compression == BiRle8 ? DibCoding::Rle8 : DibCoding::Rle4;
            break;
        case BiBitfields:
        case BiAlphaBitfields:
            // An OS/2 2.x header cut at 40 bytes, whose compression 3 is Huffman coding.
            if (compression == BiBitfields && bits == 1 && header.InfoSize == 40)
                return Verdict(DibProblem::Unsupported, "Huffman-coded pixels");
            if (bits != 16 && bits != 32)
                return Verdict(DibProblem::Damaged,
                    "it has colour masks, which need 16 or 32-bit pixels, but " + PixelBits(bits));
            // Only noted here: where the masks lie depends on the header's size, which
            // ReadDibHeader works out.
            masks = true;
            break;
        case BiJpeg:
            // The bit count is not checked for a wrapped picture, here or later.
            header.Coding = DibCoding::Jpeg;
            break;
        case BiPng:
            header.Coding = DibCoding::Png;
            break;
        case BiCmyk:
        case BiCmykRle8:
        case BiCmykRle4:
            return Verdict(DibProblem::Unsupported, "CMYK colour");
        default:
            return UnknownCompression(compression);
        }
    } else if (family == Family::Os2) {
        switch (compression) {
        case BiRgb:
            break;
        case BiRle8:
        case BiRle4:
            if (const int coded = compression == BiRle8 ? 8 : 4; bits != coded)
                return RunLengthMismatch(coded, bits);
            header.Coding = compression == BiRle8 ? DibCoding::Rle8 : DibCoding::Rle4;
            break;
        case Os2Huffman1D:
            return Verdict(DibProblem::Unsupported, "Huffman-coded pixels");
        // The same number means JPEG in a Windows header, which is why the family is settled
        // before the compression is read.
        case Os2Rle24:
            if (bits != 24)
                return RunLengthMismatch(24, bits);
            header.Coding = DibCoding::Rle24;
            break;
        default:
            return UnknownCompression(compression);
        }
    }
    return {};
}

} // namespace

// Splits a colour mask into a shift and a largest value: 0x7C00 gives a shift of 10 and a Max of
// 31. A mask with a gap, such as 0x5, gives nothing.
std::optional<DibChannel> ChannelOfMask(std::uint32_t mask) {
    DibChannel channel;
    channel.Mask = mask;
    // A zero mask stands for a channel that is absent, not for an error. It has to leave here,
    // since its count of trailing zeros is 32, too far to shift a 32-bit value.
    if (mask == 0)
        return channel;
    channel.Shift = std::countr_zero(mask);
    const std::uint64_t bits = mask >> channel.Shift;
    // A run of ones plus 1 shares no bit with the run: 0x1F and 0x20 give 0, while 0x5 and 0x6
    // give 4.
    if ((bits & (bits + 1)) != 0)
        return std::nullopt;
    channel.Max = static_cast<std::uint32_t>(bits);
    return channel;
}

// Header is reset first and filled as the checks go, so after a failed verdict it may be partly
// set and should not be used.
DibVerdict ReadDibHeader(const unsigned char* dib, std::size_t size, DibHeader& header) {
    header = {};
    DibVerdict headerEndsEarly = Verdict(DibProblem::EndsEarly, "its header ends early");
    if (size < 4)
        return headerEndsEarly;
    // The size field is the only one read before its length is known; the fields after it are read
    // once size is known to cover the whole header.
    header.InfoSize = LittleEndian32(dib, 0);
    const std::optional<Family> family = FamilyOf(header.InfoSize);
    if (!family)
        return Verdict(DibProblem::Damaged,
            "its header is " + std::to_string(header.InfoSize) + " bytes long, which no bitmap header is");
    if (size < header.InfoSize)
        return headerEndsEarly;

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t compression = BiRgb;
    std::uint32_t coloursUsed = 0;
    if (*family == Family::Os2Core) {
        width = LittleEndian16(dib, 4);
        height = LittleEndian16(dib, 6);
        planes = LittleEndian16(dib, 8);
        header.BitCount = static_cast<int>(LittleEndian16(dib, 10));
        // Entries here are blue, green and red with no fourth byte.
        header.PaletteEntryBytes = 3;
    } else {
        // Windows' sizes are signed, a negative height marking rows stored from the top;
        // OS/2's are not.
        width = *family == Family::Windows
            ? std::int64_t { static_cast<std::int32_t>(LittleEndian32(dib, 4)) }
            : std::int64_t { LittleEndian32(dib, 4) };
        height = *family == Family::Windows
            ? std::int64_t { static_cast<std::int32_t>(LittleEndian32(dib, 8)) }
            : std::int64_t { LittleEndian32(dib, 8) };
        planes = LittleEndian16(dib, 12);
        header.BitCount = static_cast<int>(LittleEndian16(dib, 14));
        // An OS/2 header may stop early, and a field it lacks keeps its starting value: one of 16
        // bytes ends after the bit count and so counts as uncompressed.
        if (header.InfoSize >= 20)
            compression = LittleEndian32(dib, 16);
        if (header.InfoSize >= 24)
            header.ImageBytes = LittleEndian32(dib, 20);
        if (header.InfoSize >= 36)
            coloursUsed = LittleEndian32(dib, 32);
    }
    // Only the height may be negative. Past this point both sides are at least 1, which the stride
    // and band sums depend on.
    if (width <= 0 || height == 0)
        return Verdict(DibProblem::Damaged,
            "its header gives a size of " + std::to_string(width) + " x " + std::to_string(height)
                + " pixels");
    header.TopDown = height < 0;
    header.Width = width;
    // Held in 64 bits, so even the lowest 32-bit height, -2147483648, can be negated.
    header.Height = height < 0 ? -height : height;
    if (planes != 1)
        return Verdict(
            DibProblem::Damaged, "its header gives " + std::to_string(planes) + " colour planes, not 1");
    const int bits = header.BitCount;
    if (bits == 64)
        return Verdict(DibProblem::Unsupported, "64-bit colour");

    bool masks = false;
    if (DibVerdict coding = ReadCoding(*family, compression, header, masks); !coding.Ok())
        return coding;
    const bool alphaMask = masks && (compression == BiAlphaBitfields || header.InfoSize >= 56);
    const bool wrapped = header.Coding == DibCoding::Jpeg || header.Coding == DibCoding::Png;
    // Run-length codings have had their bit count checked in ReadCoding, and wrapped pictures
    // carry their own.
    if (header.Coding == DibCoding::Rows && !IsRowBitCount(bits))
        return Verdict(DibProblem::Damaged, "its header gives " + std::to_string(bits) + " bits per pixel");

    // Masks after a 40-byte header, or inside the longer ones (from the 40th byte on).
    std::size_t extra = 0;
    // A 40-byte header has no room for masks, so they follow it and push the palette back: three
    // masks take 12 bytes, four take 16.
    if (masks && header.InfoSize == 40)
        extra = compression == BiAlphaBitfields ? 16 : 12;
    if (size < header.InfoSize + extra)
        return headerEndsEarly;
    std::array<std::uint32_t, 4> mask {};
    if (masks) {
        mask = { LittleEndian32(dib, 40), LittleEndian32(dib, 44), LittleEndian32(dib, 48),
            alphaMask ? LittleEndian32(dib, 52) : 0 };
    } else if (bits == 16) {
        // The usual layout when no masks are given: five bits each of red, green and blue, with
        // the top bit unused.
        mask = { 0x7C00, 0x03E0, 0x001F, 0 };
    } else if (bits == 32) {
        // Windows' longer headers give an alpha mask even for pixels without colour masks.
        mask = { 0xFF0000, 0xFF00, 0xFF,
            *family == Family::Windows && header.InfoSize >= 56 ? LittleEndian32(dib, 52) : 0 };
    }
    // Other depths have no channels to split, and a wrapped picture's bit count says nothing about
    // how its data is read.
    if (!wrapped && (bits == 16 || bits == 32)) {
        for (std::size_t i = 0; i < mask.size(); ++i) {
            const std::optional<DibChannel> channel = ChannelOfMask(mask[i]);
            if (!channel)
                return Verdict(DibProblem::Damaged, "its colour masks are not contiguous");
            header.Channels[i] = *channel;
        }
        // The alpha channel counts only if its mask has a bit set.
        header.HasAlpha = header.Channels[3].Max != 0;
    }

    header.PaletteAt = header.InfoSize + extra;
    // A count of 0 means the full palette, so 8-bit pixels declare 256 colours. A larger count
    // than the depth can use is kept, since it still moves the pixels back; ReadDibPalette does
    // the capping.
    if (bits <= 8 && !wrapped)
        header.DeclaredColours
            = *family == Family::Os2Core || coloursUsed == 0 ? std::uint64_t { 1 } << bits : coloursUsed;
    else
        header.DeclaredColours = coloursUsed; // a palette for other devices, not used here
    return {};
}

// A given offset that falls inside the header or its masks is ignored, and the pixels are taken to
// follow the declared palette. For a 40-byte header with 256 entries of 4 bytes that is 40 + 1024
// = 1064.
std::uint64_t DibPixelsAt(const DibHeader& header, std::optional<std::uint64_t> givenAt) {
    if (givenAt && *givenAt >= header.PaletteAt)
        return *givenAt;
    return header.PaletteAt + header.DeclaredColours * header.PaletteEntryBytes;
}

// The palette has an entry for each value a pixel can take, so looking one up needs no range
// check; entries the file does not supply are black.
std::vector<Color> ReadDibPalette(
    const DibHeader& header, const unsigned char* dib, std::size_t size, std::uint64_t pixelsAt) {
    if (header.BitCount > 8 || header.Coding == DibCoding::Jpeg || header.Coding == DibCoding::Png)
        return {};
    const std::size_t count = std::size_t { 1 } << header.BitCount;
    std::vector<Color> palette(count, Black);
    const std::uint64_t entry = header.PaletteEntryBytes;
    // pixelsAt must come from DibPixelsAt, which gives nothing below PaletteAt; a smaller value
    // would wrap round to a huge room.
    const std::uint64_t room = pixelsAt - header.PaletteAt;
    const std::uint64_t inData = size > header.PaletteAt ? size - header.PaletteAt : 0;
    // The palette stops at whichever comes first: the declared count, the depth's limit, the
    // pixels or the end of the data. With 256 declared entries of 4 bytes but pixels 64 bytes on,
    // 16 are read.
    const std::uint64_t held
        = std::min({ header.DeclaredColours, std::uint64_t { count }, room / entry, inData / entry });
    for (std::size_t i = 0; i < held; ++i) {
        const unsigned char* bgr = dib + header.PaletteAt + i * entry;
        palette[i] = Rgb(bgr[2], bgr[1], bgr[0]);
    }
    return palette;
}

// The bits of a row rounded up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, so 4 units
// or 16 bytes.
std::uint64_t DibStride(const DibHeader& header) {
    return (static_cast<std::uint64_t>(header.Width) * static_cast<std::uint64_t>(header.BitCount) + 31) / 32
        * 4;
}

// The row without its padding, rounded up to whole bytes: 33 pixels of 1 bit take 5 bytes, in a
// stride of 8.
std::uint64_t DibRowBytes(const DibHeader& header) {
    return (static_cast<std::uint64_t>(header.Width) * static_cast<std::uint64_t>(header.BitCount) + 7) / 8;
}

} // namespace pictures
