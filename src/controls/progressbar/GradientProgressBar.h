// GradientProgressBar: shows a value inside a range as a filled bar with gradient edges,
// optionally cut into blocks, inside one of nine frame styles, horizontal or vertical, and
// optionally set with the mouse.
//
// The control draws onto its host's paint surface. Two off-screen images are kept: the
// frame image (control size: background and frame) and the bar image (the bar at full
// length). A change of Value copies the frame image and the value's share of the bar image,
// and renders no gradient. Nothing is drawn until the stored properties have been read
// (ReadProperties); a control only given InitProperties never draws.
//
// Property sets never fail and never clamp anything but the value: each stores the value,
// reports the change to the host under the property's name, and redraws what it affects.
// Positions are client pixels, rectangles half-open.
#pragma once

#include "AccessibleControl.h"
#include "Color.h"
#include "ControlHost.h"
#include "Geometry.h"
#include "HostedControl.h"
#include "PropertyBag.h"
#include "Surface.h"
#include "Window.h"

#include <cstdint>
#include <functional>
#include <string>

namespace controls {

class GradientProgressBar : public platform::HostedControl, public platform::AccessibleControl {
public:
    // Defaults of the stored properties.
    static constexpr std::int16_t DefaultMousePointer = 0;
    static constexpr bool DefaultMouseChange = false;
    static constexpr platform::Color DefaultBackColor = 0x00FFFFFFu;
    static constexpr platform::Color DefaultBorderColor = 0x00686868u;
    static constexpr platform::Color DefaultBarColor = 0x0038D535u;
    static constexpr platform::Color DefaultBarColorTop = 0x00ACEDABu;
    static constexpr platform::Color DefaultBarColorBottom = 0x0090E78Eu;
    static constexpr std::int32_t DefaultMaxValue = 100;
    static constexpr std::int32_t DefaultMinValue = 0;
    static constexpr std::int32_t DefaultValue = 0;
    static constexpr std::int32_t DefaultBorderStyle = 8;
    static constexpr std::int32_t DefaultStyle = 0;
    static constexpr std::int32_t DefaultSpace = 0;
    static constexpr std::int32_t DefaultOrientation = 0;
    static constexpr bool DefaultEnabled = true;

    // The control lives as long as its host; the host routes its window messages here
    // (platform::UserControlWindowProc) and calls InitProperties or ReadProperties once.
    explicit GradientProgressBar(platform::ControlHost& host);
    ~GradientProgressBar() override;
    GradientProgressBar(const GradientProgressBar&) = delete;
    GradientProgressBar& operator=(const GradientProgressBar&) = delete;

