#include "PictureFootprint.h"

#include "DisplayReduction.h"
#include "ExifOrientation.h"
#include "JpegDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// Enough of a file to hold its headers, a JPEG's EXIF block among them.
constexpr std::size_t HeaderBytes = 1 << 20;
// What a job holds whatever its picture: threads' stacks, the decoder's and the writer's rows.
constexpr std::uint64_t BaseBytes = 8 << 20;

} // namespace

std::optional<PictureHeader> ReadPictureHeader(const std::string& data) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    if (platform::StartsAsJpeg(p, data.size())) {
        // libjpeg reads the headers up to the first scan, which the first part of the file holds.
        platform::JpegDecoder decoder(p, data.size());
        if (!decoder.ReadHeader())
            return std::nullopt;
        return PictureHeader { decoder.Width(), decoder.Height(),
            decoder.Handles() && platform::JpegExifOrientation(p, data.size()) == 1,
            decoder.WholePictureBytes() };
    }
    QBuffer buffer;
    buffer.setData(QByteArray(data.data(), static_cast<qsizetype>(data.size())));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    return PictureHeader { size.width(), size.height(), false, 0 };
}

std::uint64_t JobFootprint(const std::optional<PictureHeader>& header, std::uint64_t fileBytes,
    const SketchSettings& settings, OutputKind kind) {
    if (!header)
        return BaseBytes + 17 * fileBytes;
    const std::uint64_t pixels = static_cast<std::uint64_t>(header->Width) * header->Height;
    const platform::Size reduced = ReducedSize(header->Width, header->Height, settings.Reduce);
    const std::uint64_t resultPixels = static_cast<std::uint64_t>(reduced.Width) * reduced.Height;
    std::uint64_t bytes = BaseBytes + fileBytes + header->DecoderBytes;
    if (header->Streams)
        bytes += 512 * static_cast<std::uint64_t>(header->Width); // bands of rows on their way
    else
        // The picture as a surface, and beside it Qt's image or a turned copy, and the
        // reduced copy.
        bytes += 8 * pixels + (settings.Reduce != 100 ? 4 * resultPixels : 0);
    if (kind == OutputKind::Jpeg)
        bytes += 3 * resultPixels; // the encoder's coefficients, for its optimised tables
    return bytes;
}

std::uint64_t JobFootprintOf(const std::string& path, const SketchSettings& settings, OutputKind kind) {
    std::string data;
    std::uint64_t fileBytes = 0;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat info { };
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            fileBytes = static_cast<std::uint64_t>(info.st_size);
            data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(fileBytes, HeaderBytes)));
            const ssize_t got = pread(fd, data.data(), data.size(), 0);
            data.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        }
        close(fd);
    }
    return JobFootprint(ReadPictureHeader(data), fileBytes, settings, kind);
}

} // namespace cli
