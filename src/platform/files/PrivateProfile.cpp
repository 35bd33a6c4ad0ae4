#include "PrivateProfile.h"

#include "SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NamesMatch(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return FoldCase(x) == FoldCase(y);
    });
}

// One line of the file: its text and its terminator ("\n", "\r\n" or empty for the last line).
struct Line {
    std::string_view Text;
    std::string_view End;
};

std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    while (!content.empty()) {
        std::size_t lf = content.find('\n');
        if (lf == std::string_view::npos) {
            // A file cut between the CR and the LF of its last line: the CR still ends it, as
            // it will once a write completes the line.
            if (content.back() == '\r')
                lines.push_back(
                    { content.substr(0, content.size() - 1), content.substr(content.size() - 1) });
            else
                lines.push_back({ content, {} });
            break;
        }
        std::size_t textEnd = (lf > 0 && content[lf - 1] == '\r') ? lf - 1 : lf;
        lines.push_back({ content.substr(0, textEnd), content.substr(textEnd, lf + 1 - textEnd) });
        content.remove_prefix(lf + 1);
    }
    return lines;
}

// The section name of a header line, or empty when the line is not one.
std::optional<std::string_view> SectionName(std::string_view text) {
    text = Trim(text);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    text.remove_prefix(1);
    std::size_t close = text.find(']');
    return Trim(text.substr(0, close));
}

struct KeyLine {
    std::string_view Name;
    std::size_t ValueStart; // offset of the value in the line's text
};

std::optional<KeyLine> ParseKey(std::string_view text) {
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyLine { Trim(text.substr(0, eq)), eq + 1 };
}

// The file's whole content; empty optional when it cannot be read, is not a regular file or
// is too large. A missing file reads as empty content.
std::optional<std::string> ReadWholeFile(const std::string& fileName, bool* exists = nullptr) {
    if (exists)
        *exists = false;
    SmallFileText file = ReadSmallFile(fileName, MaxProfileFileSize);
    if (file.What == SmallFileText::Status::Missing)
        return std::string();
    if (file.What != SmallFileText::Status::Read || !file.Whole)
        return std::nullopt;
    if (exists)
        *exists = true;
    return std::move(file.Text);
}

