// BMP files: a 14-byte file header, then a bitmap (DibHeader.h) whose pixels are decoded here
// straight into the surface. A bitmap that wraps a JPEG or PNG picture gives that picture,
// decoded by its kind's reader; its own orientation data is not followed, since the bitmap's
// header gives the picture as it stands.
#include "ByteOrder.h"
#include "DibHeader.h"
#include "DibPixels.h"
#include "Kinds.h"
#include "LegacyDecoder.h"
#include "LegacyReader.h"

#include <algorithm>
#include <limits>

namespace pictures {

namespace {

constexpr std::size_t FileHeaderBytes = 14;

std::string BmpMessage(const DibVerdict& verdict) {
    switch (verdict.Problem) {
    case DibProblem::Damaged:
        return DamagedMessage(PictureKind::Bmp, verdict.Reason);
    case DibProblem::EndsEarly:
        return "The BMP file is incomplete: " + verdict.Reason + ".";
    case DibProblem::Unsupported:
        return "It is a kind of BMP file that cannot be opened (" + verdict.Reason + ").";
    case DibProblem::None:
        break;
    }
    return {};
}

struct BmpLayout {
    DibHeader Dib;
    const unsigned char* DibData = nullptr; // the bitmap, after the file header
    std::size_t DibSize = 0;
    std::uint64_t PixelsAt = 0; // from the bitmap's first byte
};

bool StartsAsJpeg(const BmpLayout& layout) {
    return layout.PixelsAt + 2 <= layout.DibSize && layout.DibData[layout.PixelsAt] == 0xFF
        && layout.DibData[layout.PixelsAt + 1] == 0xD8;
}

bool ReadLayout(const unsigned char* data, std::size_t size, BmpLayout& layout, std::string& message) {
    if (size < FileHeaderBytes) {
        message = BmpMessage({ DibProblem::EndsEarly, "its header ends early" });
        return false;
    }
    layout.DibData = data + FileHeaderBytes;
    layout.DibSize = size - FileHeaderBytes;
    if (const DibVerdict verdict = ReadDibHeader(layout.DibData, layout.DibSize, layout.Dib); !verdict.Ok()) {
        message = BmpMessage(verdict);
        return false;
    }
    // An offset that points into the file header is no offset: the pixels follow the palette.
    const std::uint32_t offset = LittleEndian32(data, 10);
    layout.PixelsAt = DibPixelsAt(layout.Dib,
        offset >= FileHeaderBytes ? std::optional<std::uint64_t>(offset - FileHeaderBytes) : std::nullopt);
    // Compression 4 in a 40-byte header is a wrapped JPEG for Windows, but 24-bit run-length
    // coding for OS/2, whose 2.x header may stop at the same size: the data tells them apart.
    if (layout.Dib.Coding == DibCoding::Jpeg && layout.Dib.InfoSize == 40 && layout.Dib.BitCount == 24
        && !StartsAsJpeg(layout))
        layout.Dib.Coding = DibCoding::Rle24;
    return true;
}

int ClampedSide(std::int64_t side) {
    return static_cast<int>(std::min<std::int64_t>(side, std::numeric_limits<int>::max()));
}

// A wrapped picture: its bytes (from the pixel offset, for as long as the header says, or to the
// file's end), its kind and that kind's reader, and the header that reader reads.
struct WrappedPicture {
    const unsigned char* Data = nullptr;
    std::size_t Size = 0;
    PictureKind Kind = PictureKind::Unknown;
    const LegacyReader* Reader = nullptr;
    PictureHeader Header;
};

// The wrapped picture, its header read and matched with the bitmap's; empty with message when
// it cannot be read.
std::optional<WrappedPicture> Unwrap(const BmpLayout& layout, std::string& message) {
    WrappedPicture wrapped;
    wrapped.Kind = layout.Dib.Coding == DibCoding::Jpeg ? PictureKind::Jpeg : PictureKind::Png;
    const std::string kindName = PictureKindName(wrapped.Kind);
    wrapped.Reader = wrapped.Kind == PictureKind::Jpeg ? &JpegReader : &PngReader;
    if (wrapped.Reader == nullptr) {
        message = BmpMessage({ DibProblem::Unsupported, "a wrapped " + kindName + " picture" });
        return std::nullopt;
    }
    if (layout.PixelsAt >= layout.DibSize) {
        message = BmpMessage({ DibProblem::EndsEarly, "its picture data ends early" });
        return std::nullopt;
    }
    const std::size_t available = layout.DibSize - static_cast<std::size_t>(layout.PixelsAt);
    wrapped.Data = layout.DibData + layout.PixelsAt;
    wrapped.Size
        = layout.Dib.ImageBytes != 0 ? std::min<std::size_t>(layout.Dib.ImageBytes, available) : available;
    if (RecognisePictureKind(wrapped.Data, wrapped.Size) != wrapped.Kind) {
        message = BmpMessage({ DibProblem::Damaged, "the " + kindName + " picture it wraps is not one" });
        return std::nullopt;
    }
    wrapped.Header.Kind = wrapped.Kind;
    std::string inner;
    if (!wrapped.Reader->ReadHeader(wrapped.Data, wrapped.Size, wrapped.Header, inner)) {
        message = BmpMessage({ DibProblem::Damaged, "the " + kindName + " picture it wraps is damaged" });
        return std::nullopt;
    }
    if (wrapped.Header.Width != layout.Dib.Width || wrapped.Header.Height != layout.Dib.Height) {
        message = BmpMessage({ DibProblem::Damaged,
            "the " + kindName + " picture it wraps is " + std::to_string(wrapped.Header.Width) + " x "
                + std::to_string(wrapped.Header.Height) + " pixels, not the "
                + std::to_string(layout.Dib.Width) + " x " + std::to_string(layout.Dib.Height)
                + " its header gives" });
        return std::nullopt;
    }
    return wrapped;
}

bool ReadBmp(const unsigned char* data, std::size_t size, PictureHeader& header, std::string& message) {
    BmpLayout layout;
    if (!ReadLayout(data, size, layout, message))
        return false;
    header.Kind = PictureKind::Bmp;
    header.Orientation = 1;
    header.Streams = false;
    if (layout.Dib.Coding == DibCoding::Jpeg || layout.Dib.Coding == DibCoding::Png) {
        const std::optional<WrappedPicture> wrapped = Unwrap(layout, message);
        if (!wrapped)
            return false;
        header.Width = wrapped->Header.Width;
        header.Height = wrapped->Header.Height;
        header.DecoderBytes = wrapped->Header.DecoderBytes;
        return true;
    }
    // Decoded straight into the surface, with nothing held beside it.
    header.Width = ClampedSide(layout.Dib.Width);
    header.Height = ClampedSide(layout.Dib.Height);
    header.DecoderBytes = 0;
    return true;
}

bool DecodeBmp(const unsigned char* data, std::size_t size, const PictureHeader&, Color background,
    Surface& surface, std::string& message) {
    BmpLayout layout;
    if (!ReadLayout(data, size, layout, message))
        return false;
    const DibHeader& dib = layout.Dib;
    DibVerdict verdict;
    switch (dib.Coding) {
    case DibCoding::Rows:
        verdict = DecodeDibRows(dib, ReadDibPalette(dib, layout.DibData, layout.DibSize, layout.PixelsAt),
            layout.DibData, layout.DibSize, layout.PixelsAt, background, surface);
        break;
    case DibCoding::Rle8:
    case DibCoding::Rle4:
    case DibCoding::Rle24:
        verdict
            = DecodeDibRunLength(dib, ReadDibPalette(dib, layout.DibData, layout.DibSize, layout.PixelsAt),
                layout.DibData, layout.DibSize, layout.PixelsAt, background, surface);
        break;
    case DibCoding::Jpeg:
    case DibCoding::Png: {
        const std::optional<WrappedPicture> wrapped = Unwrap(layout, message);
        if (!wrapped)
            return false;
        std::string inner;
        if (!wrapped->Reader->Decode(
                wrapped->Data, wrapped->Size, wrapped->Header, background, surface, inner)) {
            const std::string kindName = PictureKindName(wrapped->Kind);
            message = inner == EndsEarlyMessage(wrapped->Kind)
                ? BmpMessage({ DibProblem::EndsEarly, "its picture data ends early" })
                : BmpMessage({ DibProblem::Damaged, "the " + kindName + " picture it wraps is damaged" });
            return false;
        }
        return true;
    }
    }
    if (!verdict.Ok()) {
        message = BmpMessage(verdict);
        return false;
    }
    return true;
}

} // namespace

const LegacyReader BmpReader { ReadBmp, DecodeBmp, nullptr, nullptr, nullptr };

// Read through its table of routes until it has a decoder of its own.
const KindReader& BmpKind() {
    static const LegacyKind kind(BmpReader);
    return kind;
}

} // namespace pictures
