#include "Color.h"

#include <array>

namespace platform {

namespace {
// The classic desktop scheme; index 25 is unused and reads as undefined.
constexpr std::array<std::int64_t, 31> ClassicScheme = {
    Rgb(212, 208, 200), // 0 scroll bar
    Rgb(58, 110, 165), // 1 desktop
    Rgb(10, 36, 106), // 2 active caption
    Rgb(128, 128, 128), // 3 inactive caption
    Rgb(212, 208, 200), // 4 menu
    Rgb(255, 255, 255), // 5 window
    Rgb(0, 0, 0), // 6 window frame
    Rgb(0, 0, 0), // 7 menu text
    Rgb(0, 0, 0), // 8 window text
    Rgb(255, 255, 255), // 9 caption text
    Rgb(212, 208, 200), // 10 active border
    Rgb(212, 208, 200), // 11 inactive border
    Rgb(128, 128, 128), // 12 application workspace
    Rgb(10, 36, 106), // 13 highlight
    Rgb(255, 255, 255), // 14 highlight text
    Rgb(212, 208, 200), // 15 button face
    Rgb(128, 128, 128), // 16 button shadow
    Rgb(128, 128, 128), // 17 grey text
    Rgb(0, 0, 0), // 18 button text
    Rgb(212, 208, 200), // 19 inactive caption text
    Rgb(255, 255, 255), // 20 button highlight
    Rgb(64, 64, 64), // 21 3D dark shadow
    Rgb(212, 208, 200), // 22 3D light
    Rgb(0, 0, 0), // 23 tooltip text
    Rgb(255, 255, 225), // 24 tooltip background
    -1, // 25 unused
    Rgb(0, 0, 128), // 26 hot-tracking
    Rgb(166, 202, 240), // 27 active caption gradient
    Rgb(192, 192, 192), // 28 inactive caption gradient
    Rgb(10, 36, 106), // 29 menu highlight
    Rgb(212, 208, 200), // 30 menu bar
};
} // namespace

std::optional<Color> SystemColor(int index) {
    if (index < 0 || index >= static_cast<int>(ClassicScheme.size()) || ClassicScheme[index] < 0)
        return std::nullopt;
    return static_cast<Color>(ClassicScheme[index]);
}

std::optional<Color> TranslateColor(std::uint32_t value) {
    std::uint32_t top = value >> 24;
    if (top == 0)
        return value & 0xFFFFFFu;
    if (top == 0x80) {
        if ((value & 0x00FFFF00u) != 0)
            return std::nullopt;
        return SystemColor(static_cast<int>(value & 0xFFu));
    }
    return std::nullopt;
}

} // namespace platform