std::string_view WithoutBom(std::string_view content) {
    if (content.substr(0, Utf8Bom.size()) == Utf8Bom)
        content.remove_prefix(Utf8Bom.size());
    return content;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Where the first section named `section` sits among the lines: its header line and one past
// its last line; empty when there is no such section.
struct SectionSpan {
    std::size_t Header;
    std::size_t End;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto name = SectionName(lines[i].Text);
        if (!name || !NamesMatch(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !SectionName(lines[end].Text))
            ++end;
        return SectionSpan { i, end };
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, SectionSpan span, std::string_view key) {
    for (std::size_t i = span.Header + 1; i < span.End; ++i) {
        auto parsed = ParseKey(lines[i].Text);
        if (parsed && NamesMatch(parsed->Name, key))
            return i;
    }
    return std::nullopt;
}

bool HasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

// Writes content to a temporary file beside fileName, flushes it to disk and renames it over
// fileName. On any failure the temporary file is removed and fileName is untouched.
bool ReplaceFileAtomically(const std::string& fileName, const std::string& content, bool existed) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(fileName);
    // Write through a symbolic link to the file it names, so the link survives.
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::canonical(target, ec);
        if (ec)
            return false;
        target = resolved;
    }
    fs::path folder = target.parent_path();
    std::string pattern
        = (folder.empty() ? fs::path(".") : folder) / ("." + target.filename().string() + ".XXXXXX");
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = ::mkstemp(tempName.data());
    if (fd < 0)
        return false;
    bool ok = true;
    mode_t mode = 0644;
    struct stat st { };
    if (existed && ::stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ok = ::fchmod(fd, mode) == 0;
    const char* data = content.data();
    std::size_t left = content.size();
    while (ok && left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(tempName.data(), target.c_str()) == 0;
    if (!ok)
        ::unlink(tempName.data());
    return ok;
}

} // namespace

std::optional<std::string> ReadProfileValue(
    std::string_view section, std::string_view key, const std::string& fileName) {
    auto content = ReadWholeFile(fileName);
    if (!content)
        return std::nullopt;
    std::vector<Line> lines = SplitLines(WithoutBom(*content));
    auto span = FindSection(lines, Trim(section));
    if (!span)
        return std::nullopt;
    auto keyLine = FindKey(lines, *span, Trim(key));
    if (!keyLine)
        return std::nullopt;
    std::string_view text = lines[*keyLine].Text;
    return std::string(Unquote(Trim(text.substr(ParseKey(text)->ValueStart))));
}

std::size_t GetPrivateProfileString(std::string_view section, std::string_view key,
    std::string_view defaultValue, char* buffer, std::size_t bufferSize, const std::string& fileName) {
    if (bufferSize == 0 || buffer == nullptr)
        return 0;
    std::string value;
    if (auto found = ReadProfileValue(section, key, fileName))
        value = std::move(*found);
    else {
        while (!defaultValue.empty() && IsBlank(defaultValue.back()))
            defaultValue.remove_suffix(1);
        value = std::string(defaultValue);
    }
    std::size_t n = std::min(value.size(), bufferSize - 1);
    // Back off to the start of a UTF-8 sequence rather than cut one in two.
    if (n < value.size())
        while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}

bool WritePrivateProfileString(
    std::string_view section, std::string_view key, std::string_view value, const std::string& fileName) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key)
        || HasLineBreakOrNul(value) || key.find('=') != key.npos || key.front() == '['
        || section.find(']') != section.npos)
        return false;

    bool existed = false;
    auto content = ReadWholeFile(fileName, &existed);
    if (!content)
        return false;
    // The rename would replace a read-only file too; a file the user may not write stays as it is.
    if (existed && ::access(fileName.c_str(), W_OK) != 0)
        return false;

    std::string_view body = *content;
    std::string_view bom;
    if (body.substr(0, Utf8Bom.size()) == Utf8Bom) {
        bom = body.substr(0, Utf8Bom.size());
        body.remove_prefix(Utf8Bom.size());
    }
    std::vector<Line> lines = SplitLines(body);
    std::string_view eol = "\n";
    for (const Line& line : lines)
        if (!line.End.empty()) {
            eol = line.End == "\r" ? "\r\n" : line.End;
            break;
        }

    std::string keyLine = std::string(key) + "=" + std::string(value);
    std::string out(bom);
    out.reserve(content->size() + keyLine.size() + section.size() + 8);
    auto append = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            out += lines[i].Text;
            out += lines[i].End;
        }
    };

    // Ends a last line that has no line break, or only the CR of one.
    auto finishLine = [&](const Line& line) {
        if (line.End.empty())
            out += eol;
        else if (line.End == "\r")
            out += '\n';
    };

    auto span = FindSection(lines, section);
    if (!span) {
        append(0, lines.size());
        if (!lines.empty())
            finishLine(lines.back());
        out += "[" + std::string(section) + "]";
        out += eol;
        out += keyLine;
        out += eol;
    } else if (auto found = FindKey(lines, *span, key)) {
        append(0, *found);
        std::string_view text = lines[*found].Text;
        // Keep the key as it is spelled in the file; only the value changes.
        out += text.substr(0, ParseKey(text)->ValueStart);
        out += value;
        out += lines[*found].End;
        append(*found + 1, lines.size());
    } else {
        // After the section's last non-blank line, so blank lines before the next section stay
        // where they are.
        std::size_t insertAt = span->End;
        while (insertAt > span->Header + 1 && Trim(lines[insertAt - 1].Text).empty())
            --insertAt;
        append(0, insertAt);
        finishLine(lines[insertAt - 1]);
        out += keyLine;
        out += eol;
        append(insertAt, lines.size());
    }
    if (out.size() > MaxProfileFileSize)
        return false;
    return ReplaceFileAtomically(fileName, out, existed);
}

} // namespace platform
