// JPEG files that libjpeg cannot read here (a header it refuses, a colour space it is not asked
// to convert), decoded by Qt's JPEG reader, which gives its own verdict. Internal to the JPEG
// reader.
#pragma once

#include "PlatformNames.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>

namespace pictures {

class JpegQtFallback {
public:
    // The file's bytes, held by the caller for the fallback's life.
    JpegQtFallback(const unsigned char* data, std::size_t size)
        : data_(data)
        , size_(size) { }

    // The orientation of the file's EXIF block (JpegExifOrientation).
    int ExifOrientation() const;
    // The size Qt's reader reports; invalid when it cannot tell.
    QSize Size() const;
    // Decodes the picture; false with message ("The JPEG file is damaged: <Qt's reason>.").
    bool Decode(std::string& message);
    // After Decode(): row y of the picture as 0x00BBGGRR, transparency blended over
    // background, into out (Size().width() pixels).
    void CopyRow(int y, std::uint32_t* out, Color background) const;
    QSize DecodedSize() const { return image_.size(); }

private:
    const unsigned char* data_;
    std::size_t size_;
    QImage image_;
};

} // namespace pictures
