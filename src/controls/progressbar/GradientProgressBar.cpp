// GradientProgressBar: properties and what each set redraws, persistence, resize and the
// mouse path. The drawing itself is in GradientProgressBar_Paint.cpp.
#include "GradientProgressBar.h"

#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace controls {

namespace {

std::int32_t SaturateInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int16_t SaturateInt16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// Colour values are stored as their unsigned 32-bit number; a layout that holds the signed
// 32-bit form of the same bits (a system colour reads negative there) reads the same.
platform::Color ReadColor(
    const platform::PropertyBag& bag, const std::string& key, platform::Color defaultValue) {
    return static_cast<platform::Color>(
        static_cast<std::uint64_t>(bag.ReadInt(key, static_cast<std::int64_t>(defaultValue))) & 0xFFFFFFFFu);
}

void WriteColor(
    platform::PropertyBag& bag, const std::string& key, platform::Color value, platform::Color defaultValue) {
    bag.WriteInt(key, static_cast<std::int64_t>(value), static_cast<std::int64_t>(defaultValue));
}

} // namespace

GradientProgressBar::GradientProgressBar(platform::ControlHost& host)
    : host_(host) { }

GradientProgressBar::~GradientProgressBar() = default;

std::int32_t GradientProgressBar::ClampValue(std::int32_t v) const {
    if (v < minValue_)
        return minValue_;
    if (v > maxValue_)
        return maxValue_;
    return v;
}

void GradientProgressBar::RedrawAll() {
    DrawFrameImage();
    DrawBarImage();
    PaintValue();
}

// Sets that change nothing on screen.

void GradientProgressBar::SetMouseIcon(const std::string& New_MouseIcon) {
    mouseIcon_ = New_MouseIcon;
    host_.PropertyChanged("MouseIcon");
}

void GradientProgressBar::SetMousePointer(std::int16_t New_MousePointer) {
    mousePointer_ = New_MousePointer;
    host_.PropertyChanged("MousePointer");
}

void GradientProgressBar::SetMouseChange(bool New_MouseChange) {
    mouseChange_ = New_MouseChange;
    host_.PropertyChanged("MouseChange");
}

void GradientProgressBar::SetEnabled(bool New_Enabled) {
    enabled_ = New_Enabled;
    host_.PropertyChanged("Enabled");
}

// Sets that change the frame: both images and the value.

void GradientProgressBar::SetBackColor(platform::Color New_BackColor) {
    backColor_ = New_BackColor;
    host_.PropertyChanged("BackColor");
    if (initialized_)
        RedrawAll();
}

void GradientProgressBar::SetBorderColor(platform::Color New_BorderColor) {
    borderColor_ = New_BorderColor;
    host_.PropertyChanged("BorderColor");
    if (initialized_)
        RedrawAll();
}

void GradientProgressBar::SetBorderStyle(std::int32_t New_BorderStyle) {
    borderStyle_ = New_BorderStyle;
    host_.PropertyChanged("BorderStyle");
    if (initialized_)
        RedrawAll();
}

void GradientProgressBar::SetOrientation(std::int32_t New_Orientation) {
    orientation_ = New_Orientation;
    host_.PropertyChanged("Orientation");
    if (initialized_) {
        DrawBarImage();
        DrawFrameImage();
        PaintValue();
    }
}

// Sets that change only the bar image.

void GradientProgressBar::SetBarColor(platform::Color New_BarColor) {
    barColor_ = New_BarColor;
    host_.PropertyChanged("BarColor");
    if (initialized_) {
        DrawBarImage();
        PaintValue();
    }
}

void GradientProgressBar::SetBarColorTop(platform::Color New_BarColorTop) {
    barColorTop_ = New_BarColorTop;
    host_.PropertyChanged("BarColorTop");
    if (initialized_) {
        DrawBarImage();
        PaintValue();
    }
}

