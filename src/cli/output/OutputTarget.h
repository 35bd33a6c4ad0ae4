// Where a result goes: a new file of its own beside OUTPUT, moved over OUTPUT only once
// complete, so that OUTPUT is either the whole result or left as it was; or standard output.
#pragma once

#include "UniqueFile.h"

#include <optional>
#include <string>

namespace cli {

class OutputTarget {
public:
    // path "-" is standard output. Check Ok(): creating the file may fail (Message()).
    explicit OutputTarget(const std::string& path);

    bool Ok() const { return message_.empty(); }
    const std::string& Message() const { return message_; }
    int Fd() const;
    // Whether the result may be written at any offset (a new regular file of ours).
    bool Positioned() const { return file_.has_value(); }

    // Puts the complete result in place. False (Message()) when that fails; OUTPUT is then
    // as it was.
    bool Commit();

private:
    std::string path_;
    std::optional<platform::UniqueFile> file_;
    std::string message_;
};

} // namespace cli
