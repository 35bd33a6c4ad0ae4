// ccXPButton: creation and destruction, properties and their persistence, the caption of a
// new button, the window notifications, cursor snapping and the minimum size.
#include "ccXPButton.h"

#include "Numbers.h"
#include "TextPrefixes.h"

#include <algorithm>

namespace controls {

using platform::Color;
using platform::HWND;

namespace {

// Stored keys and their defaults. The font is always stored: its write default is a text,
// which no font object equals.
const std::string kCaptionDefault = "&OK";
constexpr bool kEnabledDefault = true;
constexpr Color kForeColorDefault = 0;
constexpr bool kFocusRectDefault = true;

// Smallest width and height, twips.
constexpr int kMinimumExtentTwips = 100;

// Every live button; with each one's host's parent window this gives the buttons of a form.
// User-interface thread only.
std::vector<ccXPButton*>& LiveButtons() {
    static std::vector<ccXPButton*> buttons;
    return buttons;
}

bool IsAsciiUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}

// Length of the UTF-8 sequence that starts with lead (1 for a stray continuation byte).
std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

std::string CaptionAccessKey(const std::string& caption) {
    const platform::UnprefixedText shown = platform::WithoutPrefixes(caption);
    if (!shown.AccessKeyAt)
        return {};
    const std::size_t at = *shown.AccessKeyAt;
    auto lead = static_cast<unsigned char>(shown.Text[at]);
    if (IsAsciiUpper(lead))
        return std::string(1, static_cast<char>(lead - 'A' + 'a'));
    return shown.Text.substr(at, std::min(Utf8Length(lead), shown.Text.size() - at));
}

std::string NewButtonCaption(
    const std::vector<std::string>& siblingCaptions, const std::string& instanceName) {
    std::string list = "|";
    for (const auto& caption : siblingCaptions)
        list += caption + "|";
    for (const char* candidate : { "&OK", "&Cancel", "&Apply" }) {
        if (list.find(std::string("|") + candidate + "|") == std::string::npos)
            return candidate;
    }
    return instanceName;
}

ccXPButton::ccXPButton(platform::ControlHost& host)
    : host_(host) {
    InitFaceColors();
    pFONT = host_.PaintSurface().GetFont();
    hWnd_ = host_.OwnWindow().Handle();
    LiveButtons().push_back(this);
}

ccXPButton::~ccXPButton() {
    *alive_ = false;
    auto& buttons = LiveButtons();
    buttons.erase(std::remove(buttons.begin(), buttons.end(), this), buttons.end());
    RemoveWindowNotifications();
}

void ccXPButton::InitProperties() {
    // The form is looked up now, not at creation: a host may be placed on its form late.
    std::vector<std::string> siblings;
    if (platform::Window* form = host_.ParentWindow()) {
        for (ccXPButton* button : LiveButtons())
            if (button->host_.ParentWindow() == form)
                siblings.push_back(button->caption_);
    }
    SetCaption(NewButtonCaption(siblings, host_.InstanceName()));
    SetForeColor(0);
    SetEnabled(true);
    SetFocusRect(true);
}

void ccXPButton::ReadProperties(const platform::PropertyBag& bag) {
    platform::Window* parent = host_.ParentWindow();
    ParentWindow = parent ? parent->Handle() : 0;
    SetCaption(bag.ReadString("Caption", kCaptionDefault));
    // A stored value outside 32 bits cannot be a colour; it reads as the default.
    std::int64_t fore = bag.ReadInt("ForeColor", kForeColorDefault);
    SetForeColor(fore >= 0 && fore <= 0xFFFFFFFFLL ? static_cast<Color>(fore) : kForeColorDefault);
    SetFont(bag.ReadFont("Font", pFONT));
    SetFocusRect(bag.ReadBool("FocusRect", kFocusRectDefault));
    SetEnabled(bag.ReadBool("Enabled", kEnabledDefault));
    if (host_.RunMode())
        SetUpWindowNotifications();
    DrawSuspended = false;
    DrawButton(DrawState);
}

void ccXPButton::WriteProperties(platform::PropertyBag& bag) const {
    bag.WriteString("Caption", caption_, kCaptionDefault);
    bag.WriteBool("Enabled", enabled_, kEnabledDefault);
    bag.WriteInt("ForeColor", foreColor_, kForeColorDefault);
    bag.WriteFont("Font", pFONT, std::nullopt);
    bag.WriteBool("FocusRect", focusRect_, kFocusRectDefault);
}

void ccXPButton::SetCaption(const std::string& NewValue) {
    caption_ = NewValue;
    host_.SetAccessKeys(CaptionAccessKey(caption_));
    DrawButton(DrawState);
    host_.PropertyChanged("Caption");
}

void ccXPButton::SetEnabled(bool NewValue) {
    enabled_ = NewValue;
    host_.SetEnabled(NewValue);
    DrawSuspended = false;
    if (MouseOver && enabled_)
        DrawButton(ButtonState::Hot);
    else if (ShowAsDefault && NewValue)
        DrawButton(ButtonState::Focused);
    else
        ShowIfChanged(NewValue ? ButtonState::Normal : ButtonState::Disabled);
    host_.PropertyChanged("Enabled");
}

void ccXPButton::SetForeColor(Color NewValue) {
    foreColor_ = NewValue;
    host_.PaintSurface().SetTextColor(platform::TranslateColorOrBlack(foreColor_));
    DrawButton(DrawState);
    host_.PropertyChanged("ForeColor");
}

void ccXPButton::SetFont(const platform::Font& NewValue) {
    pFONT = NewValue;
    pFONT_FontChanged("");
}

void ccXPButton::pFONT_FontChanged(const std::string& /*PropertyName*/) {
    host_.PaintSurface().SetFont(pFONT);
    DrawButton(DrawState);
    host_.PropertyChanged("Font");
}

void ccXPButton::SetFocusRect(bool NewValue) {
    focusRect_ = NewValue;
    if (HasFocus)
        DrawButton(DrawState);
    host_.PropertyChanged("FocusRect");
}

void ccXPButton::SetUpWindowNotifications() {
    // A window that cannot be hooked just leaves the control without that notification.
    ownHook_.Hook(hWnd_, {}, { platform::WM_MOUSELEAVE }, *this);
    if (ParentWindow != 0) {
        std::uint32_t activation = host_.ParentIsMdiChild() ? platform::WM_NCACTIVATE : platform::WM_ACTIVATE;
        parentHook_.Hook(ParentWindow, {}, { activation }, *this);
    }
}

void ccXPButton::RemoveWindowNotifications() {
    ownHook_.Unhook();
    parentHook_.Unhook();
}

void ccXPButton::SnapMouseTo() {
    platform::Point origin = host_.ClientToScreen({ 0, 0 });
    platform::Size client = host_.ClientSize();
    double x = platform::RoundHalfEven(origin.X + client.Width / 2.0);
    double y = platform::RoundHalfEven(origin.Y + client.Height / 2.0);
    host_.SetCursorPos({ static_cast<int>(x), static_cast<int>(y) });
}

void ccXPButton::UserControl_Resize() {
    EnforceMinimumSize();
}

void ccXPButton::EnforceMinimumSize() {
    // The size change below comes back as a nested resize; it must not draw at the
    // intermediate size, so drawing stays suspended around it.
    bool wasSuspended = DrawSuspended;
    if (host_.ExtentTwips().Height < kMinimumExtentTwips) {
        DrawSuspended = true;
        host_.SetExtentTwips(host_.ExtentTwips().Width, kMinimumExtentTwips);
        DrawSuspended = wasSuspended;
    }
    if (host_.ExtentTwips().Width < kMinimumExtentTwips) {
        DrawSuspended = true;
        host_.SetExtentTwips(kMinimumExtentTwips, host_.ExtentTwips().Height);
        DrawSuspended = wasSuspended;
    }
    if (!DrawSuspended)
        DrawButton(DrawState);
}

// The surface keeps the last drawn face and the host shows it on every repaint, so a paint
// request needs no drawing of its own.
void ccXPButton::UserControl_Paint() { }

bool ccXPButton::RaiseClick() {
    // The handler runs from a copy, and the flag is shared, so both survive the handler
    // replacing itself or destroying the button.
    auto alive = alive_;
    if (auto handler = Click)
        handler();
    return *alive;
}

bool ccXPButton::RaiseDblClick() {
    auto alive = alive_;
    if (auto handler = DblClick)
        handler();
    return *alive;
}

bool ccXPButton::RaiseMouseMove(std::int16_t Button, std::int16_t Shift, float x, float y) {
    auto alive = alive_;
    if (auto handler = MouseMove)
        handler(Button, Shift, x, y);
    return *alive;
}

bool ccXPButton::RaiseFormActivate(std::int32_t State) {
    auto alive = alive_;
    if (auto handler = FormActivate)
        handler(State);
    return *alive;
}

} // namespace controls
