// The conversions every reader makes the same way, so that every kind shows its pixels by one
// rule. Internal to the picture code.
#pragma once

#include "Color.h"
#include "PlatformNames.h"

#include <cstdint>

namespace pictures {

// A 16-bit sample as 8 bits, to the nearest: v * 255 / 65535 never lies exactly halfway
// between two integers (65535 is odd), so adding half the divisor and truncating rounds it.
constexpr int EightBitsOf(std::uint16_t v) {
    return static_cast<int>((std::uint32_t { v } * 255 + 32767) / 65535);
}

// A sample of bits bits (1 to 16) as 8 bits, to the nearest: v * 255 / (2^bits - 1), whose
// divisor is odd, so that here too adding half of it and truncating rounds. For 16 bits it is
// EightBitsOf; for 10 bits, (v * 255 + 511) / 1023; for 12 bits, (v * 255 + 2047) / 4095.
constexpr int EightBitsOf(std::uint32_t v, int bits) {
    const std::uint32_t max = (std::uint32_t { 1 } << bits) - 1;
    return static_cast<int>((v * 255 + max / 2) / max);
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

// An 8-bit R, G, B, A pixel whose colour is premultiplied by its alpha, over background:
// c + bg * (255 - a) / 255 to the nearest, which is BlendOver's value when c is exactly the
// channel times a / 255. A channel larger than its alpha, which a premultiplied colour cannot
// be (damaged data), may pass 255 and stops there.
constexpr int BlendPremultipliedChannel(int c, int bg, int a) {
    const int v = (c * 255 + bg * (255 - a) + 127) / 255;
    return v < 255 ? v : 255;
}

constexpr Color BlendPremultipliedOver(int red, int green, int blue, int alpha, Color background) {
    return Rgb(BlendPremultipliedChannel(red, RedOf(background), alpha),
        BlendPremultipliedChannel(green, GreenOf(background), alpha),
        BlendPremultipliedChannel(blue, BlueOf(background), alpha));
}

} // namespace pictures
