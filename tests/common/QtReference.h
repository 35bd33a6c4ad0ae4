// Qt's reading of a picture, which the readers of our own are compared with, and the pixel
// comparison the readers' tests share.
#pragma once

#include "PixelConversion.h"
#include "pictures/Load.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace picturetest {

// Qt's reading of bytes as format (its image number imageNumber), its transparency blended over
// background by the loader's rule; empty when Qt cannot read it. transform, when given, changes
// each pixel first.
inline platform::Surface QtPixels(const std::string& bytes, const char* format, platform::Color background,
    const std::function<QRgb(QRgb)>& transform = {}, int imageNumber = 0) {
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage image;
    if ((imageNumber != 0 && !reader.jumpToImage(imageNumber)) || !reader.read(&image))
        return {};
    const bool alpha = image.hasAlphaChannel();
    image.convertTo(QImage::Format_ARGB32);
    platform::Surface surface(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = image.pixel(x, y);
            if (transform)
                p = transform(p);
            surface.SetPixel(x, y,
                alpha ? pictures::BlendOver(qRed(p), qGreen(p), qBlue(p), qAlpha(p), background)
                      : platform::Rgb(qRed(p), qGreen(p), qBlue(p)));
        }
    return surface;
}

inline pictures::PictureResult Load(const std::string& bytes, platform::Color background = platform::White) {
    return pictures::LoadPictureData(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), background);
}

// Both pictures the same size with the same pixels, or the first pixel that differs.
inline ::testing::AssertionResult SamePixels(
    const platform::Surface& got, const platform::Surface& expected) {
    if (got.Width() != expected.Width() || got.Height() != expected.Height())
        return ::testing::AssertionFailure()
            << "size " << got.Width() << " x " << got.Height() << ", expected " << expected.Width() << " x "
            << expected.Height();
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x)
            if (got.GetPixel(x, y) != expected.GetPixel(x, y))
                return ::testing::AssertionFailure()
                    << "pixel " << x << "," << y << " is " << std::hex << got.GetPixel(x, y) << ", expected "
                    << expected.GetPixel(x, y);
    return ::testing::AssertionSuccess();
}

} // namespace picturetest
