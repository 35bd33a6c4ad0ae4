#include "ZoomedViewWorker.h"

#include <system_error>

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

void ZoomedViewWorker::Make(Work& work) {
    for (const platform::Rect& area : work.Areas) {
        // Two threads keep well ahead of a run and leave it most of the memory's bandwidth. An
        // area without the memory for it comes back as a null image.
        QImage made(area.Width(), area.Height(), QImage::Format_RGB32);
        if (!made.isNull() && !RenderZoomed(*work.Picture, work.Mapping, area, made, {}, 2))
            made = QImage();
        work.Made.push_back(std::move(made));
    }
}

void ZoomedViewWorker::Start(Work work) {
    reads_ = work.Reads;
    busy_ = true;
    if (!thread_.joinable()) {
        try {
            thread_ = std::jthread([this](const std::stop_token& stop) { Serve(stop); });
        } catch (const std::system_error&) {
            // No thread to be had: the work is done here and now.
            Make(work);
            std::lock_guard lock(mutex_);
            made_ = std::move(work);
            return;
        }
    }
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(work);
    }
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
        Make(work);
        lock.lock();
        made_ = std::move(work);
        wake_.notify_all();
    }
}

} // namespace app
