#include "JpegQtFallback.h"

#include "PixelConversion.h"
#include "pictures/Limits.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <mutex>

namespace pictures {

namespace {

const char* QtFormat(PictureKind kind) {
    switch (kind) {
    case PictureKind::Bmp:
        return "bmp";
    case PictureKind::Jpeg:
        return "jpeg";
    case PictureKind::Gif:
        return "gif";
    case PictureKind::Icon:
        return "ico";
    default:
        return "";
    }
}

// Qt refuses to decode images above its allocation limit; raise it to the limits the
// loader checks first.
void RaiseQtAllocationLimit() {
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::int64_t megabytes
            = std::int64_t { MaxPictureSide } * MaxPictureSide * 4 / (1024 * 1024) + 64;
        if (QImageReader::allocationLimit() < megabytes)
            QImageReader::setAllocationLimit(static_cast<int>(megabytes));
    });
}

// A reader over data, for kind, at the image the loader takes (an icon's largest).
class QtReader {
public:
    QtReader(const unsigned char* data, std::size_t size, PictureKind kind)
        : bytes_(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))) {
        RaiseQtAllocationLimit();
        buffer_.setData(bytes_);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setFormat(QtFormat(kind));
        reader_.setAutoTransform(false);
        reader_.setDecideFormatFromContent(false);
        if (kind == PictureKind::Icon)
            JumpToLargestImage();
    }

    QImageReader& Reader() { return reader_; }

private:
    void JumpToLargestImage() {
        const int count = reader_.imageCount();
        int best = 0;
        std::int64_t bestArea = -1;
        for (int i = 0; i < count; ++i) {
            if (!reader_.jumpToImage(i))
                continue;
            const QSize size = reader_.size();
            const std::int64_t area = static_cast<std::int64_t>(size.width()) * size.height();
            if (area > bestArea) {
                best = i;
                bestArea = area;
            }
        }
        reader_.jumpToImage(best);
    }

    QByteArray bytes_;
    QBuffer buffer_;
    QImageReader reader_;
};

Color Over(QRgb pixel, Color background) {
    return BlendOver(qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel), background);
}

} // namespace

QSize QtPictureSize(const unsigned char* data, std::size_t size, PictureKind kind) {
    QtReader reader(data, size, kind);
    if (kind == PictureKind::Icon && reader.Reader().imageCount() <= 0)
        return {};
    return reader.Reader().size();
}

void CopyImageIntoSurface(const QImage& image, Surface& surface, Color background) {
    const int width = image.width();
    const int height = image.height();
    surface.ResizeUnfilled(width, height); // every pixel is written below
    const bool alpha = image.hasAlphaChannel();
    const QList<QRgb> table = image.colorTable();
    for (int y = 0; y < height; ++y) {
        std::uint32_t* out = surface.Bits() + static_cast<std::size_t>(y) * width;
        const uchar* line = image.constScanLine(y);
        switch (image.format()) {
        case QImage::Format_RGB32: {
            const auto* in = reinterpret_cast<const QRgb*>(line);
            for (int x = 0; x < width; ++x)
                out[x] = Rgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x]));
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
            for (int x = 0; x < width; ++x)
                out[x] = Over(qUnpremultiply(in[x]), background);
            break;
        }
        case QImage::Format_Indexed8:
            for (int x = 0; x < width; ++x) {
                const QRgb pixel = line[x] < table.size() ? table[line[x]] : qRgb(0, 0, 0);
                out[x] = alpha ? Over(pixel, background) : Rgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
            }
            break;
        default: {
            // The rarer layouts, a row at a time through Qt's own conversion.
            const QImage row = image.copy(0, y, width, 1).convertToFormat(QImage::Format_ARGB32);
            const auto* in = reinterpret_cast<const QRgb*>(row.constScanLine(0));
            for (int x = 0; x < width; ++x)
                out[x] = alpha ? Over(in[x], background) : Rgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x]));
            break;
        }
        }
    }
}

bool DecodeWithQt(const unsigned char* data, std::size_t size, PictureKind kind, Color background,
    Surface& surface, std::string& message) {
    QtReader reader(data, size, kind);
    if (kind == PictureKind::Icon && reader.Reader().imageCount() <= 0) {
        message = "The icon file holds no image.";
        return false;
    }
    QImage image;
    if (!reader.Reader().read(&image) || image.isNull()) {
        if (kind == PictureKind::Gif && reader.Reader().imageCount() == 0)
            message = "The GIF file holds no complete picture.";
        else
            message = std::string("The ") + PictureKindName(kind)
                + " file is damaged: " + reader.Reader().errorString().toStdString() + ".";
        return false;
    }
    CopyImageIntoSurface(image, surface, background);
    return true;
}

} // namespace pictures
