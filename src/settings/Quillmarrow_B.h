// The settings module: the three persisted settings, the settings file and the small path
// routines the window uses.
//
// The settings file is "Quilmarrow.ini", section "Section", keys "IMG_PATH", "Dif" and
// "PUT_PATH". A file of that name already beside the program is used (a portable copy);
// otherwise it lives in $XDG_CONFIG_HOME/quillmarrow/ (by default ~/.config/quillmarrow/).
// Paths use the native flavour: on Linux "/" plays the part of the backslash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmarrow_B {

// Folder the open dialog starts in.
extern std::string ImgPath;
// Folder the save dialogs start in.
extern std::string PutPath;
// Effect index read at start-up; 0 until LoadSettings succeeds in reading one.
extern std::int16_t DifValue;

inline constexpr const char* SettingsSection = "Section";
inline constexpr const char* ImgPathKey = "IMG_PATH";
inline constexpr const char* DifKey = "Dif";
inline constexpr const char* PutPathKey = "PUT_PATH";
inline constexpr const char* SettingsFileName = "Quilmarrow.ini";

// The value of key in section of file, in full (not cut at 255 bytes); empty when the file,
// section or key is missing or unreadable.
std::string GetIniString(std::string_view section, std::string_view key, const std::string& file);

// Sets key in section of file to value, replacing the file atomically. Returns whether it
// worked; the window's shutdown ignores the answer, as a failed write leaves the old file.
bool PutIniString(
    std::string_view section, std::string_view key, std::string_view value, const std::string& file);

// Fills ImgPath, PutPath and DifValue from the settings file (SettingsFile()). A folder that is
// missing or no longer exists falls back to DefaultFolder(); a missing or empty "Dif" gives
// 10; one that is not a number or lies outside -32768..32767 leaves DifValue as it was.
void LoadSettings();

// Whether path (with its trailing blanks removed) names an existing folder; false for a file,
// a missing path or a failed query. Never throws.
bool FolderExists(std::string_view path);

// path without trailing blanks, ending in exactly the separator it had or one added.
std::string AddBackslash(std::string_view path);

// The folder part of a file's path: up to its last separator, which is dropped.
std::string FolderOfPath(std::string_view path);

// The program's folder: absolute, no trailing separator except for the root.
std::string ProgramFolder();

// The settings file path. Until SetSettingsFile is called it is found by the rule above, the
// configuration folder being created when it is needed.
const std::string& SettingsFile();
// Points the module at another settings file (tests use a temporary one).
void SetSettingsFile(std::string path);
// The rule itself: programFolder/Quilmarrow.ini when that file exists, else the file in the
// configuration folder (created as needed) from xdgConfigHome or home, each used only when
// absolute; with neither, the program folder's file all the same (reads find nothing, writes
// fail).
std::string LocateSettingsFile(const std::string& programFolder, const char* xdgConfigHome, const char* home);

// The folder that stands in for a missing or invalid IMG_PATH or PUT_PATH, for SettingsFile().
const std::string& DefaultFolder();
// The rule: the program folder for a settings file beside the program (a portable copy), else
// the user's Pictures folder (platform::PicturesFolder from home and xdgConfigHome), else,
// without a home, the program folder.
std::string DefaultFolderFor(const std::string& settingsFile, const std::string& programFolder,
    const char* home, const char* xdgConfigHome);

// "Dif" text read as a decimal number with blanks around it allowed, rounded down to a whole
// number; empty when it is not a number or does not fit 16 bits. "57.9" -> 57, "-3.5" -> -4.
std::optional<std::int16_t> ParseDif(std::string_view text);
// The "Dif" value as written: a blank (a minus sign for a negative value) then the digits.
std::string FormatDif(int value);

} // namespace Quillmarrow_B
