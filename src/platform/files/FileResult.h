// The outcome of a file operation, and removing a file.
#pragma once

#include <string>

namespace platform {

struct FileResult {
    bool Ok = true;
    int ErrorNumber = 0; // errno of the failing call, 0 if none applies
    std::string Message; // the reason, empty on success
};

// A failed result for errno value error: "what: reason." (what is a sentence's start, such as
// "The file cannot be written").
FileResult FileFailure(int error, const std::string& what);

// Removes a file; a file that is already gone counts as removed.
FileResult RemoveFile(const std::string& path);

} // namespace platform
