// Surfaces described as rows of letters, one letter per pixel, for readable expected images.
//   L 3D light   H highlight   S shadow   D dark shadow   F button face   T button text
//   K black      W white       . the untouched background (Background below)
#pragma once

#include "Surface.h"

#include <string>
#include <vector>

namespace platformtest {

inline constexpr platform::Color Background = platform::Rgb(1, 2, 3);

inline platform::Color Sys(int index) {
    return platform::SystemColor(index).value_or(platform::Black);
}

inline platform::Color ColorOf(char letter) {
    using namespace platform;
    switch (letter) {
    case 'L':
        return Sys(COLOR_3DLIGHT);
    case 'H':
        return Sys(COLOR_BTNHIGHLIGHT);
    case 'S':
        return Sys(COLOR_BTNSHADOW);
    case 'D':
        return Sys(COLOR_3DDKSHADOW);
    case 'F':
        return Sys(COLOR_BTNFACE);
    case 'T':
        return Sys(COLOR_BTNTEXT);
    case 'K':
        return Black;
    case 'W':
        return White;
    default:
        return Background;
    }
}

// The letters of a surface, with '?' for a colour that has no letter. Where two letters name
// the same colour (3D light and button face in the classic scheme), the expected map's
// letter is kept so that a match reads back as the map itself.
inline std::vector<std::string> ToMap(const platform::Surface& s, const std::vector<std::string>& expected) {
    std::vector<std::string> rows;
    for (int y = 0; y < s.Height(); ++y) {
        std::string row;
        for (int x = 0; x < s.Width(); ++x) {
            auto pixel = static_cast<platform::Color>(s.GetPixel(x, y));
            char want = y < static_cast<int>(expected.size()) && x < static_cast<int>(expected[y].size())
                ? expected[y][x]
                : '?';
            if (ColorOf(want) == pixel) {
                row += want;
                continue;
            }
            char found = '?';
            for (char c : std::string("LHSDFTKW."))
                if (ColorOf(c) == pixel) {
                    found = c;
                    break;
                }
            row += found;
        }
        rows.push_back(row);
    }
    return rows;
}

inline platform::Surface BlankSurface(int width, int height) {
    platform::Surface s(width, height);
    s.Clear(Background);
    return s;
}

} // namespace platformtest
