// Numbered window timers on Qt's event loop: one single QTimer per (window, id). Each tick is
// sent as WM_TIMER (id in wParam) through the window's SendMessage, so its hooks see it.
#pragma once

#include "Window.h"

#include <cstdint>
#include <map>
#include <utility>

class QTimer;

namespace platform {

class QtTimers : public TimerService {
public:
    QtTimers() = default;
    ~QtTimers() override;
    QtTimers(const QtTimers&) = delete;
    QtTimers& operator=(const QtTimers&) = delete;

    // Starting a running id restarts it with the new period. Periods are milliseconds; 0
    // counts as 1 so that a timer never spins within one pass of the event loop.
    void StartTimer(HWND window, std::uintptr_t id, std::uint32_t milliseconds) override;
    void StopTimer(HWND window, std::uintptr_t id) override;
    void StopAllTimers(HWND window) override;

    bool IsRunning(HWND window, std::uintptr_t id) const;

private:
    std::map<std::pair<HWND, std::uintptr_t>, QTimer*> timers_;
};

} // namespace platform
