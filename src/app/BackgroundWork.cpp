#include "BackgroundWork.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

namespace app {

namespace {

// A thread that runs one piece of work at a time, handed to it by the window's thread, and
// says when each is done through its own state, so that the caller may return as soon as it
// sees the work done.
class Worker {
public:
    // Throws std::system_error when no thread can be had.
    Worker()
        : thread_([this](const std::stop_token& stop) { Serve(stop); }) { }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            thread_.request_stop();
        }
        wake_.notify_all();
    } // the thread is joined here

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs work, which must stay alive until Finished(); dispatcher (if any) is woken then.
    void Start(const std::function<void()>& work, QAbstractEventDispatcher* dispatcher) {
        {
            std::lock_guard lock(mutex_);
            work_ = &work;
            dispatcher_ = dispatcher;
            finished_ = false;
        }
        wake_.notify_all();
    }

    // Whether the work has ended, waiting at most wait for it.
    bool WaitFor(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, wait, [this] { return finished_; });
    }
    bool Finished() {
        std::lock_guard lock(mutex_);
        return finished_;
    }

private:
    void Serve(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return work_ != nullptr || stop.stop_requested(); });
            if (work_ == nullptr)
                return;
            const std::function<void()>* work = std::exchange(work_, nullptr);
            lock.unlock();
            (*work)();
            lock.lock();
            finished_ = true;
            done_.notify_all();
            // Ends the wait for events in RunAndWait, even one that has not started yet.
            if (dispatcher_ != nullptr)
                dispatcher_->wakeUp();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void()>* work_ = nullptr;
    QAbstractEventDispatcher* dispatcher_ = nullptr;
    bool finished_ = false;
    std::jthread thread_; // last: it starts once the rest is ready
};

// The kept thread, started on first use (throws std::system_error when it cannot be). Used
// from the window's thread only, as is keptBusy.
Worker& KeptWorker() {
    static const std::unique_ptr<Worker> kept = std::make_unique<Worker>();
    return *kept;
}
bool keptBusy = false;

} // namespace

bool BackgroundWork::DeferWhileBusy(std::function<void()> action) {
    if (!Busy())
        return false;
    deferred_.push_back(std::move(action));
    return true;
}

void BackgroundWork::RunAndWait(const std::function<void()>& body, bool userInput) {
    ++depth_;
    struct EndOnExit {
        BackgroundWork& Work;
        ~EndOnExit() { Work.Ended(); }
    } end { *this };

    std::unique_ptr<Worker> own;
    Worker* worker = nullptr;
    try {
        if (keptBusy) {
            own = std::make_unique<Worker>();
            worker = own.get();
        } else {
            worker = &KeptWorker();
        }
    } catch (const std::system_error&) {
        body(); // no thread to be had: the work runs here, as short work seems to
        return;
    }
    struct Using {
        bool Kept;
        explicit Using(bool kept)
            : Kept(kept) {
            if (Kept)
                keptBusy = true;
        }
        ~Using() {
            if (Kept)
                keptBusy = false;
        }
        Using(const Using&) = delete;
        Using& operator=(const Using&) = delete;
    } using_ { !own };

    QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
    worker->Start(body, dispatcher);
    if (worker->WaitFor(QuietWait))
        return;
    if (dispatcher == nullptr) {
        while (!worker->WaitFor(QuietWait)) { }
        return;
    }
    const QEventLoop::ProcessEventsFlags flags = userInput
        ? QEventLoop::WaitForMoreEvents
        : QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents;
    while (!worker->Finished())
        QCoreApplication::processEvents(flags);
    // The input held back meanwhile waits for the event loop's next pass: make sure one comes.
    dispatcher->wakeUp();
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
