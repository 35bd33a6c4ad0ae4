// The look-state machine and the events: sequences of messages with the look and the Click
// count expected after each step.
#include "ButtonFixture.h"

#include <functional>
#include <string>

namespace buttontest {
namespace {

using platform::MK_LBUTTON;
using platform::WM_KEYDOWN;
using platform::WM_KEYUP;
using platform::WM_KILLFOCUS;
using platform::WM_MOUSELEAVE;
using platform::WM_SETFOCUS;

constexpr int kInX = 30;
constexpr int kInY = 14;
// Right of the far edge at x = 65; the row stays kInY, so a move between the two points changes x
// only.
constexpr int kOutX = 90;

// Do takes the fixture as an argument because the steps are built once, in a static table, and
// then run against a new fixture for each test.
struct Step {
    const char* Action;
    std::function<void(ButtonFixture&)> Do;
};

// Actions shared by the sequences; coordinates are inside (30, 14) or outside (90, 14).
struct Act {
    static Step MoveIn() {
        return { "move in", [](ButtonFixture& f) { f.host.MouseMove(kInX, kInY); } };
    }
    static Step MoveOut() {
        return { "move out", [](ButtonFixture& f) { f.host.MouseMove(kOutX, kInY); } };
    }
    static Step DragIn() {
        // Passes the left button as held, as in a drag; MoveIn passes no buttons.
        return { "drag in", [](ButtonFixture& f) { f.host.MouseMove(kInX, kInY, MK_LBUTTON); } };
    }
    static Step DragOut() {
        return { "drag out", [](ButtonFixture& f) { f.host.MouseMove(kOutX, kInY, MK_LBUTTON); } };
    }
    static Step Press() {
        return { "press", [](ButtonFixture& f) { f.host.MouseDown(kInX, kInY); } };
    }
    static Step ReleaseIn() {
        return { "release in", [](ButtonFixture& f) { f.host.MouseUp(kInX, kInY); } };
    }
    static Step ReleaseOut() {
        return { "release out", [](ButtonFixture& f) { f.host.MouseUp(kOutX, kInY); } };
    }
    static Step DoubleClick() {
        return { "double click", [](ButtonFixture& f) { f.host.DoubleClick(kInX, kInY); } };
    }
    static Step Leave() {
        return { "leave", [](ButtonFixture& f) { f.host.Send(WM_MOUSELEAVE); } };
    }
    static Step Focus() {
        return { "focus", [](ButtonFixture& f) { f.host.Send(WM_SETFOCUS); } };
    }
    static Step Blur() {
        return { "blur", [](ButtonFixture& f) { f.host.Send(WM_KILLFOCUS); } };
    }
    static Step KeyDown(int key) {
        // The key is captured by value, since the step outlives this call.
        return { "key down", [key](ButtonFixture& f) { f.host.Send(WM_KEYDOWN, key); } };
    }
    static Step KeyUp(int key) {
        return { "key up", [key](ButtonFixture& f) { f.host.Send(WM_KEYUP, key); } };
    }
    static Step AccessKey() {
        return { "access key", [](ButtonFixture& f) { f.button->UserControl_AccessKeyPress('o'); } };
    }
    static Step Default(bool on) {
        return { on ? "default on" : "default off", [on](ButtonFixture& f) {
                    // The new value has to be in place before the notification, which passes just
                    // the property's name.
                    f.host.SetDisplayAsDefault(on);
                    f.button->UserControl_AmbientChanged("DisplayAsDefault");
                } };
    }
    static Step Activate(bool on) {
        return { on ? "activate" : "deactivate", [on](ButtonFixture& f) { f.host.ActivateParent(on); } };
    }
    static Step Enable(bool on) {
        return { on ? "enable" : "disable", [on](ButtonFixture& f) { f.button->SetEnabled(on); } };
    }
};

struct Expect {
    Step Action;
    ButtonState Look;
    // Running total since the start of the sequence, not the clicks of this step.
    int Clicks;
};

struct Sequence {
    // Becomes the test's name suffix, so it must be unique within the table and made of letters,
    // digits and underscores only.
    std::string Name;
    std::vector<Expect> Steps;
};

using S = ButtonState;

// The sequences fix which look wins. Disabled beats the rest; an inactive form shows Normal;
// otherwise a press in progress shows Pressed, the pointer inside shows Hot, and focus or the
// default hint shows Focused. Pointer and focus are still tracked while hidden: in
// DeactivationHidesFocus the pointer moves in on an inactive form, which keeps Normal, and
// activation then brings up Hot at once.
const std::vector<Sequence>& Sequences() {
    // A press clicks once, on release inside, and blur or deactivation disarms it. A double-click
    // press looks Pressed but is not armed: its release leaves the count at 1, and leaving gives
    // Normal where leaving an armed press gives Focused. Space clicks on key up, Enter on each key
    // down, so three repeats give 1, 2, 3. A held space shuts out pointer moves and is cancelled
    // by an access key, which then does not click either.
    static const std::vector<Sequence> sequences = {
        { "PressMoveOutInReleaseInside",
            { { Act::MoveIn(), S::Hot, 0 }, { Act::Press(), S::Pressed, 0 },
                { Act::DragOut(), S::Focused, 0 }, { Act::DragIn(), S::Pressed, 0 },
                { Act::ReleaseIn(), S::Hot, 1 } } },
        { "PressMoveOutReleaseOutside",
            { { Act::MoveIn(), S::Hot, 0 }, { Act::Press(), S::Pressed, 0 },
                { Act::DragOut(), S::Focused, 0 }, { Act::ReleaseOut(), S::Focused, 0 },
                { Act::MoveIn(), S::Hot, 0 }, { Act::MoveOut(), S::Focused, 0 } } },
        { "DoubleClickRaisesOneClick",
            { { Act::MoveIn(), S::Hot, 0 }, { Act::Press(), S::Pressed, 0 }, { Act::ReleaseIn(), S::Hot, 1 },
                { Act::DoubleClick(), S::Pressed, 1 }, { Act::ReleaseIn(), S::Hot, 1 } } },
        { "SpaceClicksOnRelease",
            { { Act::Focus(), S::Focused, 0 }, { Act::KeyDown(32), S::Pressed, 0 },
                { Act::KeyDown(32), S::Pressed, 0 }, { Act::KeyUp(32), S::Focused, 1 } } },
        { "AccessKeyCancelsHeldSpace",
            { { Act::Focus(), S::Focused, 0 }, { Act::KeyDown(32), S::Pressed, 0 },
                { Act::AccessKey(), S::Focused, 0 }, { Act::KeyUp(32), S::Focused, 0 } } },
        { "AccessKeyCancelsHeldSpaceUnderPointer",
            { { Act::MoveIn(), S::Hot, 0 }, { Act::Focus(), S::Hot, 0 }, { Act::KeyDown(32), S::Pressed, 0 },
                { Act::AccessKey(), S::Hot, 0 }, { Act::KeyUp(32), S::Hot, 0 } } },
        { "SpaceIgnoredWhileLeftButtonHeld",
            { { Act::MoveIn(), S::Hot, 0 }, { Act::Press(), S::Pressed, 0 },
                { Act::KeyDown(32), S::Pressed, 0 }, { Act::KeyUp(32), S::Pressed, 0 },
                { Act::ReleaseIn(), S::Hot, 1 } } },
        { "MoveDuringSpaceKeepsLook",
            { { Act::Focus(), S::Focused, 0 }, { Act::KeyDown(32), S::Pressed, 0 },
                { Act::MoveIn(), S::Pressed, 0 }, { Act::MoveOut(), S::Pressed, 0 },
                { Act::KeyUp(32), S::Focused, 1 } } },
        { "EnterRepeatsWithoutLookChange",
            { { Act::Focus(), S::Focused, 0 }, { Act::KeyDown(13), S::Focused, 1 },
                { Act::KeyDown(13), S::Focused, 2 }, { Act::KeyDown(13), S::Focused, 3 },
                { Act::KeyUp(13), S::Focused, 3 } } },
        { "ArrowKeysKeepLook",
            { { Act::Focus(), S::Focused, 0 }, { Act::KeyDown(37), S::Focused, 0 },
                { Act::KeyDown(40), S::Focused, 0 } } },
        { "AccessKeyClicks", { { Act::AccessKey(), S::Normal, 1 }, { Act::AccessKey(), S::Normal, 2 } } },
        { "LeaveWithoutFocus", { { Act::MoveIn(), S::Hot, 0 }, { Act::Leave(), S::Normal, 0 } } },
        { "LeaveWithFocus",
            { { Act::Focus(), S::Focused, 0 }, { Act::MoveIn(), S::Hot, 0 },
                { Act::Leave(), S::Focused, 0 } } },
        { "LeaveWhilePressedAndArmed",
            { { Act::MoveIn(), S::Hot, 0 }, { Act::Press(), S::Pressed, 0 },
                { Act::Leave(), S::Focused, 0 } } },
        { "LeaveDuringDoubleClickPress",
            { { Act::MoveIn(), S::Hot, 0 }, { Act::Press(), S::Pressed, 0 }, { Act::ReleaseIn(), S::Hot, 1 },
                { Act::DoubleClick(), S::Pressed, 1 }, { Act::Leave(), S::Normal, 1 } } },
        { "FocusGainedAndLost", { { Act::Focus(), S::Focused, 0 }, { Act::Blur(), S::Normal, 0 } } },
        { "FocusLostUnderPointer",
            { { Act::Focus(), S::Focused, 0 }, { Act::MoveIn(), S::Hot, 0 }, { Act::Blur(), S::Hot, 0 } } },
        { "FocusLostDisarmsPress",
            { { Act::MoveIn(), S::Hot, 0 }, { Act::Press(), S::Pressed, 0 }, { Act::Blur(), S::Hot, 0 },
                { Act::ReleaseIn(), S::Hot, 0 } } },
        { "DefaultHint",
            { { Act::Default(true), S::Focused, 0 }, { Act::Focus(), S::Focused, 0 },
                { Act::Blur(), S::Focused, 0 }, { Act::Default(false), S::Normal, 0 } } },
        { "DefaultHintIgnoredUnderPointer",
            { { Act::MoveIn(), S::Hot, 0 }, { Act::Default(true), S::Hot, 0 } } },
        { "DeactivationHidesFocus",
            { { Act::Focus(), S::Focused, 0 }, { Act::Activate(false), S::Normal, 0 },
                { Act::MoveIn(), S::Normal, 0 }, { Act::Activate(true), S::Hot, 0 } } },
        { "ReactivationShowsFocus",
            { { Act::Focus(), S::Focused, 0 }, { Act::Activate(false), S::Normal, 0 },
                { Act::Activate(true), S::Focused, 0 } } },
        { "DeactivationDisarmsPress",
            { { Act::MoveIn(), S::Hot, 0 }, { Act::Press(), S::Pressed, 0 },
                { Act::Activate(false), S::Normal, 0 }, { Act::Activate(true), S::Hot, 0 },
                { Act::ReleaseIn(), S::Hot, 0 } } },
        { "DisableAndReenableUnderPointer",
            { { Act::MoveIn(), S::Hot, 0 }, { Act::Enable(false), S::Disabled, 0 },
                { Act::Enable(true), S::Hot, 0 } } },
        { "ReenableAsDefault",
            { { Act::Default(true), S::Focused, 0 }, { Act::Enable(false), S::Disabled, 0 },
                { Act::Enable(true), S::Focused, 0 } } },
        { "DisabledIgnoresAccessKeyAndLeave",
            { { Act::Enable(false), S::Disabled, 0 }, { Act::AccessKey(), S::Disabled, 0 },
                { Act::Leave(), S::Disabled, 0 }, { Act::Blur(), S::Disabled, 0 },
                { Act::Activate(false), S::Disabled, 0 }, { Act::Activate(true), S::Disabled, 0 } } },
    };
    return sequences;
}

class LookSequence : public ButtonFixture, public ::testing::WithParamInterface<Sequence> { };

TEST_P(LookSequence, LookAndClicksAfterEachStep) {
    Load();
    // Each sequence counts on starting from Normal, so a different look stops the test here.
    ASSERT_EQ(Look(), S::Normal);
    // State carries over from step to step. A failed expectation does not stop the loop, and the
    // trace names the step, counted from 1.
    for (std::size_t i = 0; i < GetParam().Steps.size(); ++i) {
        const Expect& step = GetParam().Steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.Action.Action);
        step.Action.Do(*this);
        EXPECT_EQ(Look(), step.Look);
        EXPECT_EQ(clicks, step.Clicks);
    }
}

INSTANTIATE_TEST_SUITE_P(ButtonLooks, LookSequence, ::testing::ValuesIn(Sequences()),
    [](const ::testing::TestParamInfo<Sequence>& info) { return info.param.Name; });

using ButtonEvents = ButtonFixture;

// The double-click message counts only if the press before it was a left one; otherwise it gives
// neither the event nor the Pressed look.
TEST_F(ButtonEvents, DoubleClickRaisesDblClickOnlyAfterLeftPress) {
    Load();
    host.MouseMove(kInX, kInY);
    host.Send(platform::WM_RBUTTONDOWN, platform::MK_RBUTTON, platform::MakeLParam(kInX, kInY));
    host.DoubleClick(kInX, kInY);
    EXPECT_EQ(dblClicks, 0);
    EXPECT_EQ(Look(), S::Hot);

    // The order in which Windows reports a double click: down, up, double click, up. The second
    // release must not add a click.
    host.MouseDown(kInX, kInY);
    host.MouseUp(kInX, kInY);
    host.DoubleClick(kInX, kInY);
    host.MouseUp(kInX, kInY);
    EXPECT_EQ(dblClicks, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonEvents, OtherButtonsNeitherPressNorClick) {
    Load();
    host.MouseMove(kInX, kInY);
    host.Send(platform::WM_RBUTTONDOWN, platform::MK_RBUTTON, platform::MakeLParam(kInX, kInY));
    EXPECT_EQ(Look(), S::Hot);
    host.Send(platform::WM_RBUTTONUP, 0, platform::MakeLParam(kInX, kInY));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonEvents, ArrowKeysMoveFocusBackwardAndForward) {
    Load();
    // Left (37) and up (38) move the focus back, right (39) and down (40) move it on; true stands
    // for forward.
    for (int key : { 37, 38, 39, 40 })
        host.Send(WM_KEYDOWN, static_cast<platform::WPARAM>(key));
    EXPECT_EQ(host.FocusMoves(), (std::vector<bool> { false, false, true, true }));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonEvents, MouseMoveRaisedWithArgumentsOnlyWhileActiveAndSpaceUp) {
    Load();
    // (64, 28) is the last pixel of a 65 by 29 area. The flag bits are split up: the mouse button
    // goes to Button and the Shift key to Shift.
    host.MouseMove(64, 28, platform::MK_LBUTTON | platform::MK_SHIFT);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].Button, platform::vbLeftButton);
    EXPECT_EQ(moves[0].Shift, platform::vbShiftMask);
    EXPECT_EQ(moves[0].X, 64.0f);
    EXPECT_EQ(moves[0].Y, 28.0f);

