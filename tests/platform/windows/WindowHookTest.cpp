/*
 * Hooks windows and checks in what order a message reaches the hook targets and the window's own
 * procedure. Before-calls run from the newest hook to the oldest, then the own procedure, then the
 * after-calls in reverse. A before-call can mark the message handled, which ends it there with the
 * target's result. All parties write to one log, which the tests compare as a whole. The later
 * tests destroy a hook or the window, also in the middle of a message.
 */
#include "Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Records every call as "<who>:<message>" in one shared log.
struct Recorder : SubclassTarget {
    Recorder(std::string name, std::vector<std::string>& log)
        : Name(std::move(name))
        , Log(log) { }
    void zSubclass_Proc(bool bBefore, bool& bHandled, LRESULT& lReturn, HWND, std::uint32_t& uMsg, WPARAM&,
        LPARAM&) override {
        // Logged before anything else, so the entry exists even when OnCall destroys the window or
        // the hook.
        Log.push_back(Name + (bBefore ? ":before:" : ":after:") + std::to_string(uMsg));
        // HandleMessage starts at 0, which matches none of the messages sent here, so a recorder
        // handles nothing unless told to.
        if (bBefore && uMsg == HandleMessage) {
            bHandled = true;
            lReturn = 77;
        }
        if (OnCall)
            OnCall(uMsg);
    }
    std::string Name;
    std::vector<std::string>& Log;
    std::uint32_t HandleMessage = 0;
    std::function<void(std::uint32_t)> OnCall;
};

class HookOrder : public testing::Test {
protected:
    HookOrder() {
        window.SetProc([this](HWND, std::uint32_t msg, WPARAM, LPARAM) -> LRESULT {
            log.push_back("own:" + std::to_string(msg));
            // Differs from the recorder's 77, so the result of SendMessage tells who answered.
            return 5;
        });
    }
    std::vector<std::string> log;
    // Declared after log and destroyed before it, because the window's procedure writes to log.
    Window window;
};

TEST_F(HookOrder, HandledBeforeMessageNeverReachesTheOwnProc) {
    Recorder target("hook", log);
    target.HandleMessage = WM_MOUSEMOVE;
    WindowHook hook;
    // The first list names the messages for before-calls, the second those for after-calls.
    ASSERT_TRUE(hook.Hook(window.Handle(), { WM_MOUSEMOVE, WM_TIMER }, {}, target));
    EXPECT_EQ(window.SendMessage(WM_MOUSEMOVE, 0, 0), 77);
    EXPECT_EQ(log, (std::vector<std::string> { "hook:before:512" }));
    log.clear();
    // Listed but not marked handled: the own proc still runs and gives the result.
    EXPECT_EQ(window.SendMessage(WM_TIMER, 1, 0), 5);
    EXPECT_EQ(log, (std::vector<std::string> { "hook:before:275", "own:275" }));
}

TEST_F(HookOrder, AfterMessageReachesTheOwnProcFirst) {
    Recorder target("hook", log);
    WindowHook hook;
    ASSERT_TRUE(hook.Hook(window.Handle(), { WM_LBUTTONDOWN }, { WM_SIZE, WM_LBUTTONDOWN }, target));
    EXPECT_EQ(window.SendMessage(WM_SIZE, 0, 0), 5);
    EXPECT_EQ(window.SendMessage(WM_PAINT, 0, 0), 5); // on neither list
    EXPECT_EQ(window.SendMessage(WM_LBUTTONDOWN, 0, 0), 5);
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "own:5", "hook:after:5", "own:15", "hook:before:513", "own:513", "hook:after:513" }));
}

TEST_F(HookOrder, NewestHookIsOutermost) {
    Recorder first("first", log), second("second", log);
    WindowHook a, b;
    ASSERT_TRUE(a.Hook(window.Handle(), { WM_TIMER }, { WM_TIMER }, first));
    ASSERT_TRUE(b.Hook(window.Handle(), { WM_TIMER }, { WM_TIMER }, second));
    // The second hook wraps the first, so its calls open and close the log.
    window.SendMessage(WM_TIMER, 0, 0);
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "second:before:275", "first:before:275", "own:275", "first:after:275", "second:after:275" }));
}

TEST_F(HookOrder, UnhookCleanly) {
    Recorder target("hook", log);
    {
        WindowHook scoped;
        ASSERT_TRUE(scoped.Hook(window.Handle(), { WM_TIMER }, {}, target));
        // One WindowHook object holds one hook at a time; the refused call leaves the first in
        // place.
        EXPECT_FALSE(scoped.Hook(window.Handle(), { WM_TIMER }, {}, target)); // already in use
    } // destroyed: unhooks itself
    WindowHook hook;
    ASSERT_TRUE(hook.Hook(window.Handle(), { WM_TIMER }, {}, target));
    hook.Unhook();
    hook.Unhook(); // twice is harmless
    EXPECT_FALSE(hook.IsHooked());
    window.SendMessage(WM_TIMER, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string> { "own:275" }));
    // A hook can be installed again after unhooking.
    EXPECT_TRUE(hook.Hook(window.Handle(), { WM_TIMER }, {}, target));
    EXPECT_FALSE(hook.Hook(0, {}, {}, target));
}

TEST_F(HookOrder, HookRemovedWhileItsMessageRunsIsNotCalledAfterwards) {
    Recorder target("hook", log);
    auto hook = std::make_unique<WindowHook>();
    ASSERT_TRUE(hook->Hook(window.Handle(), { WM_SIZE }, { WM_SIZE }, target));
    // The own proc destroys the hook in the middle of the message.
    window.SetProc([&](HWND, std::uint32_t msg, WPARAM, LPARAM) -> LRESULT {
        log.push_back("own:" + std::to_string(msg));
        hook.reset();
        return 9;
    });
    EXPECT_EQ(window.SendMessage(WM_SIZE, 0, 0), 9);
    EXPECT_EQ(log, (std::vector<std::string> { "hook:before:5", "own:5" }));
}

TEST(HookLifetime, WindowDestroyedFirstLeavesTheHookUnhooked) {
    std::vector<std::string> log;
    Recorder target("hook", log);
    WindowHook hook;
    HWND handle = 0;
    {
        Window window;
        // Kept apart from the window so that it can be looked up after the window is gone.
        handle = window.Handle();
        ASSERT_TRUE(hook.Hook(handle, { WM_TIMER }, {}, target));
    }
    EXPECT_FALSE(hook.IsHooked());
    EXPECT_EQ(Window::FromHandle(handle), nullptr);
    // The window no longer exists, so this must do nothing.
    hook.Unhook();
}

TEST(HookLifetime, WindowDestroyedByABeforeHandlerStopsTheMessage) {
    std::vector<std::string> log;
    Recorder target("hook", log);
    auto window = std::make_unique<Window>();
    window->SetProc([&](HWND, std::uint32_t, WPARAM, LPARAM) -> LRESULT {
        log.push_back("own");
        return 0;
    });
    WindowHook hook;
    ASSERT_TRUE(hook.Hook(window->Handle(), { WM_CANCELMODE }, {}, target));
    // Runs inside SendMessage: the window is deleted while its own message is still being passed
    // on, so neither the procedure nor the hook may be reached through it afterwards.
    target.OnCall = [&](std::uint32_t) { window.reset(); };
    window->SendMessage(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string> { "hook:before:31" }));
    EXPECT_FALSE(hook.IsHooked());
}

} // namespace
