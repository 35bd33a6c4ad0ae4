// Small files read whole (settings, the user-dirs file): only a regular file is read, and
// opening one never waits. A FIFO, a terminal or another device put in the file's place is
// refused at once instead of hanging the program in open() or read().
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct SmallFileText {
    enum class Status {
        Read, // Text holds the file's first bytes
        Missing, // no such file (nor folder on the way to it)
        Unreadable, // not a regular file, no permission, or a read failed
    };
    Status What = Status::Missing;
    std::string Text; // at most the maxBytes asked for; empty unless Read
    bool Whole = true; // false when the file holds more than maxBytes bytes
};

// Opens path without blocking and without handing the descriptor to child processes, takes
// it only when it is a regular file, and reads up to maxBytes bytes of it.
SmallFileText ReadSmallFile(const std::string& path, std::size_t maxBytes);

} // namespace platform
