// Private-profile reader and writer over a fuzzed file and fuzzed names.
//
// Input: section, key and value as FuzzedDataProvider strings, a buffer size taken from the
// input's end, and the rest as the file. Checks that a read fits its buffer and is a whole
// UTF-8 prefix of the full value, that a write either fails leaving the file byte for byte
// as it was or changes at most one line (or adds lines), that the written value reads back,
// and that every other key reads as before.
#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "PrivateProfile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string_view Unquoted(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

// Names compare with surrounding blanks dropped and ASCII letters folded.
bool NamesMatch(std::string_view a, std::string_view b) {
    a = TrimBlanks(a);
    b = TrimBlanks(b);
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// The (section, key) pairs the file names, as its own text spells them, at most limit of them.
std::vector<std::pair<std::string, std::string>> NamedKeys(std::string_view content, std::size_t limit) {
    std::vector<std::pair<std::string, std::string>> keys;
    std::string section;
    bool inSection = false;
    while (!content.empty() && keys.size() < limit) {
        std::size_t lf = content.find('\n');
        std::string_view line = content.substr(0, lf);
        content.remove_prefix(lf == std::string_view::npos ? content.size() : lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view trimmed = TrimBlanks(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            trimmed.remove_prefix(1);
            section = std::string(TrimBlanks(trimmed.substr(0, trimmed.find(']'))));
            inSection = true;
            continue;
        }
        std::size_t eq = line.find('=');
        if (inSection && eq != std::string_view::npos && !TrimBlanks(line.substr(0, eq)).empty())
            keys.emplace_back(section, std::string(TrimBlanks(line.substr(0, eq))));
    }
    return keys;
}

void CheckBufferedRead(const std::string& file, const std::string& section, const std::string& key,
    const std::string& defaultValue, std::size_t bufferSize) {
    std::vector<char> buffer(bufferSize + 1, '\x7F');
    std::size_t n
        = platform::GetPrivateProfileString(section, key, defaultValue, buffer.data(), bufferSize, file);
    FUZZ_CHECK(buffer[bufferSize] == '\x7F'); // nothing past the buffer
    if (bufferSize == 0) {
        FUZZ_CHECK(n == 0);
        return;
    }
    FUZZ_CHECK(n < bufferSize);
    FUZZ_CHECK(buffer[n] == '\0');
    std::optional<std::string> full = platform::ReadProfileValue(section, key, file);
    std::string expected = full ? *full : std::string(defaultValue);
    if (!full)
        while (!expected.empty() && (expected.back() == ' ' || expected.back() == '\t'))
            expected.pop_back();
    FUZZ_CHECK(n <= expected.size());
    FUZZ_CHECK(std::memcmp(buffer.data(), expected.data(), n) == 0);
    if (n < expected.size()) {
        // Cut, but never inside a UTF-8 sequence.
        FUZZ_CHECK(n == 0 || (static_cast<unsigned char>(expected[n]) & 0xC0) != 0x80);
    } else {
        FUZZ_CHECK(n == expected.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(64);
    const std::string key = input.ConsumeRandomLengthString(64);
    const std::string value = input.ConsumeRandomLengthString(256);
    const std::size_t bufferSize = input.ConsumeIntegralInRange<std::size_t>(0, 300);
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::string before(bytes.begin(), bytes.end());

    static const std::string file = fuzz::ScratchPath("settings.ini");
    fuzz::WriteScratchFile(file, bytes.data(), bytes.size());

    CheckBufferedRead(file, section, key, value, bufferSize);

    const auto keys = NamedKeys(before, 16);
    std::vector<std::optional<std::string>> valuesBefore;
    for (const auto& [s, k] : keys)
        valuesBefore.push_back(platform::ReadProfileValue(s, k, file));

    const bool written = platform::WritePrivateProfileString(section, key, value, file);
    const std::string after = fuzz::ReadScratchFile(file);
    if (!written) {
        FUZZ_CHECK(after == before);
        return 0;
    }

    // The write kept every byte but those of one line's value, plus what it inserted.
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
        && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::string_view replaced
        = std::string_view(before).substr(prefix, before.size() - prefix - suffix);
    FUZZ_CHECK(replaced.find('\n') == std::string_view::npos);

    const std::optional<std::string> readBack = platform::ReadProfileValue(section, key, file);
    FUZZ_CHECK(readBack.has_value());
    FUZZ_CHECK(*readBack == Unquoted(TrimBlanks(value)));

    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto& [s, k] = keys[i];
        if (NamesMatch(s, section) && NamesMatch(k, key))
            continue; // the key written, spelled another way
        const std::optional<std::string> now = platform::ReadProfileValue(s, k, file);
        if (now != valuesBefore[i])
            std::fprintf(stderr, "[%s] %s was \"%s\", is \"%s\"\n", s.c_str(), k.c_str(),
                valuesBefore[i].value_or("(missing)").c_str(), now.value_or("(missing)").c_str());
        FUZZ_CHECK(now == valuesBefore[i]);
    }
    return 0;
}
