/*
 * Looks up every input of a run once, in the constructor, and keeps two sorted tables, (device,
 * inode) pairs and normalised paths, each entry carrying its input's index. Clash searches the
 * identities and then the paths, while EarlierSame only reads an answer worked out in the
 * constructor. The tables do not change afterwards: they show the inputs as they were then,
 * whereas Clash looks at the output afresh on each call.
 */
#include "InputClash.h"

#include "CliOptions.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace cli {

namespace {

// The vector must be sorted by key. lower_bound stops at the first of equal keys, so among (A, 0),
// (A, 2), (B, 1) a search for A gives 0.
template <class Key>
std::optional<std::size_t> Find(const std::vector<std::pair<Key, std::size_t>>& sorted, const Key& key) {
    auto found = std::lower_bound(
        sorted.begin(), sorted.end(), key, [](const auto& entry, const Key& k) { return entry.first < k; });
    if (found == sorted.end() || found->first != key)
        return std::nullopt;
    return found->second;
}

} // namespace

std::string NormalisedPath(const std::string& path) {
    // Absolute first: a relative name of no file would otherwise stay as it is, unlike the
    // same name spelt "./name".
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    std::filesystem::path normal = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        normal = absolute.lexically_normal();
    return normal.string();
}

InputSet::InputSet(const std::vector<std::string>& inputs) {
    std::map<std::pair<dev_t, ino_t>, std::size_t> firstOfFile;
    std::map<std::string, std::size_t> firstOfName;
    firstSame_.resize(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        struct stat info { };
        const bool standardInput = inputs[i] == StandardStreamName;
        const int found = standardInput ? fstat(STDIN_FILENO, &info) : stat(inputs[i].c_str(), &info);
        const bool file = found == 0;
        // Only regular files enter the identity table, but firstOfFile below takes whatever stat
        // found, so a pipe named twice still counts as a repeat.
        if (file && S_ISREG(info.st_mode))
            identities_.push_back({ { info.st_dev, info.st_ino }, i });
        std::string normal;
        if (!standardInput) {
            normal = NormalisedPath(inputs[i]);
            paths_.push_back({ normal, i });
        }
        if (file)
            firstSame_[i] = firstOfFile.emplace(std::pair { info.st_dev, info.st_ino }, i).first->second;
        else
            firstSame_[i] = standardInput ? i : firstOfName.emplace(normal, i).first->second;
    }
    // The first input of each identity or path is the one named.
    std::stable_sort(identities_.begin(), identities_.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(
        paths_.begin(), paths_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::optional<std::size_t> InputSet::Clash(const std::string& output) const {
    if (output == StandardStreamName)
        return std::nullopt;
    struct stat info { };
    if (stat(output.c_str(), &info) == 0) {
        if (auto input = Find(identities_, std::pair { info.st_dev, info.st_ino }))
            return input;
    }
    // Catches an output that does not exist yet but has the path of an input.
    return Find(paths_, NormalisedPath(output));
}

std::optional<std::size_t> InputSet::EarlierSame(std::size_t i) const {
    if (i >= firstSame_.size() || firstSame_[i] == i)
        return std::nullopt;
    return firstSame_[i];
}

} // namespace cli
