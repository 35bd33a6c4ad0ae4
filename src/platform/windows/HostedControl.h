// The host-level side of a control: property persistence and the notifications a host
// raises for its control (mouse, keys, focus, access key, ambient change, resize, paint).
//
// The control's window procedure, UserControlWindowProc, turns the window messages that
// reach it (after the hooks' before-lists) into these notifications. Mouse positions are
// client pixels; Button and Shift are the masks of Messages.h.
#pragma once

#include "Messages.h"
#include "PropertyBag.h"
#include "Window.h"

#include <cstdint>
#include <string>

namespace platform {

class ControlHost;

class HostedControl {
public:
    virtual ~HostedControl() = default;

    // A control just placed on a form (no stored properties).
    virtual void InitProperties() { }
    virtual void ReadProperties(const PropertyBag&) { }
    virtual void WriteProperties(PropertyBag&) const { }

    virtual void UserControl_MouseDown(
        std::int16_t /*button*/, std::int16_t /*shift*/, float /*x*/, float /*y*/) { }
    virtual void UserControl_MouseMove(
        std::int16_t /*button*/, std::int16_t /*shift*/, float /*x*/, float /*y*/) { }
    virtual void UserControl_MouseUp(
        std::int16_t /*button*/, std::int16_t /*shift*/, float /*x*/, float /*y*/) { }
    virtual void UserControl_DblClick() { }
    virtual void UserControl_KeyDown(std::int16_t /*keyCode*/, std::int16_t /*shift*/) { }
    virtual void UserControl_KeyUp(std::int16_t /*keyCode*/, std::int16_t /*shift*/) { }
    virtual void UserControl_GotFocus() { }
    virtual void UserControl_LostFocus() { }
    virtual void UserControl_AccessKeyPress(std::int16_t /*keyAscii*/) { }
    virtual void UserControl_AmbientChanged(const std::string& /*propertyName*/) { }
    virtual void UserControl_Resize() { }
    virtual void UserControl_Paint() { }
};

// The window procedure of a hosted control's window: WM_LBUTTONDOWN/RBUTTONDOWN/MBUTTONDOWN
// → MouseDown (button 1/2/4); WM_*BUTTONUP → MouseUp; WM_MOUSEMOVE → MouseMove with the
// held buttons from wParam; WM_LBUTTONDBLCLK → DblClick (it stands for the second press);
// WM_KEYDOWN/KEYUP → KeyDown/KeyUp (key code in wParam, shift mask in lParam);
// WM_SETFOCUS/KILLFOCUS → GotFocus/LostFocus; WM_SIZE → Resize; WM_PAINT → Paint.
// Shift for mouse messages comes from MK_SHIFT and MK_CONTROL in wParam.
LRESULT UserControlWindowProc(HostedControl& control, std::uint32_t msg, WPARAM wParam, LPARAM lParam);

} // namespace platform
