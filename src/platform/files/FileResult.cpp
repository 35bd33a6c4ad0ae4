/*
 * Turns errno values into failed results and reports a failed unlink through them.
 */
#include "FileResult.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace platform {

FileResult FileFailure(int error, const std::string& what) {
    return { false, error, what + ": " + std::generic_category().message(error) + "." };
}

FileResult RemoveFile(const std::string& path) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return FileFailure(errno, "The file cannot be removed");
    // The defaults mean success: Ok true, no message.
    return {};
}

} // namespace platform
