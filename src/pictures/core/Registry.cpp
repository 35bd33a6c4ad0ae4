// The kinds this build reads, each by its reader. Built into the library that links every
// kind's own (core/CMakeLists.txt): QUILLMARROW_READS_<KIND> says which are there.
#include "Decoder.h"
#include "Kinds.h"
#include "LegacyDecoder.h"
#include "LegacyReader.h"

namespace pictures {

namespace {

template <const LegacyReader& Table> const KindReader& Legacy() {
    static const LegacyKind kind(Table);
    return kind;
}

} // namespace

const KindReader* ReaderFor(PictureKind kind) {
    switch (kind) {
    case PictureKind::Bmp:
        return &Legacy<BmpReader>();
    case PictureKind::Jpeg:
        return &JpegKind();
    case PictureKind::Gif:
        return &Legacy<GifReader>();
    case PictureKind::Icon:
        return &Legacy<IconReader>();
    case PictureKind::Png:
        return &Legacy<PngReader>();
    case PictureKind::WebP:
        return &Legacy<WebpReader>();
    case PictureKind::Tiff:
        return &Legacy<TiffReader>();
    case PictureKind::Heif:
    case PictureKind::Avif:
#if defined(QUILLMARROW_READS_HEIF)
        return &Legacy<HeifReader>();
#else
        return nullptr;
#endif
    case PictureKind::JpegXl:
#if defined(QUILLMARROW_READS_JXL)
        return &Legacy<JxlReader>();
#else
        return nullptr;
#endif
    case PictureKind::Unknown:
        break;
    }
    return nullptr;
}

bool LeftOutOfThisBuild(PictureKind kind) {
    return kind != PictureKind::Unknown && ReaderFor(kind) == nullptr;
}

const LegacyReader* LegacyReaderFor(PictureKind kind) {
    switch (kind) {
    case PictureKind::Jpeg:
        return &JpegReader;
    case PictureKind::Png:
        return &PngReader;
    default:
        return nullptr;
    }
}

} // namespace pictures
