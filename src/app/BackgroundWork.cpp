#include "BackgroundWork.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace app {

bool BackgroundWork::DeferWhileBusy(std::function<void()> action) {
    if (!Busy())
        return false;
    deferred_.push_back(std::move(action));
    return true;
}

void BackgroundWork::RunAndWait(const std::function<void()>& body) {
    ++depth_;
    struct EndOnExit {
        BackgroundWork& Work;
        ~EndOnExit() { Work.Ended(); }
    } end { *this };

    QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<bool> finished { false };
    auto worker = [&] {
        body();
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_all();
        // Ends the wait for events below, even one that has not started yet.
        if (dispatcher)
            dispatcher->wakeUp();
    };
    std::jthread thread;
    try {
        thread = std::jthread(worker);
    } catch (const std::system_error&) {
        worker(); // no thread to be had: the work runs here, as short work seems to
        return;
    }
    {
        std::unique_lock lock(mutex);
        done.wait_for(lock, QuietWait, [&] { return finished.load(); });
    }
    if (!finished && dispatcher) {
        while (!finished)
            QCoreApplication::processEvents(
                QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        // The input held back meanwhile waits for the event loop's next pass: make sure one comes.
        dispatcher->wakeUp();
    }
}

void BackgroundWork::Ended() {
    if (--depth_ > 0)
        return;
    std::vector<std::function<void()>> actions;
    actions.swap(deferred_);
    for (std::function<void()>& action : actions)
        QMetaObject::invokeMethod(owner_, std::move(action), Qt::QueuedConnection);
}

} // namespace app
