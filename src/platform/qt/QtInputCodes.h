// Translation of Qt's input codes into the desktop platform's: mouse key-state flags (MK_*),
// virtual-key codes and the shift masks of key notifications.
#pragma once

#include "Messages.h"

#include <Qt>

#include <cstdint>
#include <optional>

namespace platform {

// MK_LBUTTON, MK_RBUTTON, MK_MBUTTON for the held buttons, MK_SHIFT and MK_CONTROL for the
// modifiers; other buttons and modifiers are not represented.
WPARAM MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// vbShiftMask, vbCtrlMask and vbAltMask.
std::int16_t ShiftMask(Qt::KeyboardModifiers modifiers);

// The virtual-key code of a Qt key (VK_RETURN 13 for both Return and Enter, VK_SPACE 32,
// arrows 37 to 40, letters 65 to 90, digits 48 to 57, F1 112 ...), or empty for a key the
// desktop platform has no code for.
std::optional<int> VirtualKeyFromQt(int qtKey);

} // namespace platform
