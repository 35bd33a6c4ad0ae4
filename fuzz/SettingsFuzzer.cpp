// The settings module over a fuzzed settings file: LoadSettings, the shutdown's three writes,
// then LoadSettings again.
//
// Checks that the loaded folders exist, that the writes succeed on any file within the size
// limit, that a second load gives back exactly what was saved, and that everything outside
// the settings' own section survives the writes byte for byte.
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "PrivateProfile.h"
#include "Quillmarrow_B.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool IsSettingsHeader(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '[')
        return false;
    line.remove_prefix(1);
    std::string_view name = TrimBlanks(line.substr(0, line.find(']')));
    std::string_view wanted = Quillmarrow_B::SettingsSection;
    return name.size() == wanted.size()
        && std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a)
                   == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
           });
}

bool IsAnyHeader(std::string_view line) {
    std::string_view trimmed = TrimBlanks(line);
    return !trimmed.empty() && trimmed.front() == '[';
}

// The file with its first settings section (header to the next header) cut out, and whether
// there was one.
std::string WithoutSettingsSection(const std::string& content, bool& found) {
    found = false;
    std::size_t start = std::string::npos;
    std::size_t offset = 0;
    while (offset < content.size()) {
        std::size_t lf = content.find('\n', offset);
        std::size_t next = lf == std::string::npos ? content.size() : lf + 1;
        std::string_view line(
            content.data() + offset, (lf == std::string::npos ? content.size() : lf) - offset);
        std::size_t textStart = offset;
        if (offset == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") {
            line.remove_prefix(3);
            textStart = 3; // the mark stays with what comes before the section
        }
        if (start == std::string::npos) {
            if (IsSettingsHeader(line))
                start = textStart;
        } else if (IsAnyHeader(line)) {
            found = true;
            return content.substr(0, start) + content.substr(offset);
        }
        offset = next;
    }
    if (start == std::string::npos)
        return content;
    found = true;
    return content.substr(0, start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = fuzz::ScratchPath(Quillmarrow_B::SettingsFileName);
    Quillmarrow_B::SetSettingsFile(file);
    fuzz::WriteScratchFile(file, data, size);
    const std::string before(reinterpret_cast<const char*>(data), size);

    Quillmarrow_B::DifValue = 0;
    Quillmarrow_B::LoadSettings();
    FUZZ_CHECK(Quillmarrow_B::FolderExists(Quillmarrow_B::ImgPath));
    FUZZ_CHECK(Quillmarrow_B::FolderExists(Quillmarrow_B::PutPath));

    const std::string imgPath = Quillmarrow_B::ImgPath;
    const std::string putPath = Quillmarrow_B::PutPath;
    const std::int16_t dif = Quillmarrow_B::DifValue;
    // Room for the three lines, each value at most a path's length.
    const bool fits = size + 3 * (4096 + 32) <= platform::MaxProfileFileSize;
    using namespace Quillmarrow_B;
    bool ok = PutIniString(SettingsSection, ImgPathKey, imgPath, file);
    ok = PutIniString(SettingsSection, DifKey, FormatDif(dif), file) && ok;
    ok = PutIniString(SettingsSection, PutPathKey, putPath, file) && ok;
    FUZZ_CHECK(ok || !fits);
    if (!ok)
        return 0;

    Quillmarrow_B::DifValue = static_cast<std::int16_t>(dif + 1);
    Quillmarrow_B::LoadSettings();
    // A folder's trailing blanks do not survive the file (values are read trimmed); the folder
    // named is the same.
    FUZZ_CHECK(AddBackslash(Quillmarrow_B::ImgPath) == AddBackslash(imgPath));
    FUZZ_CHECK(AddBackslash(Quillmarrow_B::PutPath) == AddBackslash(putPath));
    FUZZ_CHECK(Quillmarrow_B::DifValue == dif);

    const std::string after = fuzz::ReadScratchFile(file);
    bool hadSection = false;
    bool hasSection = false;
    const std::string restBefore = WithoutSettingsSection(before, hadSection);
    const std::string restAfter = WithoutSettingsSection(after, hasSection);
    FUZZ_CHECK(hasSection);
    if (hadSection) {
        FUZZ_CHECK(restAfter == restBefore);
    } else {
        // The section was added at the end, after a line break for an unfinished last line.
        FUZZ_CHECK(restAfter.compare(0, restBefore.size(), restBefore) == 0);
        const std::string added = restAfter.substr(restBefore.size());
        FUZZ_CHECK(added.empty() || added == "\n" || added == "\r\n");
    }
    return 0;
}
