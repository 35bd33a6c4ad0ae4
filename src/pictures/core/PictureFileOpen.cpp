/*
 * Opens a path and hands back either a descriptor with its size or an error with its message,
 * never both. The checks run on the descriptor after opening, so they judge the very file that
 * will be read, even if the path is renamed meanwhile. ReadFully then reads from that descriptor
 * by absolute offset and leaves its file position alone.
 */
#include "PictureFileOpen.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pictures {

namespace {

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

OpenedPictureFile Failed(PictureError error, std::string message) {
    OpenedPictureFile failed;
    failed.Error = error;
    failed.Message = std::move(message);
    return failed;
}

} // namespace

OpenedPictureFile OpenPictureFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since building the message makes calls that may overwrite errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Failed(PictureError::FileMissing, "The file does not exist.");
        return Failed(PictureError::Unreadable, "The file cannot be opened: " + ErrnoText(error) + ".");
    }
    struct stat info { };
    OpenedPictureFile opened;
    if (fstat(fd, &info) != 0)
        opened = Failed(PictureError::Unreadable, "The file cannot be read: " + ErrnoText(errno) + ".");
    else if (S_ISDIR(info.st_mode))
        opened = Failed(PictureError::Unreadable, "It is a folder, not a file.");
    else if (!S_ISREG(info.st_mode))
        opened = Failed(PictureError::Unreadable, "It is not a regular file.");
    else if (info.st_size == 0)
        opened = Failed(PictureError::Empty, "The file is empty.");
    // Message doubles as the failure mark, so each refusal above needs a text; this one close
    // serves them all, and Fd stays -1.
    if (!opened.Message.empty()) {
        close(fd);
        return opened;
    }
    opened.Fd = fd;
    opened.Size = static_cast<std::uint64_t>(info.st_size);
    return opened;
}

std::ptrdiff_t ReadFully(int fd, unsigned char* out, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        // After a short read the rest is asked for where it stopped: of 100 bytes at offset 50, if
        // 60 arrive, the next call asks for 40 at 110.
        const ssize_t got = pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::ptrdiff_t>(done);
}

} // namespace pictures
