// ucScrollbar's value model: properties and their set rules, persistence, events and the
// control's life cycle.
#include "ucScrollbar.h"

#include "Messages.h"
#include "Numbers.h"

#include <algorithm>

namespace controls {

using namespace platform;

namespace {
constexpr const char* ControlName = "ucScrollbar";
constexpr const char* ControlVersion = "1.0";

// A stored integer that does not fit the property's 32 bits reads as the default, as a
// stored value of the wrong kind does.
std::int32_t ReadInt32(const PropertyBag& bag, const char* key, std::int32_t defaultValue) {
    // CheckedInt32 tests only that the number fits 32 bits. The limits that the property sets
    // apply are not checked here.
    return CheckedInt32(bag.ReadInt(key, defaultValue)).value_or(defaultValue);
}
} // namespace

// The constructor touches neither the window nor the timers. The hook comes only with
// ReadProperties in run mode.
ucScrollbar::ucScrollbar(ControlHost& host, VisualStyleService* visualStyles)
    : host_(host)
    , visualStyles_(visualStyles)
    , checker_(CheckerBrush()) { }

ucScrollbar::~ucScrollbar() {
    // The hook goes first, so no window message can enter zSubclass_Proc while the control is
    // being torn down. The host outlives the control, so its timers have to be stopped here too.
    hook_.Unhook();
    StopTimer(HoverTimerId);
    StopTimer(DelayTimerId);
    StopTimer(RepeatTimerId);
}

// --- Properties --------------------------------------------------------------------------

bool ucScrollbar::Enabled() const {
    return host_.IsEnabled();
}

void ucScrollbar::SetEnabled(bool New_Enabled) {
    // Read before the set, because only a change from enabled to disabled cancels the press and
    // clears the hot flags.
    bool was = host_.IsEnabled();
    host_.SetEnabled(New_Enabled);
    if (was && !New_Enabled) {
        // Disabling a window takes its press away, as the platform does with a cancel-mode
        // message; otherwise a held arrow would keep stepping a disabled bar. The pointer
        // cannot hover a disabled bar either, so no part stays lit.
        host_.OwnWindow().SendMessage(WM_CANCELMODE, 0, 0);
        hotFirstArrow_ = hotSecondArrow_ = hotThumb_ = false;
    }
    Reported("Enabled");
    Repaint();
}

// Max is never pushed along. To move a bar from 0..100 to 200..300, set Max first, since
// SetMin(200) on the old range would stop at 100.
void ucScrollbar::SetMin(std::int32_t New_Min) {
    min_ = std::min(New_Min, max_);
    // Widened before the subtraction: the full 32-bit span, -2147483648 to 2147483647, gives
    // 4294967295, which would overflow an int32.
    range_ = static_cast<std::int64_t>(max_) - min_;
    // The value follows the bound without raising Change; only the host's property notification
    // for Min goes out.
    if (value_ < min_)
        value_ = min_;
    thumbLength_ = ThumbLength();
    thumbPos_ = ThumbPosFromValue();
    PlaceThumb();
    Reported("Min");
    Repaint();
}

// Mirror of SetMin. With Min 0 and Value 80, SetMax(50) pulls Value down to 50, and SetMax(-5)
// stops at 0 and leaves an empty range.
void ucScrollbar::SetMax(std::int32_t New_Max) {
    max_ = std::max(New_Max, min_);
    range_ = static_cast<std::int64_t>(max_) - min_;
    if (value_ > max_)
        value_ = max_;
    // PlaceThumb works from the stored length and position, so both are refreshed before it runs.
    thumbLength_ = ThumbLength();
    thumbPos_ = ThumbPosFromValue();
    PlaceThumb();
    Reported("Max");
    Repaint();
}

void ucScrollbar::SetValue(std::int32_t New_Value) {
    std::int32_t old = value_;
    value_ = New_Value;
    if (value_ < min_)
        value_ = min_;
    if (value_ > max_)
        value_ = max_;
    thumbPos_ = ThumbPosFromValue();
    PlaceThumb();
    Reported("Value");
    Repaint();
    // Compared after limiting: at Value 100 with Max 100, setting 150 still reports and repaints
    // but raises no Change. The event comes last because its handler may set properties again, and
    // by then this set has nothing left to do.
    if (value_ != old)
        RaiseChange();
}

void ucScrollbar::SetSmallChange(std::int32_t New_SmallChange) {
    smallChange_ = New_SmallChange <= 0 ? 1 : New_SmallChange;
    thumbLength_ = ThumbLength();
    thumbPos_ = ThumbPosFromValue();
    PlaceThumb();
    Reported("SmallChange");
    Repaint();
}

void ucScrollbar::SetLargeChange(std::int32_t New_LargeChange) {
    // The thumb length divides by this number, so it is kept at 1 or more. For range 100 and a
    // large change of 10, a 200-pixel track is divided by 11 and gives a thumb of 18 pixels.
    largeChange_ = New_LargeChange <= 0 ? 1 : New_LargeChange;
    thumbLength_ = ThumbLength();
    thumbPos_ = ThumbPosFromValue();
    PlaceThumb();
    Reported("LargeChange");
    Repaint();
}

void ucScrollbar::SetChangeDelay(std::int32_t New_ChangeDelay) {
    // The delay and the frequency affect timing only, so neither set recomputes the thumb or
    // repaints.
    changeDelay_ = std::max(New_ChangeDelay, 0);
    Reported("ChangeDelay");
}

void ucScrollbar::SetChangeFrequency(std::int32_t New_ChangeFrequency) {
    changeFrequency_ = std::max(New_ChangeFrequency, 25);
    Reported("ChangeFrequency");
}

void ucScrollbar::SetOrientation(std::int32_t New_Orientation) {
    orientation_ = std::clamp(New_Orientation, 0, 1);
    Reported("Orientation");
    // Turning the bar moves its parts, so the full layout is redone. RecalcLayout ends with its
    // own repaint request.
    RecalcLayout();
}

void ucScrollbar::SetStyle(std::int32_t New_Style) {
    style_ = std::clamp(New_Style, 0, 3);
    Reported("Style");
    Repaint();
}

void ucScrollbar::SetShowButtons(bool New_ShowButtons) {
    showButtons_ = New_ShowButtons;
    Reported("ShowButtons");
    RecalcLayout();
}

HWND ucScrollbar::hWnd() const {
    return host_.OwnWindow().Handle();
}

void ucScrollbar::Refresh() {
    Repaint();
}

void ucScrollbar::About() {
    host_.ShowMessage(
        std::string("About ") + ControlName, std::string(ControlName) + " version " + ControlVersion);
}

bool ucScrollbar::IsPressed(Part part) const {
    // The bounds are tested before the index is used, so PartNone or a number outside the enum
    // answers false instead of reading outside the array.
    return part >= PartFirstArrow && part <= PartThumb && pressed_[static_cast<std::size_t>(part)];
}

// Only the arrows and the thumb have hot flags; the two track parts fall to the default and answer
// false.
bool ucScrollbar::IsHot(Part part) const {
    switch (part) {
    case PartFirstArrow:
        return hotFirstArrow_;
    case PartSecondArrow:
        return hotSecondArrow_;
    case PartThumb:
        return hotThumb_;
    default:
        return false;
    }
}

// --- Persistence and life cycle ----------------------------------------------------------

void ucScrollbar::InitProperties() {
    host_.SetEnabled(true);
    min_ = 0;
    max_ = 100;
    value_ = 0;
    smallChange_ = 1;
    largeChange_ = 10;
    changeDelay_ = 500;
    changeFrequency_ = 50;
    orientation_ = 0;
    style_ = 0;
    showButtons_ = true;
    range_ = 100;
    ApplyLoadedGeometry();
}

void ucScrollbar::ReadProperties(const PropertyBag& bag) {
    // Stored values are taken as they are: the set rules and events belong to sets.
    host_.SetEnabled(bag.ReadBool("Enabled", true));
    min_ = ReadInt32(bag, "Min", 0);
    max_ = ReadInt32(bag, "Max", 100);
    value_ = ReadInt32(bag, "Value", 0);
    smallChange_ = ReadInt32(bag, "SmallChange", 1);
    largeChange_ = ReadInt32(bag, "LargeChange", 10);
    changeDelay_ = ReadInt32(bag, "ChangeDelay", 500);
    changeFrequency_ = ReadInt32(bag, "ChangeFrequency", 50);
    orientation_ = ReadInt32(bag, "Orientation", 0);
    style_ = ReadInt32(bag, "Style", 0);
    showButtons_ = bag.ReadBool("ShowButtons", true);
    // The range is derived and not stored, so it is rebuilt from the loaded bounds before the
    // geometry is computed.
    range_ = static_cast<std::int64_t>(max_) - min_;
    ApplyLoadedGeometry();

    if (host_.RunMode()) {
        // Detection runs before the hook because InstallHook reads isXP_ while building its
        // message list.
        DetectVisualStyles();
        InstallHook();
    }
}

// The last argument of each write is the property's default. It must match the one in
// ReadProperties and the value in InitProperties, so change all three together.
void ucScrollbar::WriteProperties(PropertyBag& bag) const {
    bag.WriteBool("Enabled", host_.IsEnabled(), true);
    bag.WriteInt("Min", min_, 0);
    bag.WriteInt("Max", max_, 100);
    bag.WriteInt("Value", value_, 0);
    bag.WriteInt("SmallChange", smallChange_, 1);
    bag.WriteInt("LargeChange", largeChange_, 10);
    bag.WriteInt("ChangeDelay", changeDelay_, 500);
    bag.WriteInt("ChangeFrequency", changeFrequency_, 50);
    bag.WriteInt("Orientation", orientation_, 0);
    bag.WriteInt("Style", style_, 0);
    bag.WriteBool("ShowButtons", showButtons_, true);
}

void ucScrollbar::ApplyLoadedGeometry() {
    // The buttons come first because they settle where the track lies, and the thumb is measured
    // and placed within it.
    LayoutButtons();
    thumbLength_ = ThumbLength();
    thumbPos_ = ThumbPosFromValue();
    PlaceThumb();
    Repaint();
}

void ucScrollbar::InstallHook() {
    // Properties may be read again on a live control; the window is then still hooked only once.
    if (hook_.IsHooked())
        return;
    std::vector<std::uint32_t> before { WM_SIZE, WM_PAINT };
    std::vector<std::uint32_t> after { WM_SYSCOLORCHANGE, WM_CANCELMODE, WM_TIMER, WM_MOUSEMOVE,
        WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_KEYDOWN, WM_MOUSEWHEEL, WM_MOUSEHWHEEL };
    // The list is fixed when the hook is installed, so a later change of isXP_ would not add this
    // message.
    if (isXP_)
        after.push_back(WM_THEMECHANGED);
    hook_.Hook(host_.OwnWindow().Handle(), std::move(before), std::move(after), *this);
}

// --- Host notifications ------------------------------------------------------------------

void ucScrollbar::UserControl_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
    if (!Enabled())
        return;
    // The handler takes its arguments by reference but gets this method's own copies, so what it
    // changes does not reach the host. The function itself is copied too, so it may replace
    // MouseDown while running.
    if (auto handler = MouseDown)
        handler(button, shift, x, y);
}

void ucScrollbar::UserControl_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) {
    if (!Enabled())
        return;
    if (auto handler = MouseUp)
        handler(button, shift, x, y);
}

// Without the hook (a design surface) the host's own notifications keep the bar laid out
// and drawn; with it, size and paint never reach the host.
void ucScrollbar::UserControl_Resize() {
    RecalcLayout();
}

void ucScrollbar::UserControl_Paint() {
    DrawBar(host_.PaintSurface());
}

// --- Helpers -----------------------------------------------------------------------------

void ucScrollbar::Repaint() {
    host_.Invalidate();
}

void ucScrollbar::Reported(const char* name) {
    // The property sets call this even when the value stays the same, so a host can be notified
    // without an actual change.
    host_.PropertyChanged(name);
}

// Handlers run on a copy, so one that replaces the event's handler does not destroy the
// function that is running.
void ucScrollbar::RaiseChange() {
    if (auto handler = Change)
        handler();
}

void ucScrollbar::RaiseScroll() {
    if (auto handler = Scroll)
        handler();
}

} // namespace controls