void GradientProgressBar::SetBarColorBottom(platform::Color New_BarColorBottom) {
    barColorBottom_ = New_BarColorBottom;
    host_.PropertyChanged("BarColorBottom");
    if (initialized_) {
        DrawBarImage();
        PaintValue();
    }
}

void GradientProgressBar::SetStyle(std::int32_t New_Style) {
    style_ = New_Style;
    host_.PropertyChanged("Style");
    if (initialized_) {
        DrawBarImage();
        PaintValue();
    }
}

void GradientProgressBar::SetSpace(std::int32_t New_Space) {
    space_ = New_Space;
    host_.PropertyChanged("Space");
    if (initialized_) {
        DrawBarImage();
        PaintValue();
    }
}

// Sets of the range and the value: two block copies, no image rendering.

void GradientProgressBar::SetValue(std::int32_t New_Value) {
    value_ = ClampValue(New_Value);
    host_.PropertyChanged("Value");
    if (initialized_)
        PaintValue();
}

void GradientProgressBar::SetMaxValue(std::int32_t New_MaxValue) {
    maxValue_ = New_MaxValue;
    value_ = ClampValue(value_);
    host_.PropertyChanged("MaxValue");
    if (initialized_)
        PaintValue();
}

void GradientProgressBar::SetMinValue(std::int32_t New_MinValue) {
    minValue_ = New_MinValue;
    value_ = ClampValue(value_);
    host_.PropertyChanged("MinValue");
    if (initialized_)
        PaintValue();
}

// Persistence.

void GradientProgressBar::InitProperties() {
    mouseIcon_.clear();
    mousePointer_ = DefaultMousePointer;
    mouseChange_ = DefaultMouseChange;
    backColor_ = DefaultBackColor;
    borderColor_ = DefaultBorderColor;
    barColor_ = DefaultBarColor;
    barColorTop_ = DefaultBarColorTop;
    barColorBottom_ = DefaultBarColorBottom;
    maxValue_ = DefaultMaxValue;
    minValue_ = DefaultMinValue;
    value_ = DefaultValue;
    borderStyle_ = DefaultBorderStyle;
    style_ = DefaultStyle;
    space_ = DefaultSpace;
    orientation_ = DefaultOrientation;
    enabled_ = DefaultEnabled;
}

void GradientProgressBar::ReadProperties(const platform::PropertyBag& bag) {
    // Stored integers wider than the property are saturated; the stored Value is taken as it
    // is, without the clamp to the range.
    mouseIcon_ = bag.ReadString("MouseIcon", "");
    mousePointer_ = SaturateInt16(bag.ReadInt("MousePointer", DefaultMousePointer));
    mouseChange_ = bag.ReadBool("MouseChange", DefaultMouseChange);
    backColor_ = ReadColor(bag, "BackColor", DefaultBackColor);
    borderColor_ = ReadColor(bag, "BorderColor", DefaultBorderColor);
    barColor_ = ReadColor(bag, "BarColor", DefaultBarColor);
    barColorTop_ = ReadColor(bag, "BarColorTop", DefaultBarColorTop);
    barColorBottom_ = ReadColor(bag, "BarColorBottom", DefaultBarColorBottom);
    maxValue_ = SaturateInt32(bag.ReadInt("MaxValue", DefaultMaxValue));
    minValue_ = SaturateInt32(bag.ReadInt("MinValue", DefaultMinValue));
    value_ = SaturateInt32(bag.ReadInt("Value", DefaultValue));
    borderStyle_ = SaturateInt32(bag.ReadInt("BorderStyle", DefaultBorderStyle));
    style_ = SaturateInt32(bag.ReadInt("Style", DefaultStyle));
    space_ = SaturateInt32(bag.ReadInt("Space", DefaultSpace));
    orientation_ = SaturateInt32(bag.ReadInt("Orientation", DefaultOrientation));
    enabled_ = bag.ReadBool("Enabled", DefaultEnabled);

    initialized_ = true;
    UserControl_Resize();
}

