// Windows with a message procedure, per-window hooks and numbered timers.
//
// A message sent to a window passes its hooks, the most recently installed first. A hook
// hands a message on its before-list to its target ahead of the inner chain; when the
// target marks it handled the message stops there and the target's lReturn is the result.
// Otherwise the inner chain (older hooks, then the window's own procedure) runs, and a
// message on the hook's after-list then reaches the target too. A message on neither list
// goes straight on.
#pragma once

#include "Messages.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

using HWND = std::intptr_t; // 0 is no window

using WindowProc = std::function<LRESULT(HWND, std::uint32_t, WPARAM, LPARAM)>;

// Starts and stops the numbered timers of windows; the host that owns the event loop (or a
// test clock) implements it and delivers each tick as WM_TIMER with the id in wParam.
class TimerService {
public:
    virtual ~TimerService() = default;
    virtual void StartTimer(HWND window, std::uintptr_t id, std::uint32_t milliseconds) = 0;
    virtual void StopTimer(HWND window, std::uintptr_t id) = 0;
    // Stops every timer of a window that is going away.
    virtual void StopAllTimers(HWND window) = 0;
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return handle_; }
    // The live window of a handle, or nullptr once it is destroyed.
    static Window* FromHandle(HWND handle);

    // The window's own handling, innermost in the chain. Without one, messages return 0.
    void SetProc(WindowProc proc) { proc_ = std::move(proc); }

    LRESULT SendMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam);

    // Numbered timers: starting a running id restarts it with the new period. Without a
    // timer service both return false.
    void SetTimerService(TimerService* service) { timers_ = service; }
    bool SetTimer(std::uintptr_t id, std::uint32_t milliseconds);
    bool KillTimer(std::uintptr_t id);

private:
    friend class WindowHook;
    LRESULT Dispatch(std::size_t hookIndex, std::uint32_t msg, WPARAM wParam, LPARAM lParam);

    HWND handle_;
    WindowProc proc_;
    TimerService* timers_ = nullptr;
    std::vector<class WindowHook*> hooks_; // oldest first
};

// What a hook hands its messages to. bHandled and lReturn are outputs (only meaningful for
// before-list messages); the message parameters come by reference as the controls declare.
class SubclassTarget {
public:
    virtual ~SubclassTarget() = default;
    virtual void zSubclass_Proc(bool bBefore, bool& bHandled, LRESULT& lReturn, HWND lHWnd,
        std::uint32_t& uMsg, WPARAM& wParam, LPARAM& lParam)
        = 0;
};

// One hook of one window for one target. Unhooks itself on destruction; a hook whose
// window is gone unhooks quietly.
class WindowHook {
public:
    WindowHook() = default;
    ~WindowHook();
    WindowHook(const WindowHook&) = delete;
    WindowHook& operator=(const WindowHook&) = delete;

    // Installs the hook; false when the handle names no window or this hook is in use.
    bool Hook(HWND window, std::vector<std::uint32_t> before, std::vector<std::uint32_t> after,
        SubclassTarget& target);
    void Unhook();
    bool IsHooked() const { return window_ != 0; }
    HWND Hooked() const { return window_; }

private:
    friend class Window;
    HWND window_ = 0;
    SubclassTarget* target_ = nullptr;
    std::vector<std::uint32_t> before_;
    std::vector<std::uint32_t> after_;
};

} // namespace platform
