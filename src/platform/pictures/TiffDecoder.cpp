/*
 * Turns a TIFF picture into rows of 32-bit colours, top to bottom, keeping one decoded band at a
 * time in scratch_. ReadRows calls LoadBand whenever the next row lies outside the current band;
 * LoadBand has StrileWithinFile check a strip or tile before libtiff first reads it, and PieceRow
 * then finds the samples that the converter turns into colours. BytesHeld and the constructor work
 * from the same geometry, so the estimate follows what is really allocated. The first failure sets
 * failed_, which is not cleared again and stops further decoding.
 */
#include "TiffDecoder.h"

#include "PictureReader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

namespace platform {

namespace {

// libtiff's codecs keep a little state of their own beside the data.
constexpr std::uint64_t CodecBytes = 256 << 10;

// A size from libtiff as a buffer size; 0 (libtiff's failure) and sizes no buffer can have are
// refused as a shortage of memory, which they are.
std::size_t BufferBytes(std::uint64_t bytes) {
    if (bytes == 0 || bytes > std::numeric_limits<std::size_t>::max() / 4)
        throw std::bad_alloc();
    return static_cast<std::size_t>(bytes);
}

// Separate planes count one for each colour channel and one more for alpha if there is any;
// samples stored together are a single plane.
int Planes(const TiffLayout& layout) {
    return layout.SeparatePlanes ? layout.Channels + (layout.Alpha != TiffAlpha::None ? 1 : 0) : 1;
}

// Rounds up, so a partly used last column counts: width 1000 with tiles 256 wide gives 1255 / 256
// = 4. The sum is made in 64 bits so that it cannot wrap.
std::uint64_t TilesAcross(const TiffLayout& layout) {
    return (static_cast<std::uint64_t>(layout.Width) + layout.TileWidth - 1) / layout.TileWidth;
}

} // namespace

std::optional<std::uint64_t> TiffDecoder::BytesHeld(TIFF* tiff, const TiffLayout& layout) {
    // Sums and products that pass what a number holds stay at its top: far beyond any memory.
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    // The division tests the product before it is made, since an unsigned product that wrapped
    // would look like a small, acceptable size.
    auto times = [](std::uint64_t a, std::uint64_t b) { return b != 0 && a > top / b ? top : a * b; };
    auto plus = [](std::uint64_t a, std::uint64_t b) { return a > top - b ? top : a + b; };
    const std::uint64_t planes = static_cast<std::uint64_t>(Planes(layout));
    std::uint64_t row = 0;
    std::uint64_t piece = 0;
    std::uint64_t band = 0;
    switch (layout.Organisation) {
    case TiffOrganisation::Scanlines:
        row = TIFFScanlineSize64(tiff);
        piece = TIFFStripSize64(tiff);
        band = row;
        break;
    case TiffOrganisation::StripPlanes:
        row = TIFFScanlineSize64(tiff);
        piece = TIFFStripSize64(tiff);
        band = times(planes, piece);
        break;
    case TiffOrganisation::Tiles:
        row = TIFFTileRowSize64(tiff);
        piece = TIFFTileSize64(tiff);
        band = times(times(planes, TilesAcross(layout)), piece);
        break;
    }
    // libtiff gives 0 for sizes it finds absurd, and says why.
    if (row == 0 || piece == 0)
        return std::nullopt;
    // One entry for each value a sample can take: 8 bits give 256 values, so 512 bytes of tables,
    // or 1536 with a palette.
    const std::uint64_t values = std::uint64_t { 1 } << layout.Bits;
    const std::uint64_t tables = values * (2 + (layout.Colours == TiffColours::Palette ? 4 : 0))
        + TiffRowConverter::MaxSlots * 2 * static_cast<std::uint64_t>(layout.Width);
    // The compressed copy of a piece is counted at its decoded size.
    return plus(plus(band, piece), tables + CodecBytes);
}

TiffDecoder::TiffDecoder(TiffFile& file, const TiffLayout& layout, Color background)
    : file_(file)
    , layout_(layout) {
    TIFF* tiff = file.Handle();
    // Stays three null pointers unless the picture has a palette; the arrays that TIFFGetField
    // hands out belong to libtiff and are not freed here.
    std::array<const std::uint16_t*, 3> colormap {};
    if (layout.Colours == TiffColours::Palette) {
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue);
        colormap = { red, green, blue };
    }
    converter_ = std::make_unique<TiffRowConverter>(layout, colormap, background);
    planes_ = Planes(layout);
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // A file without the tag gets libtiff's default of 4294967295, one strip for the whole
    // picture; with a height of 600 this becomes 600. The lower bound of 1 keeps LoadBand from
    // dividing by zero.
    rowsPerStrip_ = static_cast<int>(std::clamp<std::uint32_t>(rowsPerStrip, 1, layout.Height));
    switch (layout.Organisation) {
    case TiffOrganisation::Scanlines:
        pieceWidth_ = layout.Width;
        pieceRowBytes_ = BufferBytes(TIFFScanlineSize64(tiff));
        pieceBytes_ = pieceRowBytes_;
        break;
    case TiffOrganisation::StripPlanes:
        pieceWidth_ = layout.Width;
        pieceRowBytes_ = BufferBytes(TIFFScanlineSize64(tiff));
        pieceBytes_ = BufferBytes(TIFFStripSize64(tiff));
        break;
    case TiffOrganisation::Tiles:
        pieces_ = static_cast<int>(TilesAcross(layout));
        pieceWidth_ = layout.TileWidth;
        pieceRowBytes_ = BufferBytes(TIFFTileRowSize64(tiff));
        pieceBytes_ = BufferBytes(TIFFTileSize64(tiff));
        break;
    }
    // BufferBytes has already refused a zero pieceBytes_, so the division below is valid, and it
    // bounds the product before the resize multiplies it out.
    const std::uint64_t pieces = static_cast<std::uint64_t>(planes_) * static_cast<std::uint64_t>(pieces_);
    if (pieces > std::numeric_limits<std::size_t>::max() / 4 / pieceBytes_)
        throw std::bad_alloc();
    scratch_.resize(BufferBytes(pieces * pieceBytes_));
}

