/*
 * Reads the persisted settings into module variables and works out which settings file and
 * fallback folder apply. LoadSettings asks SettingsFile for the path, reads each key through
 * GetIniString, then checks folders or parses the number. The path and the default folder are each
 * found once and cached, and the folder depends on the path, so SetSettingsFile replaces the first
 * and clears the second. The rules themselves take the program folder and environment values as
 * parameters, apart from the cached wrappers that supply them.
 */
#include "Quillmarrow_B.h"

#include "Numbers.h"
#include "PathFlavour.h"
#include "PrivateProfile.h"
#include "UserFolders.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace Quillmarrow_B {

std::string ImgPath;
std::string PutPath;
std::int16_t DifValue = 0;

namespace {

// Holds the path found by the rule as well as one given to SetSettingsFile; empty only until
// either has happened.
std::optional<std::string>& SettingsFileOverride() {
    static std::optional<std::string> path;
    return path;
}

// DefaultFolder() for the settings file it was found for.
std::optional<std::string>& DefaultFolderCache() {
    static std::optional<std::string> folder;
    return folder;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Plain decimal notation only: an optional sign, digits with an optional fraction, an optional
// exponent. Rules out what a general parser would also take (hex, "inf", "nan").
bool LooksDecimal(std::string_view s) {
    // i is the shared read position: the lambda advances it over a run of digits and returns how
    // many it passed.
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        // Digits on both sides of the point count together, so "5." and ".5" pass while "." alone
        // fails.
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
        if (digits() == 0)
            return false;
    }
    // Anything left over fails: "12px" stops at i = 2 with a size of 4.
    return i == s.size();
}

// A stored folder, or the default folder when it is empty or no longer a folder.
std::string FolderOrDefault(const std::string& stored) {
    if (!stored.empty() && FolderExists(stored))
        return stored;
    return DefaultFolder();
}

} // namespace

std::string GetIniString(std::string_view section, std::string_view key, const std::string& file) {
    // A missing key and an empty value both come back as empty text, so callers cannot tell them
    // apart.
    std::string value = platform::ReadProfileValue(section, key, file).value_or(std::string());
    // The text ends at its first NUL, as a C string would.
    value.resize(std::char_traits<char>::length(value.c_str()));
    return value;
}

bool PutIniString(
    std::string_view section, std::string_view key, std::string_view value, const std::string& file) {
    return platform::WritePrivateProfileString(section, key, value, file);
}

void LoadSettings() {
    const std::string& file = SettingsFile();
    ImgPath = FolderOrDefault(GetIniString(SettingsSection, ImgPathKey, file));
    PutPath = FolderOrDefault(GetIniString(SettingsSection, PutPathKey, file));
    std::string dif = GetIniString(SettingsSection, DifKey, file);
    // Blank text and bad text differ: "  " sets 10, while "abc" or "40000" keeps the current
    // DifValue.
    if (TrimBlanks(dif).empty())
        DifValue = 10;
    else if (auto parsed = ParseDif(dif))
        DifValue = *parsed;
}

bool FolderExists(std::string_view path) {
    std::error_code ec;
    // The error_code overload turns a failed query into false instead of an exception.
    return std::filesystem::is_directory(AddBackslash(path), ec);
}

std::string AddBackslash(std::string_view path) {
    return platform::WithTrailingSeparator(path);
}

std::string FolderOfPath(std::string_view path) {
    return platform::FolderPartOfPath(path);
}

std::string ProgramFolder() {
    return platform::ProgramFolder();
}

std::string LocateSettingsFile(
    const std::string& programFolder, const char* xdgConfigHome, const char* home) {
    std::string portable = platform::JoinPath(programFolder, SettingsFileName);
    std::error_code ec;
    if (!programFolder.empty() && std::filesystem::is_regular_file(portable, ec))
        return portable;
    // Relative values are ignored, as the XDG rules say: they would name a folder that
    // depends on where the program was started.
    std::filesystem::path config;
    // Testing the first character also rejects a variable that is set but empty, as that character
    // is then NUL.
    if (xdgConfigHome && *xdgConfigHome == '/')
        config = xdgConfigHome;
    else if (home && *home == '/')
        config = std::filesystem::path(home) / ".config";
    else
        return portable;
    std::filesystem::path folder = config / "quillmarrow";
    // A failure here is ignored and the path is still returned; it shows up later, when a write to
    // the file fails.
    std::filesystem::create_directories(folder, ec);
    return (folder / SettingsFileName).string();
}

const std::string& SettingsFile() {
    std::optional<std::string>& path = SettingsFileOverride();
    // The environment is consulted only while no path is held, so later changes to these variables
    // have no effect.
    if (!path)
        path = LocateSettingsFile(ProgramFolder(), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    return *path;
}

void SetSettingsFile(std::string path) {
    SettingsFileOverride() = std::move(path);
    // The cached folder was derived from the old path. Resetting it also ends the life of the
    // string DefaultFolder() returned by reference.
    DefaultFolderCache().reset();
}

const std::string& DefaultFolder() {
    std::optional<std::string>& folder = DefaultFolderCache();
    if (!folder)
        folder = DefaultFolderFor(
            SettingsFile(), ProgramFolder(), std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
    return *folder;
}

std::string DefaultFolderFor(const std::string& settingsFile, const std::string& programFolder,
    const char* home, const char* xdgConfigHome) {
    // This is a plain text comparison, so programFolder must come without a trailing separator, as
    // ProgramFolder() gives it.
    if (FolderOfPath(settingsFile) == programFolder)
        return programFolder;
    std::string pictures = platform::PicturesFolder(home, xdgConfigHome);
    return pictures.empty() ? programFolder : pictures;
}

std::optional<std::int16_t> ParseDif(std::string_view text) {
    text = TrimBlanks(text);
    if (!LooksDecimal(text))
        return std::nullopt;
    // from_chars does not accept a leading plus. front() is valid because LooksDecimal has already
    // required at least one digit.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Well-formed text can still fail here: "1e999" is out of range for a double.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Flooring comes before the range check, so "32767.9" becomes 32767 and fits, while "32768"
    // gives an empty result.
    return platform::ToInt16(std::floor(value));
}

std::string FormatDif(int value) {
    // The minus sign takes the place of the blank: 10 gives " 10" and -4 gives "-4". ParseDif
    // trims the blank, so both read back unchanged.
    if (value < 0)
        return std::to_string(value);
    return " " + std::to_string(value);
}

} // namespace Quillmarrow_B
