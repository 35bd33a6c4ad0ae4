#include "BandReader.h"

#include "PictureReader.h"
#include "PictureStream.h"
#include "TiffPicture.h"

#include <new>

namespace platform {

std::unique_ptr<BandReader> StartBandReader(
    PictureStream& stream, Color background, const PictureLimits& limits) {
    if (!stream.Ok() || stream.Position() != 0)
        return nullptr;
    std::optional<PictureHeader> header = ReadPictureHeader(stream.Head(), stream.HeadSize());
    // A TIFF file's directory may lie anywhere, often after the picture's data.
    if (!header && stream.HeadSize() < stream.Size()
        && RecognisePictureKind(stream.Head(), stream.HeadSize()) == PictureKind::Tiff)
        header = ReadTiffHeader(stream);
    if (!header || !header->Streams || header->Orientation != 1 || header->Width > limits.MaxSide
        || header->Height > limits.MaxSide)
        return nullptr;
    const PictureReader* reader = ReaderFor(header->Kind);
    if (reader == nullptr || reader->StartBands == nullptr)
        return nullptr;
    try {
        std::unique_ptr<BandReader> bands = reader->StartBands(stream, *header, background);
        // A reader that gives another size than its header said is not trusted with the rows.
        if (bands && (bands->Width() != header->Width || bands->Height() != header->Height))
            return nullptr;
        return bands;
    } catch (const std::bad_alloc&) {
        return nullptr; // the whole-picture route reports the shortage
    }
}

} // namespace platform
