// What a hosted control gets from its host: its window and drawing surface, and the
// services the desktop platform offered controls. The Qt host widget implements it for the
// program; TestHost implements it for tests, by hand and on a clock the test controls.
#pragma once

#include "Geometry.h"
#include "Region.h"
#include "Surface.h"
#include "Window.h"

#include <optional>
#include <string>

namespace platform {

class ControlHost {
public:
    virtual ~ControlHost() = default;

    // The control's own window (its hWnd) and the window of the form that holds it (or
    // nullptr when there is none).
    virtual Window& OwnWindow() = 0;
    virtual Window* ParentWindow() = 0;
    virtual bool ParentIsMdiChild() const { return false; }

    // The drawing surface, always of the client size. What is drawn stays until redrawn;
    // the host shows it as it is.
    virtual Surface& PaintSurface() = 0;
    virtual Size ClientSize() const = 0;
    // Repaint request for the whole control, without erasing: a WM_PAINT follows later.
    virtual void Invalidate() = 0;

    // The control's outer size in twips, and a request to change it (the host rounds to
    // whole pixels and a WM_SIZE follows when the pixel size changes).
    virtual Size ExtentTwips() const = 0;
    virtual void SetExtentTwips(int widthTwips, int heightTwips) = 0;

    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;

    // Pointer position in screen pixels, conversions, and moving the pointer.
    virtual Point CursorPos() const = 0;
    virtual Point ScreenToClient(Point p) const = 0;
    virtual Point ClientToScreen(Point p) const = 0;
    virtual void SetCursorPos(Point screen) = 0;
    // Injects a left-button press at the current pointer position, delivered later through
    // the event queue as an ordinary WM_LBUTTONDOWN.
    virtual void InjectLeftButtonDown() = 0;
    // Requests one WM_MOUSELEAVE for the own window when the pointer next leaves it.
    virtual void TrackMouseLeave() = 0;
    // Moves the keyboard focus to the next (forward) or previous control in tab order.
    virtual void MoveFocus(bool forward) = 0;
    // Processes pending events once (the yield).
    virtual void DoEvents() = 0;

    // The platform's scroll-arrow size (SM_CXHSCROLL, SM_CYVSCROLL), pixels.
    virtual int ScrollArrowSize() const { return 16; }
    // Lines to scroll for one notch of the mouse wheel (SPI_GETWHEELSCROLLLINES).
    virtual int WheelScrollLines() const { return 3; }

    // Tells the host a stored property changed, so it is saved with the layout.
    virtual void PropertyChanged(const std::string& name) = 0;
    // Declares the control's access keys (lower-case characters; empty for none).
    virtual void SetAccessKeys(const std::string& keys) = 0;

    // Window shape; std::nullopt removes it. The host repaints afterwards.
    virtual void SetWindowRegion(std::optional<Region> region) = 0;

    // Ambient values.
    virtual bool RunMode() const { return true; }
    virtual bool DisplayAsDefault() const { return false; }
    virtual std::string InstanceName() const { return {}; }

    // A modal message box with an OK button.
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
};

} // namespace platform
