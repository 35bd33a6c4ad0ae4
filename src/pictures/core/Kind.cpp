/*
 * Tells a picture's kind from its first bytes. RecognisePictureKind tries fixed signatures through
 * StartsWith, which answers false when the data is too short, and leaves what matches none of them
 * to HeifFamilyKind, which reads the brands of an 'ftyp' box. PictureKindName gives the words for
 * a kind. UnopenableKindMessage, for data that was not recognised, names the common formats it can
 * tell and otherwise lists the kinds that open.
 */
#include "pictures/Kind.h"

#include "ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pictures {

namespace {

bool StartsWith(const unsigned char* data, std::size_t size, std::string_view magic, std::size_t at = 0) {
    // The size test comes first so that memcmp does not read past the data.
    return size >= at + magic.size() && std::memcmp(data + at, magic.data(), magic.size()) == 0;
}

// An ISO base media file's 'ftyp' box: its major brand and compatible brands decide whether
// it is a HEIF still picture, an AVIF one, or something else (a video).
PictureKind HeifFamilyKind(const unsigned char* data, std::size_t size) {
    if (!StartsWith(data, size, "ftyp", 4))
        return PictureKind::Unknown;
    // The box's own size bounds the brand list, cut to the bytes at hand, since data may be only
    // the first part of a file. Sixteen bytes are the least that hold the size, 'ftyp', the major
    // brand and the minor version.
    const std::size_t boxSize = std::min<std::size_t>(BigEndian32(data), size);
    if (boxSize < 16)
        return PictureKind::Unknown;
    bool heif = false;
    bool avif = false;
    auto look = [&](const unsigned char* brand) {
        const std::string_view name(reinterpret_cast<const char*>(brand), 4);
        if (name == "avif" || name == "avis")
            avif = true;
        else if (name == "heic" || name == "heix" || name == "heim" || name == "heis" || name == "hevc"
            || name == "hevx" || name == "mif1" || name == "msf1")
            heif = true;
    };
    look(data + 8);
    // Bytes 12 to 15 are the minor version, not a brand, so the list starts at 16: a box of 24
    // bytes has compatible brands at 16 and 20.
    for (std::size_t at = 16; at + 4 <= boxSize; at += 4)
        look(data + at);
    // AVIF wins over HEIF because an AVIF file commonly lists the general brand mif1 as well.
    if (avif)
        return PictureKind::Avif;
    return heif ? PictureKind::Heif : PictureKind::Unknown;
}

} // namespace

PictureKind RecognisePictureKind(const unsigned char* data, std::size_t size) {
    if (StartsWith(data, size, "BM"))
        return PictureKind::Bmp;
    // Two bytes are enough: libjpeg judges whatever follows the start-of-image marker.
    if (StartsWith(data, size, "\xFF\xD8"))
        return PictureKind::Jpeg;
    if (StartsWith(data, size, "GIF87a") || StartsWith(data, size, "GIF89a"))
        return PictureKind::Gif;
    // The length is given because the signature begins with a zero byte: built from the bare
    // literal, the view would be empty and match any data.
    if (StartsWith(data, size, std::string_view("\0\0\1\0", 4)))
        return PictureKind::Icon;
    if (StartsWith(data, size, "\x89PNG\r\n\x1A\n"))
        return PictureKind::Png;
    if (StartsWith(data, size, "RIFF") && StartsWith(data, size, "WEBP", 8))
        return PictureKind::WebP;
    // Classic TIFF (42) and BigTIFF (43, with 8-byte offsets), in either byte order.
    if (StartsWith(data, size, std::string_view("II*\0", 4))
        || StartsWith(data, size, std::string_view("MM\0*", 4))
        || StartsWith(data, size, std::string_view("II+\0", 4))
        || StartsWith(data, size, std::string_view("MM\0+", 4)))
        return PictureKind::Tiff;
    if (StartsWith(data, size, "\xFF\x0A")
        || StartsWith(data, size, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12)))
        return PictureKind::JpegXl;
    return HeifFamilyKind(data, size);
}

const char* PictureKindName(PictureKind kind) {
    switch (kind) {
    case PictureKind::Bmp:
        return "BMP";
    case PictureKind::Jpeg:
        return "JPEG";
    case PictureKind::Gif:
        return "GIF";
    case PictureKind::Icon:
        return "icon";
    case PictureKind::Png:
        return "PNG";
    case PictureKind::WebP:
        return "WebP";
    case PictureKind::Tiff:
        return "TIFF";
    case PictureKind::Heif:
        return "HEIF";
    case PictureKind::Avif:
        return "AVIF";
    case PictureKind::JpegXl:
        return "JPEG XL";
    case PictureKind::Unknown:
        break;
    }
    return "unknown";
}

std::string UnopenableKindMessage(const unsigned char* data, std::size_t size) {
    // What a file is, for the kinds people most often mistake for pictures that open.
    const char* what = nullptr;
    // An SVG can have an XML declaration or comments before its root element, so the tag is
    // searched for in the first 512 bytes rather than expected at 0.
    std::string_view text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 512));
    // The first test that matches gives the words. By the time 'ftyp' is tried here,
    // HeifFamilyKind has found no still-picture brand in the box.
    if (StartsWith(data, size, std::string_view("\0\0\2\0", 4)))
        what = "a cursor file";
    else if (StartsWith(data, size, "%PDF-"))
        what = "a PDF document";
    else if (StartsWith(data, size, "8BPS"))
        what = "a Photoshop document";
    else if (StartsWith(data, size, "gimp xcf"))
        what = "a GIMP picture";
    else if (text.find("<svg") != std::string_view::npos)
        what = "an SVG drawing";
    else if (StartsWith(data, size, "\x1F\x8B"))
        what = "a gzip archive";
    else if (StartsWith(data, size, "PK\x03\x04"))
        what = "a ZIP archive";
    else if (StartsWith(data, size, "ftyp", 4))
        what = "a video or other media file";
    else if (size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7'
        && (data[2] == '\n' || data[2] == ' ' || data[2] == '\r' || data[2] == '\t'))
        what = "a Netpbm picture";
    if (what != nullptr)
        return std::string("It is ") + what + ", which cannot be opened.";
    return "It is not a picture file of a kind that can be opened (BMP, JPEG, GIF, icon, PNG, WebP, TIFF, "
           "HEIF, AVIF or JPEG XL).";
}

} // namespace pictures
