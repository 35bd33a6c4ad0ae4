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

// The family Qt should use for a stored font name. The proportional Japanese gothics
// ("ＭＳ Ｐゴシック", "MS PGothic", "MS UI Gothic") map to "IPAPGothic", the fixed-pitch ones
// ("ＭＳ ゴシック", "MS Gothic") to "IPAGothic"; "Verdana", "Tahoma", "MS Sans Serif" and
// "Microsoft Sans Serif" to "DejaVu Sans". Latin names match ignoring case; any other name
// is returned as it is.
std::string ResolveFontFamily(const std::string& name);

// The font's height in pixels at 96 dpi: RoundHalfEven(SizePoints * 96 / 72), at least 1.
int FontPixelSize(const Font& font);

// The font the main window gives its labels and buttons.
Font JapaneseUiFont();

} // namespace platform
