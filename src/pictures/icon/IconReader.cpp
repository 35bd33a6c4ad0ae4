// Icon files: the directory's largest image, by the sizes the directory gives (0 meaning 256),
// the first of equal ones. A bitmap image is decoded by the bitmap decoder at the size its own
// header gives, that height counting the AND mask stored after the pixels: a set mask bit makes
// its pixel background. A 32-bit image keeps alpha in each pixel's fourth byte, which then
// decides alone, unless it is 0 everywhere (an image made before icons had alpha). A PNG image
// goes through the PNG reader, its orientation data not followed.
#include "ByteOrder.h"
#include "DibHeader.h"
#include "DibPixels.h"
#include "Kinds.h"
#include "LegacyDecoder.h"
#include "LegacyReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pictures {

namespace {

constexpr std::size_t DirectoryBytes = 6;
constexpr std::size_t EntryBytes = 16;
constexpr unsigned char PngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

std::string IconMessage(const DibVerdict& verdict) {
    switch (verdict.Problem) {
    case DibProblem::Damaged:
        return DamagedMessage(PictureKind::Icon, verdict.Reason);
    case DibProblem::EndsEarly:
        return EndsEarlyMessage(PictureKind::Icon);
    case DibProblem::Unsupported:
        return "It is a kind of icon file that cannot be opened (" + verdict.Reason + ").";
    case DibProblem::None:
        break;
    }
    return {};
}

int ClampedSide(std::int64_t side) {
    return static_cast<int>(std::clamp<std::int64_t>(side, 0, std::numeric_limits<int>::max()));
}

// The chosen image's bytes: a bitmap's up to the file's end (its own header says how far it
// goes), a PNG image's for as long as the directory says.
struct IconImage {
    const unsigned char* Data = nullptr;
    std::size_t Size = 0;
    bool Png = false;
};

bool ChooseImage(const unsigned char* data, std::size_t size, IconImage& image, std::string& message) {
    if (size < DirectoryBytes) {
        message = EndsEarlyMessage(PictureKind::Icon);
        return false;
    }
    const std::size_t count = LittleEndian16(data, 4);
    if (count == 0) {
        message = "The icon file holds no image.";
        return false;
    }
    if (size < DirectoryBytes + count * EntryBytes) {
        message = EndsEarlyMessage(PictureKind::Icon);
        return false;
    }
    const unsigned char* best = nullptr;
    int bestArea = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* entry = data + DirectoryBytes + i * EntryBytes;
        const int area = (entry[0] != 0 ? entry[0] : 256) * (entry[1] != 0 ? entry[1] : 256);
        if (area > bestArea) {
            best = entry;
            bestArea = area;
        }
    }
    const std::uint32_t bytes = LittleEndian32(best, 8);
    const std::uint32_t offset = LittleEndian32(best, 12);
    if (offset >= size) {
        message = EndsEarlyMessage(PictureKind::Icon);
        return false;
    }
    image.Data = data + offset;
    const std::size_t rest = size - offset;
    image.Png
        = rest >= sizeof PngSignature && std::memcmp(image.Data, PngSignature, sizeof PngSignature) == 0;
    image.Size = image.Png && bytes != 0 ? std::min<std::size_t>(bytes, rest) : rest;
    return true;
}

// A bitmap image's header, its height without the mask's rows, and where its pixels start.
struct IconBitmap {
    DibHeader Dib;
    std::uint64_t PixelsAt = 0;
};

bool ReadBitmap(const IconImage& image, IconBitmap& bitmap, std::string& message) {
    DibVerdict verdict = ReadDibHeader(image.Data, image.Size, bitmap.Dib);
    if (verdict.Ok() && bitmap.Dib.Coding != DibCoding::Rows)
        verdict = { DibProblem::Unsupported, "a compressed bitmap image" };
    if (verdict.Ok() && bitmap.Dib.Height < 2)
        verdict = { DibProblem::Damaged, "its image has no rows beside its mask" };
    if (!verdict.Ok()) {
        message = IconMessage(verdict);
        return false;
    }
    DibHeader& dib = bitmap.Dib;
    dib.Height /= 2;
    const std::uint32_t colourBits = dib.Channels[0].Mask | dib.Channels[1].Mask | dib.Channels[2].Mask;
    if (dib.BitCount == 32 && !dib.HasAlpha && (colourBits & 0xFF000000u) == 0) {
        dib.Channels[3] = *ChannelOfMask(0xFF000000u);
        dib.HasAlpha = true;
    }
    bitmap.PixelsAt = DibPixelsAt(dib, std::nullopt);
    return true;
}

bool AlphaIsZeroEverywhere(const DibHeader& dib, const unsigned char* pixels) {
    const std::uint64_t stride = DibStride(dib);
    for (std::int64_t stored = 0; stored < dib.Height; ++stored) {
        const unsigned char* row = pixels + static_cast<std::size_t>(stored) * stride;
        for (std::int64_t x = 0; x < dib.Width; ++x)
            if ((LittleEndian32(row, 4 * static_cast<std::size_t>(x)) & dib.Channels[3].Mask) != 0)
                return false;
    }
    return true;
}

