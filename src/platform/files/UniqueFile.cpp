/*
 * Creates a file under a random name, holds it open for writing, and either renames it to its
 * destination or unlinks it. A non-empty path_ means that the object still owns a file on disk:
 * the constructor sets it only after open() succeeds, while MoveTo() and a move to another object
 * clear it. The signal registration is kept alongside for as long as that name is owned.
 */
#include "UniqueFile.h"

#include "PathFlavour.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

UniqueFile::UniqueFile(
    const std::string& folder, const std::string& prefix, const std::string& suffix, mode_t mode) {
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // One generator for each thread, so drawing a name needs no lock; O_EXCL, not the randomness,
    // is what guarantees that the name is new.
    thread_local std::mt19937_64 random { std::random_device {}() ^ static_cast<std::uint64_t>(getpid()) };
    std::string start = folder;
    if (!start.empty() && start.back() != '/')
        start += '/';
    start += prefix;
    // Only a name already taken is tried again. After 100 such names error_ stays EEXIST and path_
    // empty, so Valid() is false.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = start;
        for (int i = 0; i < 12; ++i)
            path += Digits[random() % (sizeof Digits - 1)];
        path += suffix;
        // Whole before a signal's handler looks, and registered before it exists, so that no
        // moment has the file without the registration.
        RegisteredFileChange change;
        if (change.Refused()) {
            error_ = ECANCELED;
            return;
        }
        // Still local here: when open() fails, leaving the iteration unregisters the path.
        auto registration = std::make_unique<SignalRemovedPath>(path);
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            path_ = std::move(path);
            registration_ = std::move(registration);
            return;
        }
        error_ = errno;
        if (error_ != EEXIST)
            return;
    }
}

// The same folder keeps both names on one file system as a rule, which rename() requires.
UniqueFile UniqueFile::Beside(const std::string& destination) {
    return UniqueFile(FolderPartOfPath(destination, PathFlavour::Posix), ".quillmarrow-", ".tmp", 0666);
}

UniqueFile::UniqueFile(UniqueFile&& other) noexcept
    : path_(std::move(other.path_))
    , fd_(other.fd_)
    , error_(other.error_)
    , registration_(std::move(other.registration_)) {
    // A moved-from string has no promised value and a copied descriptor is still set; without
    // these resets other's destructor would unlink the file and close the descriptor now owned
    // here.
    other.path_.clear();
    other.fd_ = -1;
}

UniqueFile::~UniqueFile() {
    if (fd_ >= 0)
        close(fd_);
    // registration_ is destroyed after this body, so the path stays registered until the file has
    // been unlinked.
    if (!path_.empty())
        unlink(path_.c_str());
}

bool UniqueFile::Close() {
    if (fd_ < 0)
        return true;
    const int fd = fd_;
    // Forgotten before close() is tried, so that a failed close is not repeated on a number the
    // system may already have given to another file.
    fd_ = -1;
    if (close(fd) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool UniqueFile::MoveTo(const std::string& destination) {
    if (path_.empty())
        return false;
    struct stat existing { };
    // The mask drops the file type bits: mode 0100600 gives 0600.
    if (stat(destination.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        chmod(path_.c_str(), existing.st_mode & 07777);
    // Closing first lets a late write error stop the move while destination is still untouched.
    if (!Close())
        return false;
    // A handler that removes the file meanwhile would make the rename fail for its own reason.
    RegisteredFileChange change;
    if (change.Refused()) {
        error_ = ECANCELED;
        return false;
    }
    if (std::rename(path_.c_str(), destination.c_str()) != 0) {
        error_ = errno;
        return false;
    }
    // The old name is given up while change still lives, so the destructor has nothing to unlink
    // and no handler starts removing files between the rename and the unregistering.
    path_.clear();
    registration_.reset();
    return true;
}

} // namespace platform
