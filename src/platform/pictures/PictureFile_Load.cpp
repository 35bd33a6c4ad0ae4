// LoadPicture: the file is read whole, its kind recognised from its first bytes, its size
// checked on the header, and only then decoded: colour and grey JPEGs straight into the
// surface with libjpeg, everything else with Qt's readers.
#include "ExifOrientation.h"
#include "JpegCompleteness.h"
#include "JpegDecoder.h"
#include "PictureFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

enum class Kind { Bmp, Jpeg, Gif, Icon, Unknown };

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Bmp:
        return "BMP";
    case Kind::Jpeg:
        return "JPEG";
    case Kind::Gif:
        return "GIF";
    case Kind::Icon:
        return "icon";
    case Kind::Unknown:
        break;
    }
    return "unknown";
}

const char* QtFormat(Kind kind) {
    switch (kind) {
    case Kind::Bmp:
        return "bmp";
    case Kind::Jpeg:
        return "jpeg";
    case Kind::Gif:
        return "gif";
    case Kind::Icon:
        return "ico";
    case Kind::Unknown:
        break;
    }
    return "";
}

bool StartsWith(const QByteArray& data, const char* magic, int size) {
    return data.size() >= size && std::equal(magic, magic + size, data.constData());
}

Kind RecogniseKind(const QByteArray& data) {
    if (StartsWith(data, "BM", 2))
        return Kind::Bmp;
    if (StartsAsJpeg(
            reinterpret_cast<const unsigned char*>(data.constData()), static_cast<std::size_t>(data.size())))
        return Kind::Jpeg;
    if (StartsWith(data, "GIF87a", 6) || StartsWith(data, "GIF89a", 6))
        return Kind::Gif;
    if (StartsWith(data, "\0\0\1\0", 4))
        return Kind::Icon;
    return Kind::Unknown;
}

// Names a few common kinds that are refused, so the message can say what the file is.
const char* OtherKindName(const QByteArray& data) {
    if (StartsWith(data, "\x89PNG", 4))
        return "PNG";
    if (StartsWith(data, "II*\0", 4) || StartsWith(data, "MM\0*", 4))
        return "TIFF";
    if (StartsWith(data, "RIFF", 4) && data.size() >= 12 && data.mid(8, 4) == "WEBP")
        return "WebP";
    if (StartsWith(data, "\0\0\2\0", 4))
        return "cursor";
    return nullptr;
}

std::uint32_t U16(const QByteArray& d, int at) {
    return static_cast<std::uint8_t>(d[at])
        | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d[at + 1])) << 8);
}
std::uint32_t U32(const QByteArray& d, int at) {
    return U16(d, at) | (U16(d, at + 2) << 16);
}

struct BmpHeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0; // without the sign that marks top-down rows
    std::uint32_t BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t PixelOffset = 0;
};

// The size fields of a bitmap's header, read here because Qt's reader reports no size for
// a header it dislikes; empty when the header is too short or of an unknown layout.
std::optional<BmpHeader> ReadBmpHeader(const QByteArray& data) {
    if (data.size() < 26)
        return std::nullopt;
    BmpHeader header;
    header.PixelOffset = U32(data, 10);
    const std::uint32_t infoSize = U32(data, 14);
    if (infoSize == 12) {
        header.Width = U16(data, 18);
        header.Height = U16(data, 20);
        header.BitCount = U16(data, 24);
    } else if (infoSize >= 40 && data.size() >= 34) {
        header.Width = static_cast<std::int32_t>(U32(data, 18));
        header.Height = static_cast<std::int32_t>(U32(data, 22));
        header.BitCount = U16(data, 28);
        header.Compression = U32(data, 30);
    } else {
        return std::nullopt;
    }
    if (header.Height < 0)
        header.Height = -header.Height;
    return header;
}

// Qt's BMP reader fills missing rows silently; an uncompressed bitmap whose rows do not all
// fit in the file is refused as incomplete instead.
bool BmpRowsFit(const BmpHeader& header, qsizetype fileSize) {
    const bool uncompressed = header.Compression == 0 || header.Compression == 3 || header.Compression == 6;
    if (!uncompressed || header.Width <= 0 || header.Height <= 0 || header.BitCount == 0
        || header.BitCount > 32)
        return true; // the reader judges these
    const std::int64_t stride = (header.Width * header.BitCount + 31) / 32 * 4;
    const std::int64_t lastRow = (header.Width * header.BitCount + 7) / 8;
    return static_cast<std::int64_t>(header.PixelOffset) + stride * (header.Height - 1) + lastRow <= fileSize;
}