// Returns false so that a caller can record the failure and leave in one statement.
bool TiffDecoder::Fail(const std::string& fallback) {
    failed_ = true;
    message_ = file_.FailureMessage(fallback);
    return false;
}

bool TiffDecoder::StrileWithinFile(std::uint32_t strile) {
    int error = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(file_.Handle(), strile, &error);
    const std::uint64_t bytes
        = error == 0 ? TIFFGetStrileByteCountWithErr(file_.Handle(), strile, &error) : 0;
    if (error != 0)
        return Fail("the places of its picture data cannot be read");
    // The offset is compared first so that the subtraction cannot wrap. In a file of 1000 bytes,
    // data at 900 may hold at most 100. A count of zero means the strip or tile is missing.
    if (bytes == 0 || offset > file_.Size() || bytes > file_.Size() - offset) {
        failed_ = true;
        message_ = EndsEarlyMessage(PictureKind::Tiff);
        return false;
    }
    return true;
}

bool TiffDecoder::LoadBand(int row) {
    TIFF* tiff = file_.Handle();
    switch (layout_.Organisation) {
    case TiffOrganisation::Scanlines: {
        // libtiff reads a strip's compressed data when its first row is asked for.
        if (row % rowsPerStrip_ == 0
            && !StrileWithinFile(TIFFComputeStrip(tiff, static_cast<std::uint32_t>(row), 0)))
            return false;
        if (TIFFReadScanline(tiff, scratch_.data(), static_cast<std::uint32_t>(row), 0) != 1)
            return Fail("a row of its picture cannot be decoded");
        bandFirst_ = row;
        bandRows_ = 1;
        break;
    }
    case TiffOrganisation::StripPlanes: {
        // The strip's first row: with 16 rows per strip, row 37 gives 32. In a picture 40 rows
        // high that last strip has only 8 rows, and its expected size is worked out for those 8.
        const int first = row / rowsPerStrip_ * rowsPerStrip_;
        const int rows = std::min(rowsPerStrip_, layout_.Height - first);
        const tmsize_t expected
            = static_cast<tmsize_t>(TIFFVStripSize64(tiff, static_cast<std::uint32_t>(rows)));
        for (int slot = 0; slot < planes_; ++slot) {
            const std::uint32_t strip = TIFFComputeStrip(tiff, static_cast<std::uint32_t>(first),
                static_cast<std::uint16_t>(converter_->SampleOf(slot)));
            if (!StrileWithinFile(strip))
                return false;
            // Planes lie a full pieceBytes_ apart even when the last strip is short, because
            // PieceRow counts on that spacing.
            if (TIFFReadEncodedStrip(tiff, strip, scratch_.data() + slot * pieceBytes_, expected) != expected)
                return Fail("a strip of its picture cannot be decoded");
        }
        bandFirst_ = first;
        bandRows_ = rows;
        break;
    }
    case TiffOrganisation::Tiles: {
        const int first = row / layout_.TileHeight * layout_.TileHeight;
        // Tiles at the right and bottom edges are stored at full size with padding, so a whole
        // tile is expected everywhere.
        const tmsize_t expected = static_cast<tmsize_t>(pieceBytes_);
        for (int slot = 0; slot < planes_; ++slot)
            for (int piece = 0; piece < pieces_; ++piece) {
                const std::uint32_t tile = TIFFComputeTile(tiff,
                    static_cast<std::uint32_t>(piece * layout_.TileWidth), static_cast<std::uint32_t>(first),
                    0, static_cast<std::uint16_t>(layout_.SeparatePlanes ? converter_->SampleOf(slot) : 0));
                if (!StrileWithinFile(tile))
                    return false;
                // Ordered by plane, then by column, as PieceRow reads them back.
                unsigned char* out
                    = scratch_.data() + (static_cast<std::size_t>(slot) * pieces_ + piece) * pieceBytes_;
                if (TIFFReadEncodedTile(tiff, tile, out, expected) != expected)
                    return Fail("a tile of its picture cannot be decoded");
            }
        bandFirst_ = first;
        bandRows_ = std::min(layout_.TileHeight, layout_.Height - first);
        break;
    }
    }
    // Asked after the reads, since a codec can report a full count and still have warned. The
    // band's fields are already set here, so it is failed_ that keeps the band from being used.
    if (file_.EndedEarly()) {
        failed_ = true;
        message_ = EndsEarlyMessage(PictureKind::Tiff);
        return false;
    }
    return true;
}

