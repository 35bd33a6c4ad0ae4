// A private temporary file, for a result written out of sight before it is used elsewhere
// (the window's JPEG save writes its bitmap there).
#pragma once

#include "FileResult.h"

#include <memory>
#include <string>

namespace platform {

class UniqueFile;

// The system's temporary folder: TMPDIR when it is set and not empty, else /tmp, without a
// trailing separator (the root stays "/").
std::string TemporaryFolder();

// A new, empty file with a unique name in TemporaryFolder(), created exclusively with mode
// 0600 and removed when the object is destroyed, or by the signal handlers of SignalCleanup.h
// when they are installed.
class TemporaryFile {
public:
    // suffix: the name's ending, such as ".bmp". Check Ok() before using Path().
    explicit TemporaryFile(const std::string& suffix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Ok() const { return result_.Ok; }
    const FileResult& Result() const { return result_; }
    const std::string& Path() const;

private:
    std::unique_ptr<UniqueFile> file_;
    FileResult result_;
};

} // namespace platform