    // The far edges count as inside.
    host.MouseMove(65, 29);
    EXPECT_EQ(Look(), S::Hot);
    host.MouseMove(66, 29);
    EXPECT_EQ(Look(), S::Normal);
    // A move outside raises the event too, so the three moves so far all count.
    EXPECT_EQ(moves.size(), 3u);

    // One move with space held and one on an inactive form, each ignored for its own reason: space
    // is released before the form is deactivated.
    host.Send(WM_KEYDOWN, 32);
    host.MouseMove(kInX, kInY);
    host.Send(WM_KEYUP, 32);
    host.ActivateParent(false);
    host.MouseMove(kInX, kInY);
    EXPECT_EQ(moves.size(), 3u);
}

// A leave request is used up when its message is sent, so each move inside asks again. The third
// move is outside and asks for nothing, which makes 2.
TEST_F(ButtonEvents, EveryMoveInsideRequestsALeaveMessage) {
    Load();
    host.MouseMove(kInX, kInY);
    host.MouseMove(kInX + 1, kInY);
    host.MouseMove(kOutX, kInY);
    EXPECT_EQ(host.MouseLeaveRequests(), 2);
}

// Disabling fixes the look but does not silence the event: the handler still gets 0 for
// deactivation and 1 for activation.
TEST_F(ButtonEvents, FormActivateReportsActivationEvenWhenDisabled) {
    Load();
    button->SetEnabled(false);
    host.ActivateParent(false);
    host.ActivateParent(true);
    EXPECT_EQ(activations, (std::vector<std::int32_t> { 0, 1 }));
    EXPECT_EQ(Look(), S::Disabled);
}

