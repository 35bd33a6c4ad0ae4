#include "KindReader.h"

namespace pictures {

namespace {

const PictureReader* Listed(PictureKind kind) {
    switch (kind) {
    case PictureKind::Bmp:
        return &BmpReader;
    case PictureKind::Jpeg:
        return &JpegReader;
    case PictureKind::Gif:
        return &GifReader;
    case PictureKind::Icon:
        return &IconReader;
    case PictureKind::Png:
        return &PngReader;
    case PictureKind::WebP:
        return &WebpReader;
    case PictureKind::Tiff:
        return &TiffReader;
    case PictureKind::Heif:
    case PictureKind::Avif:
        return &HeifReader;
    case PictureKind::JpegXl:
        return &JxlReader;
    case PictureKind::Unknown:
        break;
    }
    return nullptr;
}

} // namespace

const PictureReader* ReaderFor(PictureKind kind) {
    const PictureReader* reader = Listed(kind);
    return reader != nullptr && reader->ReadHeader != nullptr ? reader : nullptr;
}

std::string DamagedMessage(PictureKind kind, const std::string& reason) {
    return std::string("The ") + PictureKindName(kind) + " file is damaged: " + reason + ".";
}

std::string EndsEarlyMessage(PictureKind kind) {
    return std::string("The ") + PictureKindName(kind)
        + " file is incomplete or damaged: its data ends early.";
}

} // namespace pictures
