#include "UserFolders.h"

#include "SmallFile.h"

#include <filesystem>
#include <sstream>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t MaxUserDirsBytes = 64 * 1024;

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && path.front() == '/' && fs::is_directory(path, ec);
}

// An absolute folder's text, normalised, without a trailing separator (but "/" itself).
std::string FolderText(const std::string& path) {
    std::string text = fs::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The value between the quotes, with "$HOME" at its start expanded and the escapes undone;
// empty when it is not one quoted word or asks for any other expansion ('$', '`').
std::optional<std::string> ExpandValue(std::string_view value, std::string_view home) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::string out;
    if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/')) {
        out = home;
        value.remove_prefix(5);
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\') {
            if (i + 1 == value.size())
                return std::nullopt;
            char next = value[++i];
            if (next != '"' && next != '\\' && next != '$' && next != '`')
                out += '\\';
            out += next;
        } else if (c == '"' || c == '`' || c == '$') {
            return std::nullopt;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::optional<std::string> UserDirsValue(std::string_view text, std::string_view key, std::string_view home) {
    std::optional<std::string> found;
    std::istringstream lines { std::string(text) };
    std::string line;
    while (std::getline(lines, line)) {
        std::string_view l = line;
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t'))
            l.remove_prefix(1);
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r'))
            l.remove_suffix(1);
        if (l.size() <= key.size() || l.substr(0, key.size()) != key || l[key.size()] != '=')
            continue;
        // A later line overrides an earlier one, as when the shell reads the file.
        std::optional<std::string> value = ExpandValue(l.substr(key.size() + 1), home);
        if (value && !value->empty() && value->front() == '/')
            found = std::move(value);
        else
            found.reset();
    }
    return found;
}

std::string PicturesFolder(const char* home, const char* xdgConfigHome) {
    if (!home || home[0] != '/')
        return {};
    std::string homeFolder = FolderText(home);
    const fs::path config = xdgConfigHome && xdgConfigHome[0] == '/' ? fs::path(xdgConfigHome)
                                                                     : fs::path(homeFolder) / ".config";

    // The file is a few lines long; more than MaxUserDirsBytes of it is not read. Anything but
    // a regular file there (a FIFO would block start-up) reads as no file.
    const SmallFileText file = ReadSmallFile((config / "user-dirs.dirs").string(), MaxUserDirsBytes);
    if (auto named = UserDirsValue(file.Text, "XDG_PICTURES_DIR", homeFolder); named && IsFolder(*named))
        return FolderText(*named);
    std::string pictures = FolderText(homeFolder + "/Pictures");
    if (IsFolder(pictures))
        return pictures;
    return homeFolder;
}

} // namespace platform
