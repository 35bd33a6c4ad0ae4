// The conversions every reader makes the same way, so that every kind shows its pixels by one
// rule. Internal to the picture code.
#pragma once

#include "Color.h"

#include <cstdint>

namespace platform {

// A 16-bit sample as 8 bits, to the nearest: v * 255 / 65535 never lies exactly halfway
// between two integers (65535 is odd), so adding half the divisor and truncating rounds it.
constexpr int EightBitsOf(std::uint16_t v) {
    return static_cast<int>((std::uint32_t { v } * 255 + 32767) / 65535);
}

// One 8-bit channel c of alpha a over the background's channel bg, to the nearest:
// (c * a + bg * (255 - a)) / 255 never lies exactly halfway either.
constexpr int BlendChannel(int c, int bg, int a) {
    return (c * a + bg * (255 - a) + 127) / 255;
}

// An 8-bit R, G, B, A pixel (not premultiplied) over background.
constexpr Color BlendOver(int red, int green, int blue, int alpha, Color background) {
    return Rgb(BlendChannel(red, RedOf(background), alpha), BlendChannel(green, GreenOf(background), alpha),
        BlendChannel(blue, BlueOf(background), alpha));
}

} // namespace platform
