#include "ResultWriter.h"

#include "BmpResultWriter.h"
#include "JpegResultWriter.h"
#include "PngResultWriter.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace cli {

bool ResultWriter::FailWriting(int error) {
    return Fail("The file cannot be written: " + std::generic_category().message(error) + ".");
}

std::unique_ptr<ResultWriter> MakeResultWriter(
    OutputKind kind, int quality, int fd, bool positioned, int width, int height) {
    switch (kind) {
    case OutputKind::Jpeg:
        return std::make_unique<JpegResultWriter>(fd, width, height, quality);
    case OutputKind::Png:
        return std::make_unique<PngResultWriter>(fd, width, height);
    case OutputKind::Bmp:
        break;
    }
    return std::make_unique<BmpResultWriter>(fd, positioned, width, height);
}

bool WriteFully(int fd, const void* data, std::size_t size, long long offset) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = offset < 0 ? write(fd, bytes, size) : pwrite(fd, bytes, size, offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        if (offset >= 0)
            offset += written;
    }
    return true;
}

} // namespace cli
