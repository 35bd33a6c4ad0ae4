#include "InputClash.h"

#include "CliOptions.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace cli {

namespace {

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
    std::error_code error;
    std::filesystem::path normal = std::filesystem::weakly_canonical(path, error);
    if (error)
        normal = std::filesystem::absolute(path, error).lexically_normal();
    return normal.string();
}

InputSet::InputSet(const std::vector<std::string>& inputs) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        struct stat info { };
        const bool standardInput = inputs[i] == StandardStreamName;
        const int found = standardInput ? fstat(STDIN_FILENO, &info) : stat(inputs[i].c_str(), &info);
        if (found == 0 && S_ISREG(info.st_mode))
            identities_.push_back({ { info.st_dev, info.st_ino }, i });
        if (!standardInput)
            paths_.push_back({ NormalisedPath(inputs[i]), i });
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
    return Find(paths_, NormalisedPath(output));
}

} // namespace cli