    // Events, raised synchronously once the state reflects the change. The mouse events'
    // arguments come by reference: what a handler writes is what the control goes on with.
    std::function<void()> Click;
    std::function<void()> DblClick;
    std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)> MouseDown;
    std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)> MouseUp;
    std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)> MouseMove;
    std::function<void()> Resize;

    // Read-only handles: the drawing surface and the window.
    platform::Surface& hDC() const { return host_.PaintSurface(); }
    platform::HWND hWnd() const { return host_.OwnWindow().Handle(); }

    // The pointer picture (its stored form; empty for none) and pointer shape. Kept by the
    // control as its own pointer settings; they change no drawing.
    const std::string& MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(const std::string& New_MouseIcon);
    std::int16_t MousePointer() const { return mousePointer_; }
    void SetMousePointer(std::int16_t New_MousePointer);

    // True: a press or drag with any button held sets Value under the pointer.
    bool MouseChange() const { return mouseChange_; }
    void SetMouseChange(bool New_MouseChange);

    // Colours are colour values (plain 0x00BBGGRR or a system-colour reference), translated
    // at each draw; one that cannot be translated draws black.
    platform::Color BackColor() const { return backColor_; }
    void SetBackColor(platform::Color New_BackColor);
    platform::Color BorderColor() const { return borderColor_; }
    void SetBorderColor(platform::Color New_BorderColor);
    platform::Color BarColor() const { return barColor_; }
    void SetBarColor(platform::Color New_BarColor);
    platform::Color BarColorTop() const { return barColorTop_; }
    void SetBarColorTop(platform::Color New_BarColorTop);
    platform::Color BarColorBottom() const { return barColorBottom_; }
    void SetBarColorBottom(platform::Color New_BarColorBottom);

    // The range and the value. Setting Value stores ClampValue(New_Value); setting a bound
    // stores it as given and then pulls Value into the range (no separate report of Value).
    std::int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::int32_t New_MaxValue);
    std::int32_t MinValue() const { return minValue_; }
    void SetMinValue(std::int32_t New_MinValue);
    std::int32_t Value() const { return value_; }
    void SetValue(std::int32_t New_Value);
    // MinValue if v < MinValue, else MaxValue if v > MaxValue, else v.
    std::int32_t ClampValue(std::int32_t v) const;

    // Frame style 0 to 8 (any other: no frame, bar geometry kept from the previous draw).
    std::int32_t BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(std::int32_t New_BorderStyle);
    // 0: blocks, the bar grows in whole blocks; 1: blocks, grows pixel by pixel; else solid.
    std::int32_t Style() const { return style_; }
    void SetStyle(std::int32_t New_Style);
    // Extra gap in pixels between frame and bar, on every side.
    std::int32_t Space() const { return space_; }
    void SetSpace(std::int32_t New_Space);
    // 0: horizontal, fills left to right; any other value: vertical, fills bottom to top.
    std::int32_t Orientation() const { return orientation_; }
    void SetOrientation(std::int32_t New_Orientation);
    // Stored and persisted only: it changes neither drawing nor mouse handling.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool New_Enabled);

    // AccessibleControl: a progress bar with its range and value, which only the program sets.
    platform::AccessibleRole AccessibleRoleOf() const override {
        return platform::AccessibleRole::ProgressBar;
    }
    bool HasAccessibleValue() const override { return true; }
    std::int32_t AccessibleValue() const override { return value_; }
    std::int32_t AccessibleMinimum() const override { return minValue_; }
    std::int32_t AccessibleMaximum() const override { return maxValue_; }

    // Persistence: every property under its own name, a default not stored.
    void InitProperties() override;
    void ReadProperties(const platform::PropertyBag& bag) override;
    void WriteProperties(platform::PropertyBag& bag) const override;

    // Host notifications.
    void UserControl_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) override;
    void UserControl_MouseMove(std::int16_t button, std::int16_t shift, float x, float y) override;
    void UserControl_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) override;
    void UserControl_DblClick() override;
    void UserControl_Resize() override;
    void UserControl_Paint() override;

    // Drawing state, for the host and for tests.
    bool Initialized() const { return initialized_; }
    bool MouseHeld() const { return mouseHeld_; }
    const platform::Rect& ClientRect() const { return clientRect_; }
    const platform::Rect& BarRect() const { return barRect_; }
    int BarLeft() const { return barLeft_; }
    int BarTop() const { return barTop_; }
    const platform::Surface& FrameSurface() const { return frameSurface_; }
    const platform::Surface& BarSurface() const { return barSurface_; }

    // How often each image was rendered and how many block copies reached the control, so
    // that a test can tell a value repaint from a full redraw.
    struct DrawCounters {
        int FrameImages = 0;
        int BarImages = 0;
        int BlockCopies = 0;
    };
    const DrawCounters& Counters() const { return counters_; }
    // The bar pixels PaintValue copies for the current value, along the bar from its start:
    // 0 up to the bar length, after the whole-block rounding of Style 0. An empty range, or a
    // value below it, shows no bar.
    int PaintedLength() const;

    // Per channel (b - a) / 255 * amount + a, halves to even, on the translated colours.
    static platform::Color BlendColors(platform::Color a, platform::Color b, std::uint8_t amount);

private:
    // Renders background and frame into the frame image (control size).
    void DrawFrameImage();
    // Sets the bar's place and size, and renders the full-length bar into the bar image.
    void DrawBarImage();
    // Copies the frame image and the value's share of the bar image onto the control, then
    // asks the host for a repaint.
    void PaintValue();
    // The two block copies of PaintValue, over the whole control.
    void CopyImagesToControl();
    // The same two copies limited to what differs from the shown length: the frame image
    // where the bar got shorter, the bar image where it got longer. The result equals
    // CopyImagesToControl's as long as neither image nor the geometry changed meanwhile.
    void CopyChangedLength(int len);
    void RedrawAll();
    bool IsHorizontal() const { return orientation_ == 0; }
    int BarWidth() const { return barRect_.Right; }
    int BarHeight() const { return barRect_.Bottom; }

    platform::ControlHost& host_;

    std::string mouseIcon_;
    std::int16_t mousePointer_ = DefaultMousePointer;
    bool mouseChange_ = DefaultMouseChange;
    platform::Color backColor_ = DefaultBackColor;
    platform::Color borderColor_ = DefaultBorderColor;
    platform::Color barColor_ = DefaultBarColor;
    platform::Color barColorTop_ = DefaultBarColorTop;
    platform::Color barColorBottom_ = DefaultBarColorBottom;
    std::int32_t maxValue_ = DefaultMaxValue;
    std::int32_t minValue_ = DefaultMinValue;
    std::int32_t value_ = DefaultValue;
    std::int32_t borderStyle_ = DefaultBorderStyle;
    std::int32_t style_ = DefaultStyle;
    std::int32_t space_ = DefaultSpace;
    std::int32_t orientation_ = DefaultOrientation;
    bool enabled_ = DefaultEnabled;

    bool initialized_ = false;
    bool mouseHeld_ = false;
    bool clickArmed_ = false; // a left press on the control, not yet released
    platform::Rect clientRect_;
    platform::Rect barRect_; // (0, 0, bar width, bar height); a size may be negative
    int barLeft_ = 0;
    int barTop_ = 0;
    platform::Surface frameSurface_;
    platform::Surface barSurface_;
    DrawCounters counters_;
    // The bar length the control's surface shows, or -1 after an image was redrawn.
    int shownLength_ = -1;
};

} // namespace controls
