// A new file under a name of its own, for writing a result out of sight and moving it into
// place only when it is complete. The file is removed when the object is destroyed (and, once
// RemoveRegisteredFilesOnSignal() ran, when SIGINT, SIGTERM or SIGHUP ends the process)
// unless it was moved to its destination. Creating and moving wait while a signal's handler
// removes the files (see RegisteredFileChange); they fail with ECANCELED when it refuses them.
#pragma once

#include "SignalCleanup.h"

#include <memory>
#include <string>
#include <sys/types.h>

namespace platform {

class UniqueFile {
public:
    // Creates folder/prefix + 12 random letters and digits + suffix exclusively (O_EXCL) with
    // mode less the umask, open for writing. folder may be empty (the current folder) and may
    // end in '/'. Check Valid(); on failure Error() holds errno.
    UniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix, mode_t mode);
    // A new file beside destination (in its folder), named ".quillmarrow-XXXXXXXXXXXX.tmp":
    // short, whatever the length of destination's own name.
    static UniqueFile Beside(const std::string& destination);
    ~UniqueFile();
    UniqueFile(UniqueFile&&) noexcept;
    UniqueFile& operator=(UniqueFile&&) = delete;
    UniqueFile(const UniqueFile&) = delete;
    UniqueFile& operator=(const UniqueFile&) = delete;

    bool Valid() const { return !path_.empty(); }
    int Fd() const { return fd_; }
    int Error() const { return error_; }
    const std::string& Path() const { return path_; }

    // Closes the descriptor; the file stays until the object goes. False (Error()) when the
    // close reports a write error.
    bool Close();
    // Closes the file and renames it over destination. An existing regular file there gives
    // it its permissions first (a private file stays private). False (Error()) on failure; the
    // file is then removed when the object goes, and destination stays as it was.
    bool MoveTo(const std::string& destination);

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    std::unique_ptr<SignalRemovedPath> registration_;
};

} // namespace platform
