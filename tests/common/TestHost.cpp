/*
 * Stands in for the window system around one control, with everything happening inside the test's
 * own calls. Input methods move the pointer and send a message to the control's window, which
 * Attach must first have tied to the control. Requests from the control, such as repaints, presses
 * and message boxes, are only recorded until the test looks at them or delivers them. Time stands
 * still except in Advance, which fires the timers kept in one map for both windows.
 */
#include "TestHost.h"

#include "Numbers.h"
#include "Twips.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace platform {

TestHost::TestHost(int width, int height, Point clientOrigin)
    : surface_(width, height)
    , origin_(clientOrigin)
    , extentTwips_ { width * TwipsPerPixel, height * TwipsPerPixel } {
    window_.SetTimerService(this);
    parent_.SetTimerService(this);
}

TestHost::~TestHost() {
    // Members go in reverse order, so timers_ is destroyed before the windows; they must not reach
    // this service by then.
    window_.SetTimerService(nullptr);
    parent_.SetTimerService(nullptr);
}

void TestHost::Attach(HostedControl& control) {
    // The control is held by reference, so it must outlive the last message sent to this window.
    window_.SetProc([&control](HWND, std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
        return UserControlWindowProc(control, msg, wParam, lParam);
    });
}

LRESULT TestHost::Send(std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    return window_.SendMessage(msg, wParam, lParam);
}

void TestHost::MouseDown(int x, int y, WPARAM keyState) {
    // The pointer moves before the message goes out, so a handler asking for CursorPos sees the
    // new place. With the origin at (100, 50), a press at (5, 3) puts the pointer at (105, 53).
    cursor_ = ClientToScreen({ x, y });
    Send(WM_LBUTTONDOWN, keyState, MakeLParam(x, y));
}

void TestHost::MouseMove(int x, int y, WPARAM keyState) {
    cursor_ = ClientToScreen({ x, y });
    Send(WM_MOUSEMOVE, keyState, MakeLParam(x, y));
}

void TestHost::MouseUp(int x, int y, WPARAM keyState) {
    cursor_ = ClientToScreen({ x, y });
    Send(WM_LBUTTONUP, keyState, MakeLParam(x, y));
}

void TestHost::DoubleClick(int x, int y) {
    cursor_ = ClientToScreen({ x, y });
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(x, y));
}

void TestHost::Paint() {
    // Cleared first, so that an Invalidate made while painting stays pending.
    repaintPending_ = false;
    Send(WM_PAINT);
}

void TestHost::Invalidate() {
    ++repaintRequests_;
    repaintPending_ = true;
}

void TestHost::Resize(int width, int height) {
    surface_.ResizeKeep(width, height);
    extentTwips_ = { width * TwipsPerPixel, height * TwipsPerPixel };
    Send(WM_SIZE, 0, MakeLParam(width, height));
}

void TestHost::SetExtentTwips(int widthTwips, int heightTwips) {
    // The extent is kept exactly as asked, while the surface gets whole pixels; a change too small
    // to alter the rounded size sends no WM_SIZE.
    extentTwips_ = { widthTwips, heightTwips };
    int width = static_cast<int>(RoundHalfEven(PixelsFromTwips(widthTwips)));
    int height = static_cast<int>(RoundHalfEven(PixelsFromTwips(heightTwips)));
    if (width != surface_.Width() || height != surface_.Height()) {
        surface_.ResizeKeep(width, height);
        Send(WM_SIZE, 0, MakeLParam(width, height));
    }
}

void TestHost::ActivateParent(bool active) {
    parent_.SendMessage(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
}

void TestHost::DeliverInjectedPresses() {
    while (pendingInjected_ > 0) {
        // Counted down before sending, so a handler that calls DoEvents does not get the same
        // press twice. Presses it injects itself are delivered by this loop too.
        --pendingInjected_;
        Point c = ScreenToClient(cursor_);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(c.X, c.Y));
    }
}

void TestHost::DoEvents() {
    ++doEventsCalls_;
    DeliverInjectedPresses();
    if (OnDoEvents)
        OnDoEvents();
}

void TestHost::ShowMessage(const std::string& title, const std::string& text) {
    messages_.push_back(title + "\n" + text);
}

void TestHost::StartTimer(HWND window, std::uintptr_t id, std::uint32_t milliseconds) {
    // Starting a running timer again replaces its period and counts from now: at 30, a period of
    // 50 falls due at 80.
    timers_[{ window, id }] = Timer { milliseconds, now_ + milliseconds };
}

void TestHost::StopTimer(HWND window, std::uintptr_t id) {
    timers_.erase({ window, id });
}

void TestHost::StopAllTimers(HWND window) {
    for (auto it = timers_.begin(); it != timers_.end();)
        it = it->first.first == window ? timers_.erase(it) : std::next(it);
}

bool TestHost::TimerRunning(std::uintptr_t id) const {
    return timers_.count({ window_.Handle(), id }) != 0;
}

std::uint32_t TestHost::TimerPeriod(std::uintptr_t id) const {
    auto it = timers_.find({ window_.Handle(), id });
    return it == timers_.end() ? 0 : it->second.Period;
}

// A timer of 40 ms started at 0 fires at 40 and 80 during Advance(100), and waits for 120. The
// search starts afresh after each tick because a handler may start or stop timers.
void TestHost::Advance(std::uint32_t milliseconds) {
    std::uint64_t end = now_ + milliseconds;
    for (;;) {
        // The earliest due timer; ties go to the lower id, as a message queue would order them.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.Due <= end && (next == timers_.end() || it->second.Due < next->second.Due))
                next = it;
        if (next == timers_.end())
            break;
        now_ = next->second.Due;
        // The key is copied and the next due time set before the message is sent, since the
        // handler may erase this entry or restart it, and its choice must stand.
        auto key = next->first;
        // A zero period would tick forever within one instant; treat it as 1 ms.
        next->second.Due = now_ + std::max<std::uint32_t>(next->second.Period, 1);
        if (Window* w = Window::FromHandle(key.first))
            w->SendMessage(WM_TIMER, key.second, 0);
    }
    now_ = end;
}

} // namespace platform
