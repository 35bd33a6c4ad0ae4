// Window message numbers and parameter packing, with the desktop platform's values.
#pragma once

#include "Numbers.h"

#include <cstdint>

namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

enum : std::uint32_t {
    WM_SIZE = 5,
    WM_ACTIVATE = 6,
    WM_SETFOCUS = 7,
    WM_KILLFOCUS = 8,
    WM_PAINT = 15,
    WM_SYSCOLORCHANGE = 21,
    WM_CANCELMODE = 31,
    WM_NCACTIVATE = 134,
    WM_KEYDOWN = 256,
    WM_KEYUP = 257,
    WM_TIMER = 275,
    WM_MOUSEMOVE = 512,
    WM_LBUTTONDOWN = 513,
    WM_LBUTTONUP = 514,
    WM_LBUTTONDBLCLK = 515,
    WM_RBUTTONDOWN = 516,
    WM_RBUTTONUP = 517,
    WM_RBUTTONDBLCLK = 518,
    WM_MBUTTONDOWN = 519,
    WM_MBUTTONUP = 520,
    WM_MBUTTONDBLCLK = 521,
    WM_MOUSEWHEEL = 522,
    WM_MOUSEHWHEEL = 526,
    WM_MOUSELEAVE = 675,
    WM_THEMECHANGED = 794,
};

// Key-state flags in the wParam of mouse messages.
enum : WPARAM {
    MK_LBUTTON = 0x1,
    MK_RBUTTON = 0x2,
    MK_SHIFT = 0x4,
    MK_CONTROL = 0x8,
    MK_MBUTTON = 0x10,
};

// Virtual-key codes in the wParam of WM_KEYDOWN and WM_KEYUP (those the controls read).
enum : WPARAM {
    VK_RETURN = 13,
    VK_SPACE = 32,
    VK_PRIOR = 33, // Page Up
    VK_NEXT = 34, // Page Down
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
};

// One notch of a mouse wheel. WM_MOUSEWHEEL and WM_MOUSEHWHEEL carry the signed distance
// turned in the high word of wParam (positive: away from the user, or to the right), the MK_*
// key state in its low word, and the pointer's screen position in lParam as MakeLParam packs it.
inline constexpr int WHEEL_DELTA = 120;
constexpr WPARAM MakeWheelWParam(WPARAM keyState, int delta) {
    return (static_cast<WPARAM>(static_cast<std::uint16_t>(WrapInt16(delta))) << 16) | (keyState & 0xFFFFu);
}
constexpr int GetWheelDelta(WPARAM wParam) {
    return WrapInt16(static_cast<std::int64_t>(wParam >> 16));
}

// WM_ACTIVATE's wParam low word.
enum : WPARAM { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// Mouse position packing: x in the low 16 bits, y in the high 16 bits, each signed.
constexpr LPARAM MakeLParam(int low, int high) {
    return static_cast<LPARAM>(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(WrapInt16(high))) << 16)
        | static_cast<std::uint16_t>(WrapInt16(low))));
}
constexpr int GetXLParam(LPARAM lParam) {
    return WrapInt16(static_cast<std::int64_t>(lParam));
}
constexpr int GetYLParam(LPARAM lParam) {
    return WrapInt16(static_cast<std::int64_t>(lParam) >> 16);
}
// WM_SIZE packs width and height unsigned.
constexpr int LowWord(LPARAM v) {
    return static_cast<int>(static_cast<std::uint64_t>(v) & 0xFFFFu);
}
constexpr int HighWord(LPARAM v) {
    return static_cast<int>((static_cast<std::uint64_t>(v) >> 16) & 0xFFFFu);
}

// Button and shift masks of host mouse notifications.
enum : std::int16_t { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
enum : std::int16_t { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

} // namespace platform