TEST_F(ButtonEvents, NoLookChangeOrClickBeforeFirstActivation) {
    // Not Load, which would also activate the form. Input that comes before the first activation
    // raises neither Click nor the move event.
    button->ReadProperties({});
    host.MouseMove(kInX, kInY);
    host.MouseDown(kInX, kInY);
    host.MouseUp(kInX, kInY);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(moves.empty());
}

TEST_F(ButtonEvents, AccessKeyYieldsBeforeClick) {
    Load();
    // -1 tells a handler that never ran from one that ran without a yield before it, which would
    // give 0.
    int yieldsAtClick = -1;
    button->Click = [&] { yieldsAtClick = host.DoEventsCalls(); };
    button->UserControl_AccessKeyPress('o');
    EXPECT_EQ(yieldsAtClick, 1);
}

TEST_F(ButtonEvents, ClickHandlerSeesFlagsThatTheReleaseClearsAfterwards) {
    Load();
    host.MouseMove(kInX, kInY);
    host.MouseDown(kInX, kInY);
    // While the handler pumps events the pointer leaves and comes back: the press is still
    // armed, so the look is Pressed; after the release has finished it is disarmed.
    button->Click = [&] {
        ++clicks;
        // Runs inside the DoEvents call below, so both moves reach the button while its Click is
        // still being raised.
        host.OnDoEvents = [&] {
            host.MouseMove(kOutX, kInY);
            host.MouseMove(kInX, kInY);
        };
        host.DoEvents();
        host.OnDoEvents = nullptr;
        EXPECT_EQ(Look(), S::Pressed);
    };
    host.MouseUp(kInX, kInY);
    EXPECT_EQ(clicks, 1);
    // The same two moves as in the handler now give Hot, which shows that the press is disarmed
    // after Click returns and not before.
    host.MouseMove(kOutX, kInY);
    host.MouseMove(kInX, kInY);
    EXPECT_EQ(Look(), S::Hot);
}

