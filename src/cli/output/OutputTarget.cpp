/*
 * Chooses between standard output and a new file, with an empty file_ standing for the former
 * throughout; callers check Ok(), write to Fd(), then call Commit().
 */
#include "OutputTarget.h"

#include "CliOptions.h"

#include <system_error>
#include <unistd.h>

namespace cli {

namespace {

std::string Reason(const char* what, int error) {
    return std::string(what) + ": " + std::generic_category().message(error) + ".";
}

} // namespace

OutputTarget::OutputTarget(const std::string& path)
    : path_(path) {
    // Only the exact name matches: "./-" is a file.
    if (path == StandardStreamName)
        return;
    file_.emplace(platform::UniqueFile::Beside(path));
    if (!file_->Valid())
        message_ = Reason("The file cannot be created", file_->Error());
}

int OutputTarget::Fd() const {
    return file_ ? file_->Fd() : STDOUT_FILENO;
}

bool OutputTarget::Commit() {
    if (!file_)
        return true;
    // Closed before the move, because some write errors surface only on closing, and OUTPUT must
    // not be replaced by then.
    if (!file_->Close()) {
        message_ = Reason("The file cannot be written", file_->Error());
        return false;
    }
    if (!file_->MoveTo(path_)) {
        message_ = Reason("The file cannot be replaced", file_->Error());
        return false;
    }
    return true;
}

} // namespace cli
