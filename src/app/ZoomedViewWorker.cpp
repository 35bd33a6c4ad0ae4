#include "ZoomedViewWorker.h"

namespace app {

ZoomedViewWorker::~ZoomedViewWorker() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        thread_.request_stop();
    }
    wake_.notify_all();
} // the thread is joined here, its work done

bool ZoomedViewWorker::Reads(const platform::Rect& area) const {
    for (const platform::Rect& read : reads_)
        if (!read.Intersected(area).IsEmpty())
            return true;
    return false;
}

void ZoomedViewWorker::Start(Work work) {
    reads_ = work.Reads;
    busy_ = true;
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(work);
    }
    if (!thread_.joinable())
        thread_ = std::jthread([this](const std::stop_token& stop) { Serve(stop); });
    wake_.notify_all();
}

void ZoomedViewWorker::Wait() {
    if (!busy_)
        return;
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return made_.has_value(); });
}

std::optional<ZoomedViewWorker::Work> ZoomedViewWorker::Take() {
    if (!busy_)
        return std::nullopt;
    std::optional<Work> work;
    {
        std::lock_guard lock(mutex_);
        if (!made_)
            return std::nullopt;
        work.swap(made_);
    }
    busy_ = false;
    reads_.clear();
    return work;
}

void ZoomedViewWorker::Serve(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return pending_.has_value() || stop.stop_requested(); });
        if (!pending_)
            return;
        Work work = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        for (const platform::Rect& area : work.Areas) {
            QImage made(area.Width(), area.Height(), QImage::Format_RGB32);
            // Two threads keep well ahead of a run and leave it most of the memory's bandwidth.
            RenderZoomed(*work.Picture, work.Mapping, area, made, {}, 2);
            work.Made.push_back(std::move(made));
        }
        lock.lock();
        made_ = std::move(work);
        wake_.notify_all();
    }
}

} // namespace app
