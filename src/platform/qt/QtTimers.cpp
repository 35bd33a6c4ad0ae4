#include "QtTimers.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <iterator>

namespace platform {

namespace {
// A tick handler may stop its own timer (or destroy the host); the QTimer is then still
// inside its timeout emission, so it is stopped now and deleted once control is back in
// the event loop.
void Retire(QTimer* timer) {
    timer->stop();
    timer->deleteLater();
}
} // namespace

QtTimers::~QtTimers() {
    for (auto& entry : timers_)
        Retire(entry.second);
}

void QtTimers::StartTimer(HWND window, std::uintptr_t id, std::uint32_t milliseconds) {
    int period = static_cast<int>(std::clamp<std::uint32_t>(milliseconds, 1, INT_MAX));
    auto key = std::make_pair(window, id);
    auto it = timers_.find(key);
    if (it == timers_.end()) {
        auto* timer = new QTimer;
        timer->setTimerType(Qt::PreciseTimer);
        // The tick looks the window up by handle: a window that is gone gets nothing.
        QObject::connect(timer, &QTimer::timeout, [window, id] {
            if (Window* w = Window::FromHandle(window))
                w->SendMessage(WM_TIMER, id, 0);
        });
        it = timers_.emplace(key, timer).first;
    }
    it->second->start(period);
}

void QtTimers::StopTimer(HWND window, std::uintptr_t id) {
    auto it = timers_.find({ window, id });
    if (it == timers_.end())
        return;
    Retire(it->second);
    timers_.erase(it);
}

void QtTimers::StopAllTimers(HWND window) {
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->first.first == window) {
            Retire(it->second);
            it = timers_.erase(it);
        } else {
            it = std::next(it);
        }
    }
}

bool QtTimers::IsRunning(HWND window, std::uintptr_t id) const {
    auto it = timers_.find({ window, id });
    return it != timers_.end() && it->second->isActive();
}

} // namespace platform