bool TiffDecoder::DecodeFirstBand() {
    if (failed_)
        return false;
    // A band already in scratch is kept, so ReadRows goes on from it without decoding it again.
    return bandRows_ > 0 || LoadBand(0);
}

const unsigned char* TiffDecoder::PieceRow(int piece, int slot, int r) const {
    // Without separate planes each slot gets the same row start. With them, slot 1 and column 2 of
    // 4 give piece 1 * 4 + 2 = 6.
    const std::size_t plane = layout_.SeparatePlanes ? static_cast<std::size_t>(slot) : 0;
    return scratch_.data() + (plane * pieces_ + piece) * pieceBytes_
        + static_cast<std::size_t>(r) * pieceRowBytes_;
}

// A failure part way returns -1 even if earlier rows of this call were filled in; next_ still
// counts those.
int TiffDecoder::ReadRows(std::uint32_t* const* rows, int count) {
    if (failed_)
        return -1;
    int done = 0;
    for (; done < count && next_ < layout_.Height; ++done, ++next_) {
        // bandRows_ starts at 0, so the first row loads a band unless DecodeFirstBand has done so.
        if (next_ < bandFirst_ || next_ >= bandFirst_ + bandRows_) {
            if (!LoadBand(next_))
                return -1;
        }
        const int r = next_ - bandFirst_;
        for (int piece = 0; piece < pieces_; ++piece) {
            const unsigned char* samples[TiffRowConverter::MaxSlots];
            for (int slot = 0; slot < converter_->Slots(); ++slot)
                samples[slot] = PieceRow(piece, slot, r);
            const int x = piece * pieceWidth_;
            // Cuts off the last tile's padding: at width 1000 with tiles of 256, column 3 starts
            // at 768 and converts 232 pixels.
            converter_->Convert(samples, std::min(pieceWidth_, layout_.Width - x), rows[done] + x);
        }
    }
    return done;
}

} // namespace platform
