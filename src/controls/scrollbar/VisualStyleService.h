// The visual-style service a scroll bar draws its themed parts through: the name of the
// active style and the drawing of one part of a window class in one state.
//
// The platform layer offers no such service, so a bar built without one reports no active
// style and its visual-style look falls back to the classic drawing. A host that can draw
// native parts (or a test that records them) passes an implementation to the control.
#pragma once

#include "Geometry.h"
#include "Surface.h"
#include "Window.h"

#include <string>

namespace controls {

class VisualStyleService {
public:
    virtual ~VisualStyleService() = default;

    // File name of the active visual style; empty when no style is switched on.
    virtual std::string CurrentThemeName() const = 0;
    // The "ThemeName" documentation property of a style file; empty when it has none.
    virtual std::string ThemeDisplayName(const std::string& themeFile) const = 0;
    // Draws part `part` in state `state` of the window class `className` into r (half-open),
    // clipped to r. False when the class has no style data for the window or drawing failed;
    // then nothing is drawn.
    virtual bool DrawThemeBackground(platform::Surface& surface, platform::HWND window,
        const std::string& className, int part, int state, const platform::Rect& r)
        = 0;
};

} // namespace controls
