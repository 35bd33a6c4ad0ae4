// The kinds this build reads, each by its reader. Built into the library that links every
// kind's own (core/CMakeLists.txt): QUILLMARROW_READS_<KIND> says which are there.
#include "Decoder.h"
#include "Kinds.h"

namespace pictures {

const KindReader* ReaderFor(PictureKind kind) {
    switch (kind) {
    case PictureKind::Bmp:
        return &BmpKind();
    case PictureKind::Jpeg:
        return &JpegKind();
    case PictureKind::Gif:
        return &GifKind();
    case PictureKind::Icon:
        return &IconKind();
    case PictureKind::Png:
        return &PngKind();
    case PictureKind::WebP:
        return &WebpKind();
    case PictureKind::Tiff:
        return &TiffKind();
    case PictureKind::Heif:
    case PictureKind::Avif:
#if defined(QUILLMARROW_READS_HEIF)
        return &HeifKind();
#else
        return nullptr;
#endif
    case PictureKind::JpegXl:
#if defined(QUILLMARROW_READS_JXL)
        return &JxlKind();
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

} // namespace pictures