bool DecodeBitmap(const IconImage& image, Color background, Surface& surface, std::string& message) {
    IconBitmap bitmap;
    if (!ReadBitmap(image, bitmap, message))
        return false;
    DibHeader& dib = bitmap.Dib;
    // The mask's rows, one bit a pixel, padded to 4 bytes, follow the pixels' rows.
    const std::uint64_t maskAt = bitmap.PixelsAt + DibStride(dib) * static_cast<std::uint64_t>(dib.Height);
    const std::uint64_t maskStride = (static_cast<std::uint64_t>(dib.Width) + 31) / 32 * 4;
    const std::uint64_t maskRowBytes = (static_cast<std::uint64_t>(dib.Width) + 7) / 8;
    if (maskAt > image.Size || image.Size - maskAt < maskRowBytes
        || static_cast<std::uint64_t>(dib.Height - 1) > (image.Size - maskAt - maskRowBytes) / maskStride) {
        message = EndsEarlyMessage(PictureKind::Icon);
        return false;
    }
    if (dib.HasAlpha && AlphaIsZeroEverywhere(dib, image.Data + bitmap.PixelsAt))
        dib.HasAlpha = false;
    const std::vector<Color> palette = ReadDibPalette(dib, image.Data, image.Size, bitmap.PixelsAt);
    if (const DibVerdict verdict
        = DecodeDibRows(dib, palette, image.Data, image.Size, bitmap.PixelsAt, background, surface);
        !verdict.Ok()) {
        message = IconMessage(verdict);
        return false;
    }
    if (dib.HasAlpha)
        return true;
    const std::size_t width = static_cast<std::size_t>(dib.Width);
    const std::size_t height = static_cast<std::size_t>(dib.Height);
    for (std::size_t stored = 0; stored < height; ++stored) {
        const unsigned char* mask = image.Data + maskAt + stored * maskStride;
        const std::size_t y = dib.TopDown ? stored : height - 1 - stored;
        std::uint32_t* out = surface.Bits() + y * width;
        for (std::size_t x = 0; x < width; ++x)
            if (((mask[x / 8] >> (7 - x % 8)) & 1) != 0)
                out[x] = background;
    }
    return true;
}

// A PNG image's failure as the icon's: data that ends early, or damage.
std::string PngImageMessage(const std::string& png) {
    return png == EndsEarlyMessage(PictureKind::Png)
        ? EndsEarlyMessage(PictureKind::Icon)
        : IconMessage({ DibProblem::Damaged, "its PNG image is damaged" });
}

// The PNG reader and the header it reads; null with message when there is no reader in this
// build or the header cannot be read.
const LegacyReader* ReadPngImage(const IconImage& image, PictureHeader& png, std::string& message) {
    const LegacyReader* reader = &PngReader;
    if (reader == nullptr) {
        message = IconMessage({ DibProblem::Unsupported, "a PNG image" });
        return nullptr;
    }
    png.Kind = PictureKind::Png;
    std::string inner;
    if (!reader->ReadHeader(image.Data, image.Size, png, inner)) {
        message = PngImageMessage(inner);
        return nullptr;
    }
    return reader;
}

bool DecodePngImage(const IconImage& image, Color background, Surface& surface, std::string& message) {
    PictureHeader png;
    const LegacyReader* reader = ReadPngImage(image, png, message);
    if (reader == nullptr)
        return false;
    std::string inner;
    if (reader->Decode(image.Data, image.Size, png, background, surface, inner))
        return true;
    message = PngImageMessage(inner);
    return false;
}

bool ReadIcon(const unsigned char* data, std::size_t size, PictureHeader& header, std::string& message) {
    IconImage image;
    if (!ChooseImage(data, size, image, message))
        return false;
    header.Kind = PictureKind::Icon;
    if (image.Png) {
        PictureHeader png;
        if (ReadPngImage(image, png, message) == nullptr)
            return false;
        header.Width = png.Width;
        header.Height = png.Height;
        header.DecoderBytes = png.DecoderBytes;
        return true;
    }
    IconBitmap bitmap;
    if (!ReadBitmap(image, bitmap, message))
        return false;
    header.Width = ClampedSide(bitmap.Dib.Width);
    header.Height = ClampedSide(bitmap.Dib.Height);
    header.DecoderBytes = 0;
    return true;
}

bool DecodeIcon(const unsigned char* data, std::size_t size, const PictureHeader&, Color background,
    Surface& surface, std::string& message) {
    IconImage image;
    if (!ChooseImage(data, size, image, message))
        return false;
    return image.Png ? DecodePngImage(image, background, surface, message)
                     : DecodeBitmap(image, background, surface, message);
}

} // namespace

const LegacyReader IconReader { ReadIcon, DecodeIcon, nullptr, nullptr, nullptr };

// Read through its table of routes until it has a decoder of its own.
const KindReader& IconKind() {
    static const LegacyKind kind(IconReader);
    return kind;
}

} // namespace pictures
