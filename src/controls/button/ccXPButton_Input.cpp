// ccXPButton: the look-state machine driven by mouse, keyboard, focus, the access key, the
// host's default-button hint and the activation of the parent window.
#include "ccXPButton.h"

#include "Messages.h"

namespace controls {

// Turns input into two things, a look passed to ShowIfChanged or DrawButton and a Click through
// RaiseClick. HasFocus, MouseOver, ParentActive and ShowAsDefault choose the look at rest, while
// ClickArmed, LeftButtonDown and SpaceDown follow a press from its start to its release. A press
// arms, a release raises the Click and then disarms; losing focus or deactivating the parent
// window disarms without a Click.
void ccXPButton::UserControl_MouseDown(
    std::int16_t Button, std::int16_t /*Shift*/, float /*x*/, float /*y*/) {
    // Kept for other buttons too, because UserControl_DblClick gets no button argument and reads
    // it from here.
    LastMouseButton = Button;
    if (Button != platform::vbLeftButton)
        return;
    HasFocus = true;
    ClickArmed = true;
    LeftButtonDown = true;
    ShowIfChanged(ButtonState::Pressed);
}

void ccXPButton::UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y) {
    platform::Size client = host_.ClientSize();
    // Both far edges count as inside.
    MouseOver = x >= 0 && x <= client.Width && y >= 0 && y <= client.Height;
    if (MouseOver)
        host_.TrackMouseLeave();
    // While Space is held or the parent is inactive, a move updates only MouseOver: the look stays
    // and no MouseMove is raised.
    if (!ParentActive || SpaceDown)
        return;
    // Leaving does not disarm, so a press dragged off shows Focused, and dragged back on shows
    // Pressed again.
    if (MouseOver)
        ShowIfChanged(ClickArmed ? ButtonState::Pressed : ButtonState::Hot);
    else
        ShowIfChanged(HasFocus ? ButtonState::Focused : ButtonState::Normal);
    RaiseMouseMove(Button, Shift, x, y);
}

void ccXPButton::UserControl_MouseUp(std::int16_t Button, std::int16_t /*Shift*/, float /*x*/, float /*y*/) {
    if (Button != platform::vbLeftButton)
        return;
    // With the parent inactive, a release only clears the press flags.
    if (ParentActive) {
        if (MouseOver)
            ShowIfChanged(ButtonState::Hot);
        else if (HasFocus)
            DrawButton(ButtonState::Focused);
        // The flags cleared below stay set while the handler runs.
        if (MouseOver && HasFocus && ClickArmed && !RaiseClick())
            return;
    }
    ClickArmed = false;
    LeftButtonDown = false;
}

void ccXPButton::UserControl_DblClick() {
    // The host delivers this in place of the second press, so nothing arms a Click: the
    // release that follows raises none.
    if (LastMouseButton != platform::vbLeftButton)
        return;
    DrawButton(ButtonState::Pressed);
    RaiseDblClick();
}

void ccXPButton::UserControl_KeyDown(std::int16_t KeyCode, std::int16_t /*Shift*/) {
    switch (KeyCode) {
    case platform::VK_RETURN:
        // Each key-down raises one Click, so a held Enter repeats.
        RaiseClick();
        break;
    case platform::VK_SPACE:
        // A mouse press in progress owns ClickArmed, so Space is ignored until the left button is
        // up; UserControl_KeyUp makes the same test.
        if (LeftButtonDown)
            break;
        SpaceDown = true;
        ClickArmed = true;
        ShowIfChanged(ButtonState::Pressed);
        break;
    case platform::VK_LEFT:
    case platform::VK_UP:
        host_.MoveFocus(false);
        break;
    case platform::VK_RIGHT:
    case platform::VK_DOWN:
        host_.MoveFocus(true);
        break;
    default:
        break;
    }
}

void ccXPButton::UserControl_KeyUp(std::int16_t KeyCode, std::int16_t /*Shift*/) {
    if (KeyCode != platform::VK_SPACE || LeftButtonDown)
        return;
    if (MouseOver)
        ShowIfChanged(ButtonState::Hot);
    else
        DrawButton(ButtonState::Focused);
    // ClickArmed is already false if the access key or a loss of focus cancelled the press, so
    // this release raises nothing. When RaiseClick returns false, no member is touched again.
    if (ClickArmed && !RaiseClick())
        return;
    SpaceDown = false;
    ClickArmed = false;
}

