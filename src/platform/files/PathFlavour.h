// Path text in the two flavours the program knows: Posix ("/" separates folders) and Windows
// ("\" separates folders, a drive ends in ":"). The native flavour is the one this build runs
// on; the other stays available so both can be tested with the same cases.
//
// These routines work on the text alone and never touch the file system.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class PathFlavour { Posix, Windows };

constexpr PathFlavour NativePathFlavour() {
#ifdef _WIN32
    return PathFlavour::Windows;
#else
    return PathFlavour::Posix;
#endif
}

constexpr char PathSeparator(PathFlavour flavour) {
    return flavour == PathFlavour::Windows ? '\\' : '/';
}

// path with its trailing blanks removed and one separator appended unless it already ends in
// one; the empty path gives the separator alone.
std::string WithTrailingSeparator(std::string_view path, PathFlavour flavour = NativePathFlavour());

// The folder part of path: everything before its last separator (or, in the Windows flavour,
// up to and including its last colon when that comes later), with that separator dropped.
// A path with neither gives the empty text. "C:\a\b.jpg" -> "C:\a", "C:b.jpg" -> "C:",
// "/a/b.jpg" -> "/a"; the Posix root keeps its separator: "/b.jpg" -> "/".
std::string FolderPartOfPath(std::string_view path, PathFlavour flavour = NativePathFlavour());

// folder, one separator, then name: the separator is not doubled when folder already ends in
// one (a root such as "/" or "C:\").
std::string JoinPath(
    std::string_view folder, std::string_view name, PathFlavour flavour = NativePathFlavour());

// The folder holding the running program, absolute, with no trailing separator except for the
// root itself. Falls back to the current folder when the program's own path cannot be found.
std::string ProgramFolder();

} // namespace platform