void GradientProgressBar::WriteProperties(platform::PropertyBag& bag) const {
    bag.WriteString("MouseIcon", mouseIcon_, "");
    bag.WriteInt("MousePointer", mousePointer_, DefaultMousePointer);
    bag.WriteBool("MouseChange", mouseChange_, DefaultMouseChange);
    WriteColor(bag, "BackColor", backColor_, DefaultBackColor);
    WriteColor(bag, "BorderColor", borderColor_, DefaultBorderColor);
    WriteColor(bag, "BarColor", barColor_, DefaultBarColor);
    WriteColor(bag, "BarColorTop", barColorTop_, DefaultBarColorTop);
    WriteColor(bag, "BarColorBottom", barColorBottom_, DefaultBarColorBottom);
    bag.WriteInt("MaxValue", maxValue_, DefaultMaxValue);
    bag.WriteInt("MinValue", minValue_, DefaultMinValue);
    bag.WriteInt("Value", value_, DefaultValue);
    bag.WriteInt("BorderStyle", borderStyle_, DefaultBorderStyle);
    bag.WriteInt("Style", style_, DefaultStyle);
    bag.WriteInt("Space", space_, DefaultSpace);
    bag.WriteInt("Orientation", orientation_, DefaultOrientation);
    bag.WriteBool("Enabled", enabled_, DefaultEnabled);
}

// Resize and paint.

void GradientProgressBar::UserControl_Resize() {
    if (!initialized_)
        return;
    if (Resize)
        Resize();
    RedrawAll();
}

void GradientProgressBar::UserControl_Paint() {
    // The paint surface keeps what was drawn; copying the two images again makes a paint
    // show the current state even if the host's surface lost its content.
    if (initialized_)
        CopyImagesToControl();
}

// Mouse.

void GradientProgressBar::UserControl_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
    if (MouseDown)
        MouseDown(button, shift, x, y);
    mouseHeld_ = true;
    clickArmed_ = button == platform::vbLeftButton;
    // A press alone already sets the value.
    UserControl_MouseMove(button, shift, x, y);
}

void GradientProgressBar::UserControl_MouseMove(std::int16_t button, std::int16_t shift, float x, float y) {
    if (MouseMove)
        MouseMove(button, shift, x, y);
    if (!mouseChange_ || !mouseHeld_)
        return;

    const bool horizontal = IsHorizontal();
    // Measured from the bar's start: its left edge, or for a vertical bar the bottom edge
    // PaintValue anchors it to.
    const double pos
        = platform::RoundHalfEven(horizontal ? static_cast<double>(x) - barLeft_
                                             : static_cast<double>(host_.ClientSize().Height - barTop_) - y);
    const std::int64_t length = horizontal ? BarWidth() : BarHeight();
    // With no bar to point into there is no value under the pointer.
    if (length > 0 && std::isfinite(pos)) {
        // The range and the product are taken wide, so a huge range saturates the value
        // instead of overflowing; the result is not clamped to the range.
        const double product = static_cast<double>(std::int64_t { maxValue_ } - minValue_) * pos;
        const double v
            = platform::RoundHalfEven(static_cast<double>(minValue_) + product / static_cast<double>(length));
        value_ = static_cast<std::int32_t>(
            std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    }
    PaintValue();
}

void GradientProgressBar::UserControl_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) {
    if (MouseUp)
        MouseUp(button, shift, x, y);
    mouseHeld_ = false;
    // A click is a left press on the control released over it.
    const bool click = clickArmed_ && button == platform::vbLeftButton && x >= 0 && y >= 0
        && x < static_cast<float>(host_.ClientSize().Width)
        && y < static_cast<float>(host_.ClientSize().Height);
    clickArmed_ = false;
    if (click && Click)
        Click();
}

void GradientProgressBar::UserControl_DblClick() {
    if (DblClick)
        DblClick();
}

} // namespace controls
