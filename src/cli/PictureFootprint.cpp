#include "PictureFootprint.h"

#include "DisplayReduction.h"
#include "ExifOrientation.h"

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

unsigned BigEndian16(const unsigned char* p) {
    return (static_cast<unsigned>(p[0]) << 8) | p[1];
}

// The frame header of a JPEG, found by following its markers from the start.
std::optional<PictureHeader> ReadJpegHeader(const unsigned char* p, std::size_t n) {
    std::size_t i = 2;
    while (i < n) {
        if (p[i] != 0xFF)
            return std::nullopt;
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i + 3 > n)
            return std::nullopt;
        const unsigned marker = p[i++];
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        const std::size_t length = BigEndian16(p + i);
        if (length < 2 || i + length > n)
            return std::nullopt;
        const bool frame
            = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            i += length;
            continue;
        }
        if (length < 8)
            return std::nullopt;
        const unsigned char* f = p + i + 2;
        const int components = f[5];
        if (components < 1 || length < 8 + 3 * static_cast<std::size_t>(components))
            return std::nullopt;
        PictureHeader header;
        header.Height = static_cast<int>(BigEndian16(f + 1));
        header.Width = static_cast<int>(BigEndian16(f + 3));
        int maxH = 1;
        int maxV = 1;
        for (int c = 0; c < components; ++c) {
            maxH = std::max(maxH, f[7 + 3 * c] >> 4);
            maxV = std::max(maxV, f[7 + 3 * c] & 15);
        }
        const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        // A progressive picture's coefficients, two bytes each, for every component.
        if (progressive)
            for (int c = 0; c < components; ++c) {
                const std::uint64_t h = std::max(1, f[7 + 3 * c] >> 4);
                const std::uint64_t v = std::max(1, f[7 + 3 * c] & 15);
                header.DecoderBytes
                    += static_cast<std::uint64_t>(header.Width) * header.Height * h * v * 2 / (maxH * maxV);
            }
        header.Streams = (components == 1 || components == 3) && marker != 0xC3
            && platform::JpegExifOrientation(p, n) == 1;
        return header;
    }
    return std::nullopt;
}

} // namespace

std::optional<PictureHeader> ReadPictureHeader(const std::string& data) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    if (data.size() >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return ReadJpegHeader(p, data.size());
    QBuffer buffer;
    buffer.setData(data.data(), static_cast<qsizetype>(data.size()));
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
