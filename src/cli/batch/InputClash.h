// Never writing over an input: the inputs of a run known by file identity (device and inode)
// and by normalised path, so that an output naming one of them, by whatever spelling or
// link, is caught before anything is written; and an input given twice is known as such.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace cli {

class InputSet {
public:
    // inputs: paths, or "-" for standard input (known by identity only, when it is a file).
    explicit InputSet(const std::vector<std::string>& inputs);

    // The index of an input that output is, or would replace: the same file by device and
    // inode when output exists, or the same normalised path. Empty when it is none of them.
    // Standard output ("-") is never one of them.
    std::optional<std::size_t> Clash(const std::string& output) const;

    // The first input that input i is too, when one comes before it: the same file by device
    // and inode, or, for a name that is no file, the same normalised path. Empty otherwise.
    std::optional<std::size_t> EarlierSame(std::size_t i) const;

private:
    std::vector<std::size_t> firstSame_; // for each input, the first input that is the same
    std::vector<std::pair<std::pair<dev_t, ino_t>, std::size_t>> identities_; // sorted
    std::vector<std::pair<std::string, std::size_t>> paths_; // sorted
};

// The absolute, normalised form of a path: symbolic links in the part that exists resolved,
// "." and ".." taken out.
std::string NormalisedPath(const std::string& path);

} // namespace cli
