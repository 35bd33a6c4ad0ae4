// ccXPButton: a push button with rounded corners and a gradient face in the XP look, drawn
// entirely by itself whatever the desktop theme.
//
// The control lives in a host (platform::ControlHost) that delivers its window messages
// through platform::UserControlWindowProc and shows its drawing surface. It draws nothing
// until its properties are applied (InitProperties or ReadProperties). Positions are client
// pixels; sizes set through the host are twips. Property sets never fail.
#pragma once

#include "AccessibleControl.h"
#include "ControlHost.h"
#include "HostedControl.h"
#include "PropertyBag.h"
#include "Window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace controls {

// The looks; the value indexes the face colour arrays.
enum class ButtonState : std::int32_t { Disabled = 0, Normal = 1, Focused = 2, Hot = 3, Pressed = 4 };

// The access key of a caption: the character after the first '&' that is not part of a
// doubled "&&", lower-cased (ASCII letters; other characters as they are, a whole UTF-8
// sequence). Empty when there is none.
std::string CaptionAccessKey(const std::string& caption);

// The caption a button just placed on a form gets, given the captions of the form's buttons:
// the first of "&OK", "&Cancel", "&Apply" that none of them has exactly, else instanceName.
std::string NewButtonCaption(
    const std::vector<std::string>& siblingCaptions, const std::string& instanceName);

class ccXPButton : public platform::HostedControl,
                   public platform::SubclassTarget,
                   public platform::AccessibleControl {
public:
    // Takes the host's surface font and window; draws nothing yet. The host outlives the
    // control.
    explicit ccXPButton(platform::ControlHost& host);
    ~ccXPButton() override;
    ccXPButton(const ccXPButton&) = delete;
    ccXPButton& operator=(const ccXPButton&) = delete;

    // Events, raised synchronously once the state reflects the change. A handler may pump
    // events (ControlHost::DoEvents) and may even destroy the button.
    std::function<void()> Click;
    std::function<void()> DblClick;
    // Button and Shift are the vb masks; x and y client pixels.
    std::function<void(std::int16_t Button, std::int16_t Shift, float x, float y)> MouseMove;
    // State is 1 when the parent window was activated, 0 when it was deactivated.
    std::function<void(std::int32_t& State)> FormActivate;

    // Properties. Each set stores the value, redraws what it affects and reports the change
    // to the host under the property's name.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& NewValue);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool NewValue);
    // 0x00BBGGRR, or a system colour reference.
    platform::Color ForeColor() const { return foreColor_; }
    void SetForeColor(platform::Color NewValue);
    const platform::Font& Font() const { return pFONT; }
    void SetFont(const platform::Font& NewValue);
    bool FocusRect() const { return focusRect_; }
    void SetFocusRect(bool NewValue);
    platform::HWND hWnd() const { return hWnd_; }

    // Moves the pointer to the centre of the button (client size halves, rounded half-even).
    void SnapMouseTo();

    // Paints the whole face for look S and renews the window shape; ignored while a draw is
    // suspended (then DrawState keeps its value).
    void DrawButton(ButtonState S);
    // The look last drawn (DrawState), and whether drawing requests are ignored now.
    ButtonState CurrentLook() const { return DrawState; }
    bool IsDrawSuspended() const { return DrawSuspended; }

    // HostedControl
    void InitProperties() override;
    void ReadProperties(const platform::PropertyBag& bag) override;
    void WriteProperties(platform::PropertyBag& bag) const override;
    void UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float x, float y) override;
    void UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y) override;
    void UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y) override;
    void UserControl_DblClick() override;
    void UserControl_KeyDown(std::int16_t KeyCode, std::int16_t Shift) override;
    void UserControl_KeyUp(std::int16_t KeyCode, std::int16_t Shift) override;
    void UserControl_GotFocus() override;
    void UserControl_LostFocus() override;
    void UserControl_AccessKeyPress(std::int16_t KeyAscii) override;
    void UserControl_AmbientChanged(const std::string& PropertyName) override;
    void UserControl_Resize() override;
    void UserControl_Paint() override;

    // AccessibleControl (ccXPButton_Accessible.cpp): a push button named by its caption, whose
    // press raises Click as a click does, while the button is enabled.
    platform::AccessibleRole AccessibleRoleOf() const override;
    std::string AccessibleName() const override;
    bool HasAccessiblePress() const override { return true; }
    void AccessiblePress() override;

    // SubclassTarget: the hooks deliver WM_MOUSELEAVE of the own window and the parent's
    // WM_ACTIVATE (or WM_NCACTIVATE) here, after the window's own handling.
    void zSubclass_Proc(bool bBefore, bool& bHandled, platform::LRESULT& lReturn, platform::HWND lng_hWnd,
        std::uint32_t& uMsg, platform::WPARAM& wParam, platform::LPARAM& lParam) override;

private:
    using ColorArray = std::array<platform::Color, 5>;

    // Drawing (ccXPButton_Paint.cpp).
    void InitFaceColors();
    void ShowIfChanged(ButtonState S);
    void DrawLine(int x1, int y1, int x2, int y2, platform::Color colour);
    void FillBox(const platform::Rect& rect, platform::Color colour);
    void DrawGradient(const platform::Rect& rect, platform::Color topColour, platform::Color bottomColour);

    void pFONT_FontChanged(const std::string& PropertyName);
    void SetUpWindowNotifications();
    void RemoveWindowNotifications();
    void OnMouseLeave();
    void OnParentActivation(bool active);
    void EnforceMinimumSize();

    // Event raising. Each returns false when the button was destroyed by the handler, so
    // the notification that raised it stops touching its members.
    bool RaiseClick();
    bool RaiseDblClick();
    bool RaiseMouseMove(std::int16_t Button, std::int16_t Shift, float x, float y);
    bool RaiseFormActivate(std::int32_t State);

    platform::ControlHost& host_;

    // Fields in the order of the control's state record, each under its own name. A field
    // that is the stored value of the public property of the same name (Caption, Enabled,
    // ForeColor, FocusRect, hWnd) leaves that name to the property and, like every other
    // private member, is camelCase with a trailing underscore.
    std::int16_t LastMouseButton = 0;
    bool DrawSuspended = true;
    bool ClickArmed = false;
    bool HasFocus = false;
    bool MouseOver = false;
    ColorArray EdgeColor {};
    ColorArray Highlight1Color {};
    ColorArray Highlight2Color {};
    ColorArray Shadow1Color {};
    ColorArray Shadow2Color {};
    ColorArray CornerNearColor {};
    ColorArray CornerOuterColor {};
    ColorArray CornerInnerColor {};
    ColorArray RingTopColor {}; // looks 1 to 3
    ColorArray RingBottomColor {}; // looks 1 to 3
    bool ParentActive = false;
    bool SpaceDown = false;
    bool LeftButtonDown = false;
    bool ShowAsDefault = false;
    platform::HWND ParentWindow = 0;
    ButtonState DrawState = ButtonState::Disabled;
    platform::HWND hWnd_ = 0;
    std::string caption_;
    bool enabled_ = false;
    platform::Color foreColor_ = 0;
    bool focusRect_ = false;
    platform::Font pFONT;
    platform::WindowHook ownHook_;
    platform::WindowHook parentHook_;

    // Set to false on destruction; event raisers hold a copy to notice it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace controls
