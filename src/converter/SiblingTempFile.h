// A new file beside a destination, renamed over it once complete, so that a failed write
// never leaves a partial file at the destination.
#pragma once

#include <string>

namespace quilmarrow {

class SiblingTempFile {
public:
    // Creates a new, uniquely named file (mode 0666 less the umask) in the destination's
    // folder. Valid() tells whether that worked; Error() then holds errno.
    explicit SiblingTempFile(const std::string& destination);
    // Removes the file unless Commit() succeeded.
    ~SiblingTempFile();
    SiblingTempFile(const SiblingTempFile&) = delete;
    SiblingTempFile& operator=(const SiblingTempFile&) = delete;

    bool Valid() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    int Error() const { return error_; }

    // Closes the file and renames it over the destination. False (with Error()) on failure,
    // in which case the file is removed and the destination left as it was.
    bool Commit();

private:
    std::string destination_;
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    bool created_ = false;
    bool committed_ = false;
};

} // namespace quilmarrow
