// Colour values: 32-bit 0x00BBGGRR (red in the low byte). A value with the top bit set names
// a system colour by its index in the low byte and is translated before drawing.
//
// Surfaces hold plain 0x00BBGGRR values; on a little-endian machine that is byte order
// R, G, B, X, which Qt shows as QImage::Format_RGBX8888 without a copy.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

using Color = std::uint32_t;

constexpr Color Rgb(int red, int green, int blue) {
    return static_cast<Color>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int RedOf(Color c) {
    return static_cast<int>(c & 0xFFu);
}
constexpr int GreenOf(Color c) {
    return static_cast<int>((c >> 8) & 0xFFu);
}
constexpr int BlueOf(Color c) {
    return static_cast<int>((c >> 16) & 0xFFu);
}

inline constexpr Color Black = 0x000000u;
inline constexpr Color White = 0xFFFFFFu;

// System colour indexes (the classic desktop scheme).
enum SystemColorIndex : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
};

// The plain colour of a system colour index; empty for an index the scheme does not define.
std::optional<Color> SystemColor(int index);

// A system-colour reference value (top bit set, index in the low byte), e.g. &H80000005&.
constexpr Color SystemColorRef(int index) {
    return 0x80000000u | static_cast<Color>(index);
}

// Translates a colour value into plain RGB: a value with the top byte 0 is taken as it is;
// one with the top bit set names a system colour. Anything else, or an unknown system colour
// index, cannot be translated and gives empty.
std::optional<Color> TranslateColor(std::uint32_t value);

// Translation where a failure means black, as the drawing code wants it.
inline Color TranslateColorOrBlack(std::uint32_t value) {
    return TranslateColor(value).value_or(Black);
}

} // namespace platform
