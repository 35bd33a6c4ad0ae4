// Private-profile (INI) files, read and written the way the desktop platform's profile
// routines do it.
//
// A file is lines of UTF-8 text ending in LF or CRLF. "[name]" opens a section; inside one,
// "key=value" sets a key. Section and key names match without regard to ASCII case and with
// surrounding blanks ignored; the first matching section and, inside it, the first matching
// key win. A value read has its surrounding blanks removed, and one pair of enclosing
// double or single quotes. Lines that are neither (comments, junk, a key with no "=") are
// never matched and are kept exactly as they are when the file is written.
//
// Files larger than MaxProfileFileSize are not read (every key reads as missing) and not
// written (the write fails, the file stays as it was), so a stray huge file neither eats
// memory nor gets cut.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t MaxProfileFileSize = 1024 * 1024;

// The value of key in section, in full; empty when the file, the section or the key is missing
// or the file cannot be read.
std::optional<std::string> ReadProfileValue(
    std::string_view section, std::string_view key, const std::string& fileName);

// The value of key in section, or defaultValue (with its trailing blanks removed) when it is
// missing, copied into buffer as a NUL-terminated string cut to bufferSize - 1 bytes (never
// inside a UTF-8 sequence). Returns the number of bytes copied, not counting the NUL; 0 and
// nothing written when bufferSize is 0.
std::size_t GetPrivateProfileString(std::string_view section, std::string_view key,
    std::string_view defaultValue, char* buffer, std::size_t bufferSize, const std::string& fileName);

// Sets key in section to value: replaces the first matching key's value in place, or adds the
// key at the end of its section, or adds the section at the end of the file, creating the file
// if needed. Every other byte of the file stays as it was; new lines use the file's own line
// ending (LF for a new file). The file is replaced atomically: a temporary file beside it is
// written, flushed and renamed over it, so a failure never leaves a partial file.
// Returns false, leaving the file untouched, when the file cannot be read or written (a
// read-only file included), is over MaxProfileFileSize, or a name or the value would break the
// file's structure (an empty name, a line break or NUL anywhere, "=" in the key, "]" in the
// section).
bool WritePrivateProfileString(
    std::string_view section, std::string_view key, std::string_view value, const std::string& fileName);

} // namespace platform
