// Decoding with Qt's image readers, for what is read through Qt: JPEG files in colour spaces
// libjpeg is not asked to convert here. Internal to the picture code.
#pragma once

#include "PlatformNames.h"
#include "Surface.h"
#include "pictures/Kind.h"

#include <QImage>

#include <cstddef>
#include <string>

namespace pictures {

// Decodes data as kind with Qt's reader for it into surface, blending transparency over
// background, at the size Qt gives it (for an icon, its largest image, the first of equal
// ones; for a GIF, its first frame on its whole canvas). False with message on failure.
bool DecodeWithQt(const unsigned char* data, std::size_t size, PictureKind kind, Color background,
    Surface& surface, std::string& message);

// The size Qt's reader reports for data as kind (for an icon, its largest image); invalid
// when it cannot tell.
QSize QtPictureSize(const unsigned char* data, std::size_t size, PictureKind kind);

// Copies image into surface (resized to the image's size), every pixel, blending
// transparency over background, one row at a time: no whole-picture conversion.
void CopyImageIntoSurface(const QImage& image, Surface& surface, Color background);

} // namespace pictures
