// A font description as the controls store and pass it. Qt resolves it at the edge where text
// is drawn; the Japanese gothic names map to the installed IPA gothic fonts.
#pragma once

#include <string>

namespace platform {

struct Font {
    std::string Name = "Verdana";
    double SizePoints = 8.25;
    int Weight = 400;
    int Charset = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;

    friend bool operator==(const Font&, const Font&) = default;
};

// The family Qt should use for a stored font name ("ＭＳ Ｐゴシック" → "IPAPGothic", ...).
std::string ResolveFontFamily(const std::string& name);

// The font the main window gives its labels and buttons.
Font JapaneseUiFont();

} // namespace platform
