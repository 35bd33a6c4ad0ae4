/*
 * Turns a stored font description into a family name, substituted through a fixed table, and a
 * pixel height. The table is searched in order and the first match wins; a name without a match
 * passes through.
 */
#include "Font.h"

#include "Numbers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

namespace platform {

namespace {

struct FamilyMapping {
    std::string_view From;
    std::string_view To;
};

constexpr std::array<FamilyMapping, 9> Mappings = { {
    { "ＭＳ Ｐゴシック", "IPAPGothic" },
    { "MS PGothic", "IPAPGothic" },
    { "MS UI Gothic", "IPAPGothic" },
    { "ＭＳ ゴシック", "IPAGothic" },
    { "MS Gothic", "IPAGothic" },
    { "Verdana", "DejaVu Sans" },
    { "Tahoma", "DejaVu Sans" },
    { "MS Sans Serif", "DejaVu Sans" },
    { "Microsoft Sans Serif", "DejaVu Sans" },
} };

// ASCII letters compare without case; other bytes (the full-width names) compare exactly.
bool SameName(std::string_view a, std::string_view b) {
    // Lengths are compared first because std::equal reads as many bytes from b as a has. The casts
    // keep bytes above 127 from reaching std::tolower as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string ResolveFontFamily(const std::string& name) {
    for (const FamilyMapping& m : Mappings)
        if (SameName(name, m.From))
            return std::string(m.To);
    return name;
}

int FontPixelSize(const Font& font) {
    double pixels = RoundHalfEven(font.SizePoints * 96.0 / 72.0);
    // NaN and infinities give 1, not the 4096 cap that keeps the cast in range. 9.75 points give
    // 13 pixels.
    if (!std::isfinite(pixels) || pixels < 1.0)
        return 1;
    return static_cast<int>(std::min(pixels, 4096.0));
}

Font JapaneseUiFont() {
    return Font { "ＭＳ Ｐゴシック", 9.75, 400, 128 };
}

} // namespace platform