bool JpegIsComplete(const QByteArray& data) {
    return platform::JpegIsComplete(
        reinterpret_cast<const unsigned char*>(data.constData()), static_cast<std::size_t>(data.size()));
}

int JpegOrientation(const QByteArray& data) {
    return JpegExifOrientation(
        reinterpret_cast<const unsigned char*>(data.constData()), static_cast<std::size_t>(data.size()));
}

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

PictureResult Fail(PictureError error, std::string message) {
    PictureResult result;
    result.Error = error;
    result.Message = std::move(message);
    return result;
}

PictureResult TooLarge(std::int64_t width, std::int64_t height) {
    return Fail(PictureError::TooLarge,
        "The picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most "
            + std::to_string(MaxPictureSide) + " on a side and "
            + std::to_string(MaxPicturePixels / 1'000'000) + " million pixels in all can be opened.");
}

// Qt refuses to decode images above its allocation limit; raise it to match the limits here,
// which are checked first.
void RaiseQtAllocationLimit() {
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr std::int64_t megabytes = MaxPicturePixels * 4 / (1024 * 1024) + 64;
        if (QImageReader::allocationLimit() < megabytes)
            QImageReader::setAllocationLimit(static_cast<int>(megabytes));
    });
}

// Reads the whole file; on failure fills result's error. Opened without waiting, so that a FIFO
// or a device named as the picture is refused below instead of blocking the open; a regular
// file reads the same either way.
bool ReadWholeFile(const std::string& path, QByteArray& data, PictureResult& result) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            result = Fail(PictureError::FileMissing, "The file does not exist.");
        else
            result = Fail(PictureError::Unreadable, "The file cannot be opened: " + ErrnoText(error) + ".");
        return false;
    }
    struct stat info { };
    bool ok = false;
    if (fstat(fd, &info) != 0) {
        result = Fail(PictureError::Unreadable, "The file cannot be read: " + ErrnoText(errno) + ".");
    } else if (S_ISDIR(info.st_mode)) {
        result = Fail(PictureError::Unreadable, "It is a folder, not a file.");
    } else if (!S_ISREG(info.st_mode)) {
        result = Fail(PictureError::Unreadable, "It is not a regular file.");
    } else if (info.st_size == 0) {
        result = Fail(PictureError::Empty, "The file is empty.");
    } else if (info.st_size > MaxPictureFileBytes) {
        result = Fail(PictureError::TooLarge, "The file is larger than 1 GiB.");
    } else {
        data = QByteArray(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        ok = true;
        while (done < data.size()) {
            ssize_t got = read(fd, data.data() + done, static_cast<std::size_t>(data.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                result = Fail(PictureError::Unreadable, "The file cannot be read: " + ErrnoText(errno) + ".");
                ok = false;
                break;
            }
            if (got == 0) {
                data.truncate(done); // it shrank while being read; the checks below judge the rest
                break;
            }
            done += got;
        }
    }
    close(fd);
    return ok;
}

void CopyIntoSurface(QImage& image, Surface& surface, Color background) {
    const int width = image.width();
    const int height = image.height();
    // Both ways below write every pixel.
    surface.ResizeUnfilled(width, height);
    std::uint32_t* out = surface.Bits();
    if (!image.hasAlphaChannel()) {
        // Qt's own vector code reorders the bytes to R, G, B, X: as a little-endian word that
        // is the surface's 0x00BBGGRR once the fourth byte is cleared.
        image.convertTo(QImage::Format_RGBX8888);
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            std::uint32_t* row = out + static_cast<std::size_t>(y) * width;
            // Blocks of a fixed length, which the compiler turns into vector code.
            int x = 0;
            for (; x + 8 <= width; x += 8)
                for (int k = 0; k < 8; ++k)
                    row[x + k] = in[x + k] & 0x00FFFFFFu;
            for (; x < width; ++x)
                row[x] = in[x] & 0x00FFFFFFu;
        }
        return;
    }
    image.convertTo(QImage::Format_ARGB32);
    const int bgRed = RedOf(background);
    const int bgGreen = GreenOf(background);
    const int bgBlue = BlueOf(background);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint32_t* row = out + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int a = qAlpha(in[x]);
            // (c * a + bg * (255 - a)) / 255 never lies exactly halfway, so adding 127
            // before the division gives the nearest value.
            auto blend = [a](int c, int bg) { return (c * a + bg * (255 - a) + 127) / 255; };
            row[x]
                = Rgb(blend(qRed(in[x]), bgRed), blend(qGreen(in[x]), bgGreen), blend(qBlue(in[x]), bgBlue));
        }
    }
}

} // namespace

