// The user's own folders as freedesktop.org's user-dirs convention names them.
//
// The Pictures folder is read from the user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs, by
// default ~/.config/user-dirs.dirs) rather than by running xdg-user-dir: that command is a
// shell script that evaluates the file, and nothing outside the program is run here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The folder that key ("XDG_PICTURES_DIR") names in the text of a user-dirs file: the last
// line "KEY=\"VALUE\"" where VALUE is "$HOME", "$HOME/..." or an absolute path, with \" \\ \$
// and \` escapes. Empty when the key is missing or its value is anything else (another
// variable, a command, a relative path). Does not look at the file system.
std::optional<std::string> UserDirsValue(std::string_view text, std::string_view key, std::string_view home);

// The user's Pictures folder: XDG_PICTURES_DIR from the user-dirs file when it names an
// existing folder, else home/Pictures when that exists, else home itself. home and
// xdgConfigHome are the environment's values (either may be null; a relative XDG_CONFIG_HOME
// is ignored). Empty when there is no absolute home.
std::string PicturesFolder(const char* home, const char* xdgConfigHome);

} // namespace platform