void ccXPButton::UserControl_GotFocus() {
    HasFocus = true;
    // A Pressed look survives here, so focus arriving during a press does not turn it Hot.
    if (MouseOver) {
        if (DrawState != ButtonState::Hot && DrawState != ButtonState::Pressed)
            DrawButton(ButtonState::Hot);
    } else if (!ClickArmed) {
        DrawButton(ButtonState::Focused);
    }
}

void ccXPButton::UserControl_LostFocus() {
    // Cleared before any drawing, since DrawButton reads HasFocus to decide on the focus
    // rectangle.
    HasFocus = false;
    ClickArmed = false;
    SpaceDown = false;
    if (!enabled_)
        return;
    if (!ParentActive) {
        ShowIfChanged(ButtonState::Normal);
        return;
    }
    // A default button keeps the Focused look, but is drawn outright: ShowIfChanged would skip an
    // equal look and leave the old focus rectangle.
    if (MouseOver)
        ShowIfChanged(ButtonState::Hot);
    else if (ShowAsDefault)
        DrawButton(ButtonState::Focused);
    else
        ShowIfChanged(ButtonState::Normal);
}

void ccXPButton::UserControl_AccessKeyPress(std::int16_t /*KeyAscii*/) {
    if (!enabled_)
        return;
    if (SpaceDown) {
        // The access key cancels a Space press that is still held.
        SpaceDown = false;
        ClickArmed = false;
        if (MouseOver)
            ShowIfChanged(ButtonState::Hot);
        else
            DrawButton(ButtonState::Focused);
        return;
    }
    // DoEvents can run code that ends this control, so the flag is held in a local and tested
    // before any member is used.
    auto alive = alive_;
    host_.DoEvents();
    if (*alive)
        RaiseClick();
}

void ccXPButton::UserControl_AmbientChanged(const std::string& PropertyName) {
    // Refreshed whatever property changed; the test below limits only the redraw.
    ShowAsDefault = host_.DisplayAsDefault();
    if (!enabled_ || MouseOver || PropertyName != "DisplayAsDefault")
        return;
    if (ShowAsDefault)
        DrawButton(ButtonState::Focused);
    else
        ShowIfChanged(ButtonState::Normal);
}

void ccXPButton::zSubclass_Proc(bool /*bBefore*/, bool& /*bHandled*/, platform::LRESULT& /*lReturn*/,
    platform::HWND /*lng_hWnd*/, std::uint32_t& uMsg, platform::WPARAM& wParam,
    platform::LPARAM& /*lParam*/) {
    switch (uMsg) {
    case platform::WM_MOUSELEAVE:
        OnMouseLeave();
        break;
    case platform::WM_ACTIVATE:
        // The low word holds the activation state; the high word only says "minimised".
        OnParentActivation(platform::LowWord(static_cast<platform::LPARAM>(wParam)) != platform::WA_INACTIVE);
        break;
    case platform::WM_NCACTIVATE:
        OnParentActivation(wParam != 0);
        break;
    default:
        break;
    }
}

void ccXPButton::OnMouseLeave() {
    MouseOver = false;
    if (SpaceDown || DrawState == ButtonState::Disabled)
        return;
    if (HasFocus || ShowAsDefault) {
        // Leaving while Pressed gives Focused if a press is still armed, otherwise Normal.
        if (DrawState == ButtonState::Pressed)
            DrawButton(ClickArmed ? ButtonState::Focused : ButtonState::Normal);
        else if (DrawState != ButtonState::Focused && ParentActive)
            DrawButton(ButtonState::Focused);
    } else {
        ShowIfChanged(ButtonState::Normal);
    }
}

void ccXPButton::OnParentActivation(bool active) {
    if (active) {
        ParentActive = true;
        if (enabled_) {
            if (MouseOver)
                ShowIfChanged(ButtonState::Hot);
            else if (HasFocus || ShowAsDefault)
                DrawButton(ButtonState::Focused);
        }
        RaiseFormActivate(1);
        return;
    }
    // MouseOver and HasFocus are kept, so reactivation can restore the Hot or Focused look.
    ParentActive = false;
    ClickArmed = false;
    LeftButtonDown = false;
    SpaceDown = false;
    if (enabled_)
        ShowIfChanged(ButtonState::Normal);
    RaiseFormActivate(0);
}

} // namespace controls
