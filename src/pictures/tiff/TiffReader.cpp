// TIFF files, read with libtiff: the first directory's picture, strip by strip or tile by tile
// into the surface (or into a band reader's rows), turned upright by the Orientation tag after
// decoding.
#include "BackgroundPrefault.h"

#include "Kinds.h"
#include "LegacyDecoder.h"
#include "LegacyReader.h"
#include "TiffDecoder.h"
#include "TiffFile.h"
#include "TiffLayout.h"
#include "pictures/Source.h"

#include <algorithm>
#include <memory>
#include <string>

namespace pictures {

namespace {

bool HeaderOf(TiffFile& file, PictureHeader& header, TiffLayout& layout, std::string& message) {
    if (!ReadTiffLayout(file.Handle(), layout, message))
        return false;
    header.Kind = PictureKind::Tiff;
    header.Width = layout.Width;
    header.Height = layout.Height;
    header.Orientation = layout.Orientation;
    const std::optional<std::uint64_t> decoderBytes = TiffDecoder::BytesHeld(file.Handle(), layout);
    if (!decoderBytes) {
        message = file.FailureMessage("its strips or tiles have no size");
        return false;
    }
    header.DecoderBytes = *decoderBytes;
    header.Streams = layout.Orientation == 1;
    return true;
}

bool ReadTiff(const unsigned char* data, std::size_t size, PictureHeader& header, std::string& message) {
    const std::unique_ptr<TiffFile> file = TiffFile::Open(data, size, message);
    TiffLayout layout;
    return file && HeaderOf(*file, header, layout, message);
}

// Decodes the first picture of file into surface, every row written once.
bool DecodeTiffFile(TiffFile& file, Color background, Surface& surface, std::string& message) {
    PictureHeader header;
    TiffLayout layout;
    if (!HeaderOf(file, header, layout, message))
        return false;
    TiffDecoder decoder(file, layout, background);
    // A file that fails at once does so before the surface is allocated.
    if (!decoder.DecodeFirstBand()) {
        message = decoder.Message();
        return false;
    }
    // Every row is decoded into, or the surface is emptied: nothing is filled first.
    surface.ResizeUnfilled(layout.Width, layout.Height);
    const std::size_t width = static_cast<std::size_t>(layout.Width);
    constexpr int Batch = 64;
    std::uint32_t* rows[Batch];
    bool decoded = true;
    {
        // The fresh pages are made ready beside the decoding; the helper is done before the
        // surface can be let go.
        const platform::BackgroundPrefault prefault(
            surface.Bits(), width * static_cast<std::size_t>(layout.Height) * sizeof(std::uint32_t));
        for (int y = 0; y < layout.Height && decoded; y += Batch) {
            const int count = std::min(Batch, layout.Height - y);
            for (int i = 0; i < count; ++i)
                rows[i] = surface.Bits() + static_cast<std::size_t>(y + i) * width;
            decoded = decoder.ReadRows(rows, count) == count;
        }
    }
    if (!decoded) {
        surface.Resize(0, 0);
        message = decoder.Message();
        return false;
    }
    return true;
}

bool DecodeTiff(const unsigned char* data, std::size_t size, const PictureHeader&, Color background,
    Surface& surface, std::string& message) {
    const std::unique_ptr<TiffFile> file = TiffFile::Open(data, size, message);
    return file && DecodeTiffFile(*file, background, surface, message);
}

// A read that failed is what the loader reports, rather than what libtiff made of it.
bool ReportingReadFailure(const Source& stream, bool ok, std::string& message) {
    if (!ok && !stream.Ok())
        message = stream.Message();
    return ok;
}

// The directory may lie anywhere, often after the picture's data: it is read where it is.
bool ReadTiffAt(Source& stream, PictureHeader& header, std::string& message) {
    const std::unique_ptr<TiffFile> file = TiffFile::Open(stream, message);
    TiffLayout layout;
    return ReportingReadFailure(stream, file && HeaderOf(*file, header, layout, message), message);
}

// Each strip or tile is read from the file as libtiff comes to it, into a buffer of its own
// that stays in the cache, instead of the whole file being copied into fresh memory first.
bool DecodeTiffAt(
    Source& stream, const PictureHeader&, Color background, Surface& surface, std::string& message) {
    const std::unique_ptr<TiffFile> file = TiffFile::Open(stream, message);
    return ReportingReadFailure(stream, file && DecodeTiffFile(*file, background, surface, message), message);
}

class TiffBands final : public BandReader {
public:
    bool Start(Source& stream, Color background) {
        file_ = TiffFile::Open(stream, message_);
        PictureHeader header;
        if (!file_ || !HeaderOf(*file_, header, layout_, message_) || !header.Streams)
            return false;
        decoder_ = std::make_unique<TiffDecoder>(*file_, layout_, background);
        // A file that fails at once goes to the loader before any output is made.
        return decoder_->DecodeFirstBand();
    }

    int Width() const override { return layout_.Width; }
    int Height() const override { return layout_.Height; }
    int RowsRead() const override { return decoder_->RowsRead(); }
    int ReadRows(std::uint32_t* const* rows, int count) override { return decoder_->ReadRows(rows, count); }
    // Nothing after the rows is read: the loader judges only the first picture's data.
    bool Finish() override { return decoder_->RowsRead() == layout_.Height; }
    const std::string& Message() const override { return decoder_ ? decoder_->Message() : message_; }

private:
    std::unique_ptr<TiffFile> file_;
    TiffLayout layout_;
    std::unique_ptr<TiffDecoder> decoder_;
    std::string message_;
};

std::unique_ptr<BandReader> StartTiffBands(Source& stream, const PictureHeader& header, Color background) {
    if (!header.Streams || header.Orientation != 1)
        return nullptr;
    auto bands = std::make_unique<TiffBands>();
    if (!bands->Start(stream, background))
        return nullptr;
    return bands;
}

} // namespace

const LegacyReader TiffReader { ReadTiff, DecodeTiff, StartTiffBands, ReadTiffAt, DecodeTiffAt };

// Read through its table of routes until it has a decoder of its own.
const KindReader& TiffKind() {
    static const LegacyKind kind(TiffReader);
    return kind;
}

} // namespace pictures
