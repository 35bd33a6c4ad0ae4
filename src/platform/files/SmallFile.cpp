/*
 * Reads a size-limited file into memory and settles its status in steps: a failed open() is sorted
 * by errno, the open descriptor is checked with fstat(), and a loop of read() calls fills a buffer
 * that is then cut to the limit.
 */
#include "SmallFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SmallFileText ReadSmallFile(const std::string& path, std::size_t maxBytes) {
    SmallFileText file;
    // O_NONBLOCK: open() of a FIFO would otherwise wait for a writer; a regular file ignores it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        file.What = errno == ENOENT || errno == ENOTDIR ? SmallFileText::Status::Missing
                                                        : SmallFileText::Status::Unreadable;
        return file;
    }
    struct stat info { };
    // Stands for each way out below except a read loop that ended without an error.
    file.What = SmallFileText::Status::Unreadable;
    // Asked of the descriptor, not of the path, so the file checked is the file read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // One byte past the limit tells whether there is more.
        std::string text(maxBytes + 1, '\0');
        std::size_t done = 0;
        bool failed = false;
        while (done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                failed = got < 0;
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        if (!failed) {
            file.What = SmallFileText::Status::Read;
            // With maxBytes 10, a 25-byte file fills the 11-byte buffer: done is 11, Whole becomes
            // false and Text keeps 10 bytes.
            file.Whole = done <= maxBytes;
            text.resize(std::min(done, maxBytes));
            file.Text = std::move(text);
        }
    }
    ::close(fd);
    return file;
}

} // namespace platform