PictureResult ReadPictureFile(const std::string& path, QByteArray& data) {
    PictureResult result;
    if (!ReadWholeFile(path, data, result))
        data.clear();
    return result;
}

PictureResult LoadPicture(const std::string& path, Color background) {
    QByteArray data;
    if (PictureResult read = ReadPictureFile(path, data); !read.Ok())
        return read;
    return LoadPictureData(data, background);
}

PictureResult LoadPictureData(const QByteArray& data, Color background) {
    PictureResult result;
    const Kind kind = RecogniseKind(data);
    if (kind == Kind::Unknown) {
        if (const char* other = OtherKindName(data))
            return Fail(PictureError::UnsupportedKind,
                std::string("It is a ") + other + " file; only BMP, JPEG, GIF and icon files can be opened.");
        return Fail(PictureError::UnsupportedKind, "It is not a BMP, JPEG, GIF or icon file.");
    }
    const std::string kindName = KindName(kind);

    if (kind == Kind::Jpeg) {
        JpegDecoder decoder(
            reinterpret_cast<const unsigned char*>(data.constData()), static_cast<std::size_t>(data.size()));
        // Headers libjpeg cannot read, and kinds it is not asked to decode here, go to Qt's
        // reader below, which gives its own verdict.
        if (decoder.ReadHeader()) {
            if (!PictureWithinLimits(decoder.Width(), decoder.Height()))
                return TooLarge(decoder.Width(), decoder.Height());
            if (decoder.Handles()) {
                if (!JpegIsComplete(data))
                    return Fail(PictureError::Damaged,
                        "The JPEG file is incomplete or damaged: its data ends early.");
                if (!decoder.Decode(result.Image))
                    return Fail(PictureError::Damaged, JpegDamageMessage(decoder.Message()));
                ApplyExifOrientation(result.Image, JpegOrientation(data));
                return result;
            }
        }
    }

    RaiseQtAllocationLimit();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QtFormat(kind));
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(false);

    if (kind == Kind::Icon) {
        const int count = reader.imageCount();
        if (count <= 0)
            return Fail(PictureError::Damaged, "The icon file holds no image.");
        int best = 0;
        std::int64_t bestArea = -1;
        for (int i = 0; i < count; ++i) {
            if (!reader.jumpToImage(i))
                continue;
            const QSize size = reader.size();
            const std::int64_t area = static_cast<std::int64_t>(size.width()) * size.height();
            if (area > bestArea) {
                best = i;
                bestArea = area;
            }
        }
        reader.jumpToImage(best);
    }

    if (kind == Kind::Bmp) {
        if (const auto header = ReadBmpHeader(data)) {
            if (!PictureWithinLimits(header->Width, header->Height))
                return TooLarge(header->Width, header->Height);
            if (!BmpRowsFit(*header, data.size()))
                return Fail(
                    PictureError::Damaged, "The BMP file is incomplete: its picture data ends early.");
        }
    }
    // Qt draws a GIF's frames on a canvas of the logical screen's size, which it allocates
    // before decoding and does not report as the picture's size.
    if (kind == Kind::Gif && data.size() >= 10 && !PictureWithinLimits(U16(data, 6), U16(data, 8)))
        return TooLarge(U16(data, 6), U16(data, 8));
    const QSize claimed = reader.size();
    if (claimed.isValid() && !PictureWithinLimits(claimed.width(), claimed.height()))
        return TooLarge(claimed.width(), claimed.height());
    if (kind == Kind::Jpeg && !JpegIsComplete(data))
        return Fail(PictureError::Damaged, "The JPEG file is incomplete or damaged: its data ends early.");

    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        if (kind == Kind::Gif && reader.imageCount() == 0)
            return Fail(PictureError::Damaged, "The GIF file holds no complete picture.");
        return Fail(PictureError::Damaged,
            "The " + kindName + " file is damaged: " + reader.errorString().toStdString() + ".");
    }
    if (!PictureWithinLimits(image.width(), image.height()))
        return TooLarge(image.width(), image.height());

    CopyIntoSurface(image, result.Image, background);
    if (kind == Kind::Jpeg)
        ApplyExifOrientation(result.Image, JpegOrientation(data));
    return result;
}

} // namespace platform
