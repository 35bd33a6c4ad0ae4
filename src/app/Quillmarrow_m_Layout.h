// The main window's stored layout: each control's design place and size in pixels (origin at
// the top-left of its parent's inner area, 96 dpi) and the stored properties the three custom
// controls read when the window is built.
#pragma once

#include "PropertyBag.h"

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ControlPlacement {
    std::string Name; // as the window names it, array members with their index: "P(0)"
    std::string Parent; // "window" for the client area
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Every placed control, parents before their children.
const std::vector<ControlPlacement>& DesignLayout();
// The entry named name; an unknown name is a programming error (asserts, then an empty entry).
const ControlPlacement& DesignPlacement(std::string_view name);
// The stored properties of a custom control (scroll bars, push buttons, progress bar); empty
// for any other name.
platform::PropertyBag StoredProperties(std::string_view name);

} // namespace app
