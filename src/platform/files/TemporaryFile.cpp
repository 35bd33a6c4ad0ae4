/*
 * Picks the temporary folder from the environment and keeps a UniqueFile there, closed at once, so
 * that only its name and its removal remain with the object.
 */
#include "TemporaryFile.h"

#include "UniqueFile.h"

#include <cstdlib>

namespace platform {

std::string TemporaryFolder() {
    const char* variable = std::getenv("TMPDIR");
    std::string folder = variable != nullptr && *variable != '\0' ? variable : "/tmp";
    // One separator where several stand, and none at the end.
    std::string cleaned;
    // "//var//tmp/" becomes "/var/tmp/" here, and the step below drops the last separator.
    for (char c : folder)
        if (c != '/' || cleaned.empty() || cleaned.back() != '/')
            cleaned += c;
    if (cleaned.size() > 1 && cleaned.back() == '/')
        cleaned.pop_back();
    return cleaned;
}

TemporaryFile::TemporaryFile(const std::string& suffix)
    : file_(std::make_unique<UniqueFile>(TemporaryFolder(), "quillmarrow-", suffix, 0600)) {
    // file_ is set even on failure, so Path() then returns an empty string.
    if (!file_->Valid()) {
        result_ = FileFailure(file_->Error(), "A temporary file cannot be created in " + TemporaryFolder());
        return;
    }
    file_->Close();
}

// Defined here because deleting through the unique_ptr needs the complete UniqueFile, which the
// header only declares.
TemporaryFile::~TemporaryFile() = default;

const std::string& TemporaryFile::Path() const {
    return file_->Path();
}

} // namespace platform
