#include "pictures/Bands.h"

#include "KindReader.h"
#include "pictures/Source.h"

#include <new>
#include <string>

namespace pictures {

std::unique_ptr<BandReader> StartBandReader(
    PictureStream& stream, Color background, const PictureLimits& limits) {
    if (!stream.Ok() || stream.Position() != 0)
        return nullptr;
    std::optional<PictureHeader> header = ReadPictureHeader(stream.Head(), stream.HeadSize());
    try {
        // A TIFF file's directory may lie anywhere, often after the picture's data.
        const PictureReader* byKind = ReaderFor(RecognisePictureKind(stream.Head(), stream.HeadSize()));
        if (!header && stream.HeadSize() < stream.Size() && byKind != nullptr
            && byKind->ReadHeaderAt != nullptr) {
            std::string message;
            header.emplace();
            if (!byKind->ReadHeaderAt(stream, *header, message))
                header.reset();
        }
        if (!header || !header->Streams || header->Orientation != 1 || header->Width > limits.MaxSide
            || header->Height > limits.MaxSide)
            return nullptr;
        const PictureReader* reader = ReaderFor(header->Kind);
        if (reader == nullptr || reader->StartBands == nullptr)
            return nullptr;
        std::unique_ptr<BandReader> bands = reader->StartBands(stream, *header, background);
        // A reader that gives another size than its header said is not trusted with the rows.
        if (bands && (bands->Width() != header->Width || bands->Height() != header->Height))
            return nullptr;
        return bands;
    } catch (const std::bad_alloc&) {
        return nullptr; // the whole-picture route reports the shortage
    }
}

} // namespace pictures
