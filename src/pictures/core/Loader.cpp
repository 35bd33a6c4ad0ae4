// The loader: the kind recognised from the source's first bytes, its decoder opened, the header
// read and checked against the limits before anything is allocated; then the whole picture as
// the loop over the decoder's rows, straight into the surface, each batch of rows converted to
// sRGB while it is in the cache, and last the turn upright.
#include "ColourConversion.h"
#include "ColourWorkers.h"
#include "Decoder.h"
#include "ExifOrientation.h"
#include "Messages.h"
#include "pictures/Load.h"
#include "pictures/Reader.h"
#include "pictures/Source.h"

#include "BackgroundPrefault.h"

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace pictures {

namespace {

PictureResult Fail(PictureError error, std::string message) {
    PictureResult result;
    result.Error = error;
    result.Message = std::move(message);
    return result;
}

// Why there is no reader for a kind: it is no kind that opens, or this build leaves it out.
std::string NoReaderMessage(PictureKind kind, const Source& source) {
    if (kind == PictureKind::Unknown)
        return UnopenableKindMessage(source.Head(), source.HeadSize());
    // The article as the kind's name is said: "a HEIF file", "an AVIF file".
    const std::string lead = std::string(kind == PictureKind::Avif ? "It is an " : "It is a ")
        + PictureKindName(kind) + " file, which";
    if (LeftOutOfThisBuild(kind))
        return lead + " this build of the program cannot open.";
    return lead + " cannot be opened.";
}

PictureFootprint FootprintOf(const PictureHeader& header, const Source& source) {
    PictureFootprint footprint;
    footprint.Width = header.Width;
    footprint.Height = header.Height;
    footprint.FileBytes = source.HeldBytes();
    footprint.DecoderBytes = header.DecoderBytes;
    footprint.Transposed = header.Orientation >= 5;
    return footprint;
}

// The refusal of a picture with that header under limits; nothing when it is within them (or
// its size is not known).
std::optional<PictureResult> LimitsRefusal(
    const PictureHeader& header, const Source& source, const PictureLimits& limits) {
    if (header.Width <= 0 || header.Height <= 0)
        return std::nullopt;
    const std::optional<std::string> refusal = PictureRefusal(FootprintOf(header, source), limits);
    if (!refusal)
        return std::nullopt;
    const bool tooLarge = header.Width > limits.MaxSide || header.Height > limits.MaxSide;
    return Fail(tooLarge ? PictureError::TooLarge : PictureError::OutOfMemory, *refusal);
}

} // namespace

std::unique_ptr<PictureReader> PictureReader::Open(
    Source& source, Color background, const PictureLimits& limits, PictureResult& failure) {
    failure = {};
    if (!source.Ok()) {
        failure = Fail(source.Error(), source.Message());
        return nullptr;
    }
    const PictureKind kind = RecognisePictureKind(source.Head(), source.HeadSize());
    const KindReader* reader = ReaderFor(kind);
    if (reader == nullptr) {
        failure = Fail(PictureError::UnsupportedKind, NoReaderMessage(kind, source));
        return nullptr;
    }
    PictureHeader header;
    header.Kind = kind;
    std::unique_ptr<Decoder> decoder;
    try {
        decoder = reader->Open(source, background);
        if (!decoder->ReadHeader(header)) {
            // A read that failed is what is reported, rather than what the decoder made of it.
            // A header read whole, of a file found to end before its picture does, meets the
            // limits first, as it did when that was found by decoding.
            if (!source.Ok())
                failure = Fail(source.Error(), source.Message());
            else if (std::optional<PictureResult> refused = LimitsRefusal(header, source, limits))
                failure = std::move(*refused);
            else
                failure = Fail(PictureError::Damaged, decoder->Message());
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        failure = Fail(PictureError::OutOfMemory, OutOfMemoryMessage(source.HeldBytes()));
        return nullptr;
    }
    if (header.Width <= 0 || header.Height <= 0) {
        failure = Fail(PictureError::Damaged, "The size of the picture cannot be read from its header.");
        return nullptr;
    }
    if (header.Width > limits.MaxSide || header.Height > limits.MaxSide) {
        failure = Fail(PictureError::TooLarge, *PictureRefusal(FootprintOf(header, source), limits));
        return nullptr;
    }
    return std::unique_ptr<PictureReader>(new PictureReader(source, std::move(decoder), header, limits));
}

PictureReader::PictureReader(Source& source, std::unique_ptr<Decoder> decoder, const PictureHeader& header,
    const PictureLimits& limits)
    : source_(source)
    , decoder_(std::move(decoder))
    , header_(header)
    , limits_(limits) { }

PictureReader::~PictureReader() = default;

const ColourConversion& PictureReader::Colours() {
    if (!colours_)
        colours_ = std::make_unique<ColourConversion>(header_.Colour, managed_);
    return *colours_;
}

int PictureReader::ReadRows(std::uint32_t* const* rows, int count) {
    const ColourConversion& colours = Colours();
    const int got = decoder_->ReadRows(rows, count);
    if (!colours.Changes())
        return got;
    // The rows in order are converted on the other cores too, and all of them before they are
    // handed on.
    if (!rowWorkers_)
        rowWorkers_ = std::make_unique<ColourWorkers>(
            colours, static_cast<std::uint64_t>(header_.Width) * static_cast<std::uint64_t>(header_.Height));
    for (int i = 0; i < got; ++i)
        rowWorkers_->Convert(rows[i], static_cast<std::size_t>(header_.Width));
    rowWorkers_->Finish();
    return got;
}

int PictureReader::RowsRead() const {
    return decoder_->RowsRead();
}

bool PictureReader::Finish() {
    return decoder_->Finish();
}

const std::string& PictureReader::Message() const {
    // A read that failed is what is reported, rather than what the decoder made of it.
    return source_.Ok() ? decoder_->Message() : source_.Message();
}

PictureResult PictureReader::DecodeWhole() {
    const PictureFootprint footprint = FootprintOf(header_, source_);
    if (const auto refusal = PictureRefusal(footprint, limits_))
        return Fail(PictureError::OutOfMemory, *refusal);
    // The decoder's verdict, unless a read failed: then that is what is reported.
    const auto failed = [&] {
        return source_.Ok() ? Fail(PictureError::Damaged, decoder_->Message())
                            : Fail(source_.Error(), source_.Message());
    };
    try {
        const ColourConversion& colours = Colours();
        PictureResult result;
        platform::Surface& surface = result.Image;
        // Every row is decoded into, or the surface is emptied: nothing is filled first.
        surface.ResizeUnfilled(header_.Width, header_.Height);
        decoder_->GatherInto(surface);
        if (decoder_->FailedToGather())
            return failed();
        const std::size_t width = static_cast<std::size_t>(header_.Width);
        bool decoded = true;
        {
            // The fresh pages are made ready beside the decoding once the first rows have come: a
            // file refused at its first rows (a frame cut short on a big canvas) leaves the
            // surface's pages untouched. The helper is done before the surface can be let go.
            std::optional<platform::BackgroundPrefault> prefault;
            // The bands' colours are converted beside the decoding of the next ones, and all of
            // them before the surface is looked at again.
            ColourWorkers converting(
                colours, static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(header_.Height));
            constexpr int Batch = 64;
            std::uint32_t* rows[Batch];
            for (int y = 0; y < header_.Height && decoded; y += Batch) {
                const int count = std::min(Batch, header_.Height - y);
                for (int i = 0; i < count; ++i)
                    rows[i] = surface.Bits() + static_cast<std::size_t>(y + i) * width;
                int done = 0;
                while (done < count && decoded) {
                    const int got = decoder_->ReadRows(rows + done, count - done);
                    decoded = got > 0;
                    done += std::max(got, 0);
                }
                if (colours.Changes())
                    converting.Convert(rows[0], width * static_cast<std::size_t>(done));
                if (decoded && !prefault)
                    prefault.emplace(surface.Bits(),
                        width * static_cast<std::size_t>(header_.Height) * sizeof(std::uint32_t));
            }
        }
        if (!decoded || !decoder_->Finish())
            return failed();
        ApplyExifOrientation(surface, header_.Orientation);
        return result;
    } catch (const std::bad_alloc&) {
        return Fail(PictureError::OutOfMemory, OutOfMemoryMessage(PeakBytes(footprint)));
    } catch (const std::length_error&) {
        return Fail(PictureError::OutOfMemory, OutOfMemoryMessage(PeakBytes(footprint)));
    }
}

PictureResult LoadPicture(Source& source, Color background, const PictureLimits& limits) {
    PictureResult failure;
    const std::unique_ptr<PictureReader> reader = PictureReader::Open(source, background, limits, failure);
    if (!reader)
        return failure;
    return reader->DecodeWhole();
}

PictureResult LoadPicture(const std::string& path, Color background, const PictureLimits& limits) {
    Source source = Source::OpenFile(path);
    return LoadPicture(source, background, limits);
}

PictureResult LoadPictureData(
    const unsigned char* data, std::size_t size, Color background, const PictureLimits& limits) {
    Source source = Source::FromMemory(data, size);
    return LoadPicture(source, background, limits);
}

} // namespace pictures
