#include "SiblingTempFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace quilmarrow {

namespace {

// The folder part of a path, with its trailing slash; empty for a bare name.
std::string FolderPart(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

SiblingTempFile::SiblingTempFile(const std::string& destination)
    : destination_(destination) {
    // A short name of its own rather than the destination's name plus a suffix, so that a
    // destination name near the file system's length limit still gets a temporary file.
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device() ^ getpid());
    const std::string folder = FolderPart(destination);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".quilmarrow-";
        for (int i = 0; i < 12; ++i)
            name += Digits[random() % (sizeof Digits - 1)];
        path_ = folder + name + ".tmp";
        fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            created_ = true;
            return;
        }
        error_ = errno;
        if (error_ != EEXIST)
            return;
    }
}

SiblingTempFile::~SiblingTempFile() {
    if (fd_ >= 0)
        close(fd_);
    if (created_ && !committed_)
        unlink(path_.c_str());
}

bool SiblingTempFile::Commit() {
    if (fd_ < 0)
        return false;
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) {
        error_ = errno;
        return false;
    }
    if (std::rename(path_.c_str(), destination_.c_str()) != 0) {
        error_ = errno;
        return false;
    }
    committed_ = true;
    return true;
}

} // namespace quilmarrow