// The running handler belongs to the button it destroys. The button must therefore keep the
// handler alive for the length of the call and use none of its own members once the call returns.
TEST_F(ButtonEvents, HandlerMayDestroyTheButton) {
    Load();
    auto destroy = [this] { button.reset(); };
    struct Case {
        const char* Name;
        // Arm brings the button to the point where the single action in Fire raises the event.
        std::function<void()> Arm;
        std::function<void()> Fire;
    };
    const Case cases[] = {
        { "release", [&] { host.MouseDown(kInX, kInY); }, [&] { host.MouseUp(kInX, kInY); } },
        { "space", [&] { host.Send(WM_KEYDOWN, 32); }, [&] { host.Send(WM_KEYUP, 32); } },
        { "access key", [] {}, [&] { button->UserControl_AccessKeyPress('o'); } },
        { "deactivation", [] {}, [&] { host.ActivateParent(false); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs its own button, as the case before ended with its button destroyed.
        // Attach then routes the host's messages to the new one.
        button = std::make_unique<ccXPButton>(host);
        host.Attach(*button);
        Load();
        host.MouseMove(kInX, kInY);
        button->Click = destroy;
        // Assigned after Load, because Load activates the form and the handler would already
        // destroy the button there.
        button->FormActivate = [&](std::int32_t&) { destroy(); };
        c.Arm();
        c.Fire();
        EXPECT_EQ(button, nullptr);
        // The parent's hook went with the button.
        host.ActivateParent(true);
    }
}

// Assigning to Click from inside the handler replaces the function that is running, so the call
// must not depend on the stored one. The first Enter counts in clicks, the second in the new
// handler.
TEST_F(ButtonEvents, HandlerMayReplaceItself) {
    Load();
    int second = 0;
    button->Click = [&] {
        ++clicks;
        button->Click = [&] { ++second; };
    };
    host.Send(WM_KEYDOWN, 13);
    host.Send(WM_KEYDOWN, 13);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(second, 1);
}

} // namespace
} // namespace buttontest
