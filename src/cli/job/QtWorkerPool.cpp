#include "QtWorkerPool.h"

#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace cli {

namespace {

// Image conversions keep a few rows on the stack; Qt's default would be the system's 8 MB of
// address space.
constexpr unsigned PoolStackBytes = 512 * 1024;
// A thread that has not run by then is taken as not started; one that merely ran late serves
// the pool all the same.
constexpr auto LongestStartWait = std::chrono::seconds(2);

struct Started {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Running = false;
};

} // namespace

bool StartQtWorkerThread() {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool == nullptr)
        return true;
    pool->setMaxThreadCount(1);
    pool->setStackSize(PoolStackBytes);
    pool->setExpiryTimeout(-1); // never ended, so never started again
    auto started = std::make_shared<Started>(); // a task that runs late finds it still there
    pool->start([started] {
        std::lock_guard lock(started->Mutex);
        started->Running = true;
        started->Changed.notify_all();
    });
    std::unique_lock lock(started->Mutex);
    return started->Changed.wait_for(lock, LongestStartWait, [&] { return started->Running; });
}

} // namespace cli
