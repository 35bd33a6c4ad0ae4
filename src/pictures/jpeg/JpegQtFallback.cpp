/*
 * Decodes a JPEG held in memory through QImageReader and hands its rows out as 0x00BBGGRR words.
 * Size() and Decode() each build their own reader over the same bytes, so asking for the size does
 * not disturb the decoding. Decode() has to succeed before CopyRow(), which reads the image it
 * kept and converts by that image's pixel format.
 */
#include "JpegQtFallback.h"

#include "ExifOrientation.h"
#include "PixelConversion.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace pictures {

namespace {

// A reader over the bytes, for JPEG alone.
class QtReader {
public:
    // fromRawData does not copy, so the caller's bytes must outlive the reader.
    QtReader(const unsigned char* data, std::size_t size)
        : bytes_(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))) {
        buffer_.setData(bytes_);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setFormat("jpeg");
        // Rows stay as stored; the orientation is reported separately by ExifOrientation(), and
        // turning here as well would apply it twice.
        reader_.setAutoTransform(false);
        reader_.setDecideFormatFromContent(false);
    }

    QImageReader& Reader() { return reader_; }

private:
    // Members are destroyed in reverse, so the reader goes before the buffer it points to.
    QByteArray bytes_;
    QBuffer buffer_;
    QImageReader reader_;
};

Color Over(QRgb pixel, Color background) {
    return BlendOver(qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel), background);
}

Color Plain(QRgb pixel) {
    return Rgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

} // namespace

int JpegQtFallback::ExifOrientation() const {
    return JpegExifOrientation(data_, size_);
}

QSize JpegQtFallback::Size() const {
    QtReader reader(data_, size_);
    return reader.Reader().size();
}

bool JpegQtFallback::Decode(std::string& message) {
    QtReader reader(data_, size_);
    if (!reader.Reader().read(&image_) || image_.isNull()) {
        message = "The JPEG file is damaged: " + reader.Reader().errorString().toStdString() + ".";
        return false;
    }
    return true;
}

void JpegQtFallback::CopyRow(int y, std::uint32_t* out, Color background) const {
    const int width = image_.width();
    const bool alpha = image_.hasAlphaChannel();
    const uchar* line = image_.constScanLine(y);
    switch (image_.format()) {
    case QImage::Format_RGB32: {
        const auto* in = reinterpret_cast<const QRgb*>(line);
        for (int x = 0; x < width; ++x)
            out[x] = Plain(in[x]);
        break;
    }
    case QImage::Format_ARGB32: {
        const auto* in = reinterpret_cast<const QRgb*>(line);
        for (int x = 0; x < width; ++x)
            out[x] = Over(in[x], background);
        break;
    }
    case QImage::Format_ARGB32_Premultiplied: {
        const auto* in = reinterpret_cast<const QRgb*>(line);
        // Over() takes colours not yet multiplied by alpha, so they are divided out first: red 64
        // at alpha 128 becomes about 128.
        for (int x = 0; x < width; ++x)
            out[x] = Over(qUnpremultiply(in[x]), background);
        break;
    }
    case QImage::Format_Indexed8: {
        const QList<QRgb> table = image_.colorTable();
        for (int x = 0; x < width; ++x) {
            // An index past the colour table gives opaque black: with 16 entries, index 20 does.
            const QRgb pixel = line[x] < table.size() ? table[line[x]] : qRgb(0, 0, 0);
            out[x] = alpha ? Over(pixel, background) : Plain(pixel);
        }
        break;
    }
    default: {
        // The rarer layouts, a row at a time through Qt's own conversion.
        const QImage row = image_.copy(0, y, width, 1).convertToFormat(QImage::Format_ARGB32);
        const auto* in = reinterpret_cast<const QRgb*>(row.constScanLine(0));
        for (int x = 0; x < width; ++x)
            out[x] = alpha ? Over(in[x], background) : Plain(in[x]);
        break;
    }
    }
}

} // namespace pictures
