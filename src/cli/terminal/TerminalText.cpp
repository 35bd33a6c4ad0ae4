#include "TerminalText.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace cli {

namespace {

struct CodeRange {
    char32_t Low;
    char32_t High;
};

constexpr CodeRange WideCharacters[] = {
#include "WideCharacters.inc"
};

// A character starting at text[at]: its code point and length in bytes; length 0 when the
// bytes there are no valid UTF-8 (a stray or cut sequence, an overlong form, a surrogate or
// a code point past U+10FFFF).
struct Decoded {
    char32_t Code = 0;
    std::size_t Length = 0;
};

Decoded Decode(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return { first, 1 };
    const std::size_t length = first >= 0xC2 && first <= 0xDF ? 2
        : first >= 0xE0 && first <= 0xEF                      ? 3
        : first >= 0xF0 && first <= 0xF4                      ? 4
                                                              : 0;
    if (length == 0 || at + length > text.size())
        return {};
    char32_t code = first & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return {};
        code = (code << 6) | (byte(k) & 0x3F);
    }
    const char32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < shortest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return {};
    return { code, length };
}

bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool IsWide(char32_t code) {
    const CodeRange* end = std::end(WideCharacters);
    const CodeRange* range = std::lower_bound(
        std::begin(WideCharacters), end, code, [](const CodeRange& r, char32_t c) { return r.High < c; });
    return range != end && range->Low <= code;
}

// Each character's start and width, in order. An invalid byte is one character, of two columns:
// a terminal shows it as U+FFFD, whose width is ambiguous.
struct Character {
    std::size_t Start;
    int Width;
};

std::vector<Character> Characters(const std::string& text) {
    std::vector<Character> characters;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = Decode(text, at);
        characters.push_back({ at, decoded.Length == 0 || IsWide(decoded.Code) ? 2 : 1 });
        at += std::max<std::size_t>(decoded.Length, 1);
    }
    return characters;
}

} // namespace

std::string PrintableText(const std::string& text) {
    std::string printable;
    printable.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = Decode(text, at);
        if (decoded.Length == 0 || IsControl(decoded.Code))
            printable += '?';
        else
            printable.append(text, at, decoded.Length);
        at += std::max<std::size_t>(decoded.Length, 1);
    }
    return printable;
}

int DisplayWidth(const std::string& text) {
    int width = 0;
    for (const Character& c : Characters(text))
        width += c.Width;
    return width;
}

std::string CutToWidth(const std::string& text, int columns) {
    const std::vector<Character> characters = Characters(text);
    int width = 0;
    for (const Character& c : characters)
        width += c.Width;
    if (width <= columns)
        return text;
    const std::string ellipsis = "...";
    const int room = columns - static_cast<int>(ellipsis.size());
    if (room <= 0)
        return {};
    std::size_t k = characters.size();
    int used = 0;
    while (k > 0 && used + characters[k - 1].Width <= room)
        used += characters[--k].Width;
    return ellipsis + text.substr(k < characters.size() ? characters[k].Start : text.size());
}

} // namespace cli
