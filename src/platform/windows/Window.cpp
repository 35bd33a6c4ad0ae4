#include "Window.h"

#include <algorithm>
#include <unordered_map>

namespace platform {

namespace {
std::unordered_map<HWND, Window*>& Registry() {
    static std::unordered_map<HWND, Window*> registry;
    return registry;
}
HWND NextHandle() {
    // Handles are never reused, so a stale handle can never reach a newer window.
    static HWND next = 0x1000;
    return next += 4;
}
bool Listed(const std::vector<std::uint32_t>& list, std::uint32_t msg) {
    return std::find(list.begin(), list.end(), msg) != list.end();
}
} // namespace

Window::Window()
    : handle_(NextHandle()) {
    Registry()[handle_] = this;
}

Window::~Window() {
    for (WindowHook* hook : hooks_) {
        hook->window_ = 0;
        hook->target_ = nullptr;
    }
    if (timers_)
        timers_->StopAllTimers(handle_);
    Registry().erase(handle_);
}

Window* Window::FromHandle(HWND handle) {
    auto it = Registry().find(handle);
    return it == Registry().end() ? nullptr : it->second;
}

LRESULT Window::SendMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    return Dispatch(hooks_.size(), msg, wParam, lParam);
}

LRESULT Window::Dispatch(std::size_t hookIndex, std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    if (hookIndex == 0)
        return proc_ ? proc_(handle_, msg, wParam, lParam) : 0;

    WindowHook* hook = hooks_[hookIndex - 1];
    // Copy what the hook needs: a handler may unhook (and so change hooks_) while it runs.
    SubclassTarget* target = hook->target_;
    bool before = target && Listed(hook->before_, msg);
    bool after = target && Listed(hook->after_, msg);
    HWND self = handle_;

    if (before) {
        bool handled = false;
        LRESULT result = 0;
        std::uint32_t m = msg;
        WPARAM w = wParam;
        LPARAM l = lParam;
        target->zSubclass_Proc(true, handled, result, self, m, w, l);
        if (handled)
            return result;
        if (!FromHandle(self))
            return result;
    }

    // The inner chain: the hooks installed before this one. Recompute the position in case
    // the chain changed during the before-call.
    auto it = std::find(hooks_.begin(), hooks_.end(), hook);
    std::size_t inner = it == hooks_.end() ? std::min(hookIndex - 1, hooks_.size())
                                           : static_cast<std::size_t>(it - hooks_.begin());
    LRESULT result = Dispatch(inner, msg, wParam, lParam);

    // The hook may have been unhooked, or destroyed, by the inner chain: look it up before
    // touching it.
    if (after && FromHandle(self) && std::find(hooks_.begin(), hooks_.end(), hook) != hooks_.end()
        && hook->target_ == target) {
        bool handled = false;
        std::uint32_t m = msg;
        WPARAM w = wParam;
        LPARAM l = lParam;
        target->zSubclass_Proc(false, handled, result, self, m, w, l);
    }
    return result;
}

bool Window::SetTimer(std::uintptr_t id, std::uint32_t milliseconds) {
    if (!timers_)
        return false;
    timers_->StartTimer(handle_, id, milliseconds);
    return true;
}

bool Window::KillTimer(std::uintptr_t id) {
    if (!timers_)
        return false;
    timers_->StopTimer(handle_, id);
    return true;
}

WindowHook::~WindowHook() {
    Unhook();
}

bool WindowHook::Hook(HWND window, std::vector<std::uint32_t> before, std::vector<std::uint32_t> after,
    SubclassTarget& target) {
    if (window_ != 0)
        return false;
    Window* w = Window::FromHandle(window);
    if (!w)
        return false;
    window_ = window;
    target_ = &target;
    before_ = std::move(before);
    after_ = std::move(after);
    w->hooks_.push_back(this);
    return true;
}

void WindowHook::Unhook() {
    if (window_ == 0)
        return;
    if (Window* w = Window::FromHandle(window_)) {
        auto& hooks = w->hooks_;
        hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
    }
    window_ = 0;
    target_ = nullptr;
}

} // namespace platform
