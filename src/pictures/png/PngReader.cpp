// PNG files: decoded by libpng straight into the surface (or a band of rows at a time from a
// stream, when not interlaced, plain ones through the inflating pipeline), then turned upright
// by the EXIF orientation of an eXIf chunk.
#include "Kinds.h"
#include "LegacyDecoder.h"
#include "LegacyReader.h"
#include "PngDecoder.h"
#include "PngExifOrientation.h"
#include "PngPipeline.h"
#include "pictures/Source.h"

namespace pictures {

namespace {

bool ReadPng(const unsigned char* data, std::size_t size, PictureHeader& header, std::string& message) {
    header.Kind = PictureKind::Png;
    PngDecoder decoder(data, size);
    if (!decoder.ReadHeader()) {
        message = decoder.Message();
        return false;
    }
    header.Width = decoder.Width();
    header.Height = decoder.Height();
    bool decided = false;
    header.Orientation = PngExifOrientation(data, size, &decided);
    // libpng reached the first IDAT chunk, and so did the orientation's walk.
    header.Streams = decided && !decoder.Interlaced() && header.Orientation == 1;
    // A file read in order may go through the inflating pipeline.
    header.DecoderBytes = decoder.BufferBytes() + (header.Streams ? PngPipelineBytes(header.Width) : 0);
    return true;
}

bool DecodePng(const unsigned char* data, std::size_t size, const PictureHeader&, Color background,
    Surface& surface, std::string& message) {
    PngDecoder decoder(data, size);
    if (decoder.ReadHeader() && decoder.Decode(surface, background))
        return true;
    message = decoder.Message();
    return false;
}

class PngBands final : public BandReader {
public:
    explicit PngBands(Source& stream)
        : decoder_(stream) { }

    // A file too short for its rows is left to the loader, which refuses it before decoding.
    bool Start(Source& stream, Color background) {
        return decoder_.ReadHeader() && !decoder_.Interlaced() && !decoder_.TooShortFor(stream.Size())
            && decoder_.StartRows(background);
    }

    int Width() const override { return decoder_.Width(); }
    int Height() const override { return decoder_.Height(); }
    int RowsRead() const override { return decoder_.RowsRead(); }
    int ReadRows(std::uint32_t* const* rows, int count) override { return decoder_.ReadRows(rows, count); }
    bool Finish() override { return decoder_.FinishRows(); }
    const std::string& Message() const override { return decoder_.Message(); }

private:
    PngDecoder decoder_;
};

std::unique_ptr<BandReader> StartPngBands(Source& stream, const PictureHeader& header, Color background) {
    if (!header.Streams)
        return nullptr;
    // Plain files are inflated on a thread of their own; libpng reads them again, if need be.
    const auto startLibpng = [&stream, background]() -> std::unique_ptr<BandReader> {
        auto bands = std::make_unique<PngBands>(stream);
        bands->Start(stream, background);
        return bands;
    };
    if (std::unique_ptr<BandReader> pipeline = StartPngPipeline(stream, background, startLibpng))
        return pipeline;
    auto bands = std::make_unique<PngBands>(stream);
    if (!bands->Start(stream, background))
        return nullptr;
    return bands;
}

} // namespace

const LegacyReader PngReader { ReadPng, DecodePng, StartPngBands, nullptr, nullptr };

// Read through its table of routes until it has a decoder of its own.
const KindReader& PngKind() {
    static const LegacyKind kind(PngReader);
    return kind;
}

} // namespace pictures
