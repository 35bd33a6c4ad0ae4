/*
 * Decodes the messages of a control's window into calls of its notification methods. Position and
 * shift are unpacked once before the switch, but only the mouse cases use them. Messages without a
 * case, such as WM_TIMER, have no effect here, and the result is 0 for every message.
 */
#include "HostedControl.h"

namespace platform {

namespace {
// Flags are renumbered, not copied: wParam 0xC (MK_SHIFT and MK_CONTROL) gives 1 + 2 = 3. MK_* has
// no flag for Alt, so vbAltMask is never set.
std::int16_t ShiftFromKeyState(WPARAM wParam) {
    std::int16_t shift = 0;
    if (wParam & MK_SHIFT)
        shift |= vbShiftMask;
    if (wParam & MK_CONTROL)
        shift |= vbCtrlMask;
    return shift;
}
// Left and middle held, wParam 0x11, give 1 + 4 = 5.
std::int16_t ButtonsFromKeyState(WPARAM wParam) {
    std::int16_t buttons = 0;
    if (wParam & MK_LBUTTON)
        buttons |= vbLeftButton;
    if (wParam & MK_RBUTTON)
        buttons |= vbRightButton;
    if (wParam & MK_MBUTTON)
        buttons |= vbMiddleButton;
    return buttons;
}
} // namespace

LRESULT UserControlWindowProc(HostedControl& control, std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    // The halves are read as signed, so a drag outside the client area keeps its negative
    // coordinates: 0x0005FFFD gives x -3, y 5.
    float x = static_cast<float>(GetXLParam(lParam));
    float y = static_cast<float>(GetYLParam(lParam));
    std::int16_t shift = ShiftFromKeyState(wParam);
    switch (msg) {
    case WM_LBUTTONDOWN:
        control.UserControl_MouseDown(vbLeftButton, shift, x, y);
        break;
    case WM_RBUTTONDOWN:
        control.UserControl_MouseDown(vbRightButton, shift, x, y);
        break;
    case WM_MBUTTONDOWN:
        control.UserControl_MouseDown(vbMiddleButton, shift, x, y);
        break;
    case WM_LBUTTONUP:
        control.UserControl_MouseUp(vbLeftButton, shift, x, y);
        break;
    case WM_RBUTTONUP:
        control.UserControl_MouseUp(vbRightButton, shift, x, y);
        break;
    case WM_MBUTTONUP:
        control.UserControl_MouseUp(vbMiddleButton, shift, x, y);
        break;
    case WM_MOUSEMOVE:
        control.UserControl_MouseMove(ButtonsFromKeyState(wParam), shift, x, y);
        break;
    case WM_LBUTTONDBLCLK:
        control.UserControl_DblClick();
        break;
    case WM_KEYDOWN:
        // The shift mask must come from lParam here, since wParam is the key code: VK_RIGHT, 39,
        // contains the MK_SHIFT bit and would read as Shift held.
        control.UserControl_KeyDown(static_cast<std::int16_t>(wParam), static_cast<std::int16_t>(lParam));
        break;
    case WM_KEYUP:
        control.UserControl_KeyUp(static_cast<std::int16_t>(wParam), static_cast<std::int16_t>(lParam));
        break;
    case WM_SETFOCUS:
        control.UserControl_GotFocus();
        break;
    case WM_KILLFOCUS:
        control.UserControl_LostFocus();
        break;
    case WM_SIZE:
        control.UserControl_Resize();
        break;
    case WM_PAINT:
        control.UserControl_Paint();
        break;
    default:
        break;
    }
    return 0;
}

} // namespace platform
