/*
 * Splits and joins path text by the separator of the chosen flavour, and finds the running
 * program's folder through the /proc/self/exe link.
 */
#include "PathFlavour.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string WithTrailingSeparator(std::string_view path, PathFlavour flavour) {
    while (!path.empty() && path.back() == ' ')
        path.remove_suffix(1);
    std::string result(path);
    char separator = PathSeparator(flavour);
    if (result.empty() || result.back() != separator)
        result += separator;
    return result;
}

std::string FolderPartOfPath(std::string_view path, PathFlavour flavour) {
    std::size_t cut = flavour == PathFlavour::Windows ? path.find_last_of(":\\") : path.find_last_of('/');
    if (cut == std::string_view::npos)
        return {};
    std::string_view head = path.substr(0, cut + 1);
    // The Posix root has no drive name to stand for it, so it keeps its separator.
    if (flavour == PathFlavour::Posix && head.size() == 1)
        return std::string(head);
    // A colon stays, a separator goes: "C:b.jpg" gives "C:", and "C:\b.jpg" has its head "C:\" cut
    // to "C:" too.
    if (head.back() == PathSeparator(flavour))
        head.remove_suffix(1);
    return std::string(head);
}

std::string JoinPath(std::string_view folder, std::string_view name, PathFlavour flavour) {
    std::string result(folder);
    char separator = PathSeparator(flavour);
    // An empty folder gets one too: "" and "a" give "/a" in Posix.
    if (result.empty() || result.back() != separator)
        result += separator;
    result += name;
    return result;
}

std::string ProgramFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path folder = ec ? fs::current_path(ec) : exe.parent_path();
    // A successful current_path clears ec, so an error still set here means the fallback failed
    // too.
    if (ec || folder.empty())
        return ".";
    std::string text = folder.lexically_normal().string();
    // Normalising can leave a trailing slash; the size test spares the root "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace platform
