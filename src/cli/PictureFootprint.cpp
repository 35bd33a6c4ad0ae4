#include "PictureFootprint.h"

#include "DisplayReduction.h"
#include "pictures/Header.h"
#include "pictures/Source.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// Enough of a file to hold its headers, a JPEG's EXIF block among them.
constexpr std::size_t HeaderBytes = pictures::PictureStream::HeadBytes;
// What a job holds whatever its picture: threads' stacks, the decoder's and the writer's rows.
constexpr std::uint64_t BaseBytes = 8 << 20;

} // namespace

std::optional<PictureHeader> ReadPictureHeader(const std::string& data) {
    const auto header
        = pictures::ReadPictureHeader(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    if (!header)
        return std::nullopt;
    return PictureHeader { header->UprightWidth(), header->UprightHeight(),
        header->Streams && header->Orientation == 1, header->DecoderBytes, header->Orientation >= 5 };
}

std::uint64_t JobFootprint(const std::optional<PictureHeader>& header, std::uint64_t fileBytes,
    const SketchSettings& settings, OutputKind kind) {
    if (!header)
        return BaseBytes + 17 * fileBytes;
    const std::uint64_t pixels = static_cast<std::uint64_t>(header->Width) * header->Height;
    const platform::Size reduced = ReducedSize(header->Width, header->Height, settings.Reduce);
    const std::uint64_t resultPixels = static_cast<std::uint64_t>(reduced.Width) * reduced.Height;
    std::uint64_t bytes = BaseBytes;
    if (header->Streams)
        // Read in order from the file: bands of rows on their way, and the decoder's own.
        bytes += 512 * static_cast<std::uint64_t>(header->Width) + header->DecoderBytes;
    else
        // The file, the picture as a surface with the decoder's buffers beside it, a turned
        // copy, and the reduced copy.
        bytes += fileBytes + header->DecoderBytes + 4 * pixels + (header->Transposed ? 4 * pixels : 0)
            + (settings.Reduce != 100 ? 4 * resultPixels : 0);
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
