/*
 * Repeats write() or pwrite() until the buffer is used up, moving past the bytes each call
 * accepted.
 */
#include "WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

bool WriteAll(int fd, const void* data, std::size_t size, std::int64_t offset) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = offset < 0 ? write(fd, bytes, size) : pwrite(fd, bytes, size, offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Without this a call that writes nothing would be repeated for ever.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        // If 4 of 10 bytes go out at offset 100, the next call writes 6 at offset 104.
        bytes += written;
        size -= static_cast<std::size_t>(written);
        if (offset >= 0)
            offset += written;
    }
    return true;
}

} // namespace platform
