// BMP, GIF and icon files, read through Qt's readers. Their headers are read here, because
// Qt's reader reports no size for a header it dislikes, so that their sizes are checked before
// Qt allocates anything.
#include "PictureReader.h"
#include "QtPicture.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace platform {

namespace {

std::uint32_t U16(const unsigned char* d, std::size_t at) {
    return d[at] | (std::uint32_t { d[at + 1] } << 8);
}
std::uint32_t U32(const unsigned char* d, std::size_t at) {
    return U16(d, at) | (U16(d, at + 2) << 16);
}

struct BmpHeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0; // without the sign that marks top-down rows
    std::uint32_t BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t PixelOffset = 0;
};

// The size fields of a bitmap's header; empty when the header is too short or of an unknown
// layout.
std::optional<BmpHeader> ReadBmpHeader(const unsigned char* data, std::size_t size) {
    if (size < 26)
        return std::nullopt;
    BmpHeader header;
    header.PixelOffset = U32(data, 10);
    const std::uint32_t infoSize = U32(data, 14);
    if (infoSize == 12) {
        header.Width = U16(data, 18);
        header.Height = U16(data, 20);
        header.BitCount = U16(data, 24);
    } else if (infoSize >= 40 && size >= 34) {
        header.Width = static_cast<std::int32_t>(U32(data, 18));
        header.Height = static_cast<std::int32_t>(U32(data, 22));
        header.BitCount = U16(data, 28);
        header.Compression = U32(data, 30);
    } else {
        return std::nullopt;
    }
    if (header.Height < 0)
        header.Height = -header.Height;
    return header;
}

// Qt's BMP reader fills missing rows silently; an uncompressed bitmap whose rows do not all
// fit in the file is refused as incomplete instead.
bool BmpRowsFit(const BmpHeader& header, std::size_t fileSize) {
    const bool uncompressed = header.Compression == 0 || header.Compression == 3 || header.Compression == 6;
    if (!uncompressed || header.Width <= 0 || header.Height <= 0 || header.BitCount == 0
        || header.BitCount > 32)
        return true; // the reader judges these
    const std::int64_t stride = (header.Width * header.BitCount + 31) / 32 * 4;
    const std::int64_t lastRow = (header.Width * header.BitCount + 7) / 8;
    return static_cast<std::int64_t>(header.PixelOffset) + stride * (header.Height - 1) + lastRow
        <= static_cast<std::int64_t>(fileSize);
}

int ClampedSide(std::int64_t side) {
    return static_cast<int>(std::clamp<std::int64_t>(side, 0, std::numeric_limits<int>::max()));
}

// A header whose size is not known (0 x 0): Qt's reader then gives its own verdict.
bool SizeFromQt(const unsigned char* data, std::size_t size, PictureKind kind, PictureHeader& header) {
    const QSize claimed = QtPictureSize(data, size, kind);
    header.Kind = kind;
    header.Width = claimed.isValid() ? claimed.width() : 0;
    header.Height = claimed.isValid() ? claimed.height() : 0;
    // Qt's image beside the surface while it is copied.
    header.DecoderBytes
        = 4 * static_cast<std::uint64_t>(header.Width) * static_cast<std::uint64_t>(header.Height);
    return true;
}

bool ReadBmp(const unsigned char* data, std::size_t size, PictureHeader& header, std::string&) {
    const auto bmp = ReadBmpHeader(data, size);
    if (!bmp)
        return SizeFromQt(data, size, PictureKind::Bmp, header);
    header.Kind = PictureKind::Bmp;
    header.Width = ClampedSide(bmp->Width);
    header.Height = ClampedSide(bmp->Height);
    header.DecoderBytes
        = 4 * static_cast<std::uint64_t>(header.Width) * static_cast<std::uint64_t>(header.Height);
    return true;
}

bool DecodeBmp(const unsigned char* data, std::size_t size, const PictureHeader&, Color background,
    Surface& surface, std::string& message) {
    if (const auto bmp = ReadBmpHeader(data, size); bmp && !BmpRowsFit(*bmp, size)) {
        message = "The BMP file is incomplete: its picture data ends early.";
        return false;
    }
    return DecodeWithQt(data, size, PictureKind::Bmp, background, surface, message);
}

// Qt draws a GIF's frames on a canvas of the logical screen's size, which it allocates before
// decoding; the larger of that and the size Qt reports is checked.
bool ReadGif(const unsigned char* data, std::size_t size, PictureHeader& header, std::string&) {
    SizeFromQt(data, size, PictureKind::Gif, header);
    if (size >= 10) {
        header.Width = std::max(header.Width, static_cast<int>(U16(data, 6)));
        header.Height = std::max(header.Height, static_cast<int>(U16(data, 8)));
    }
    return true;
}

bool DecodeGif(const unsigned char* data, std::size_t size, const PictureHeader&, Color background,
    Surface& surface, std::string& message) {
    return DecodeWithQt(data, size, PictureKind::Gif, background, surface, message);
}

bool ReadIcon(const unsigned char* data, std::size_t size, PictureHeader& header, std::string&) {
    return SizeFromQt(data, size, PictureKind::Icon, header);
}

bool DecodeIcon(const unsigned char* data, std::size_t size, const PictureHeader&, Color background,
    Surface& surface, std::string& message) {
    return DecodeWithQt(data, size, PictureKind::Icon, background, surface, message);
}

} // namespace

const PictureReader BmpReader { ReadBmp, DecodeBmp, nullptr };
const PictureReader GifReader { ReadGif, DecodeGif, nullptr };
const PictureReader IconReader { ReadIcon, DecodeIcon, nullptr };

} // namespace platform
