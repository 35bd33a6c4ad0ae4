/*
 * Spreads colour conversion over helper threads fed from one queue, or does it on the caller's
 * thread when there are no helpers. Convert() queues a band, Work() takes and converts it, and
 * Finish() waits for the last one. The queue, busy_ and stopping_ are shared under mutex_, and
 * changed_ signals both new and finished work.
 */
#include "ColourWorkers.h"

#include "UsableCpus.h"

#include <algorithm>
#include <system_error>

namespace pictures {

namespace {

// Below this a helper costs more than it saves.
constexpr std::uint64_t FewestPixels = std::uint64_t { 1 } << 20;

} // namespace

ColourWorkers::ColourWorkers(const ColourConversion& colours, std::uint64_t pixels)
    : colours_(colours) {
    if (!colours.Costly() || pixels < FewestPixels)
        return;
    // The decoding keeps one core; the others convert.
    const int count = platform::UsableCpus() - 1;
    try {
        // One usable core gives a count of 0, so no helper starts.
        helpers_.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            helpers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // as many as started; with none, the bands are converted at once
    }
}

ColourWorkers::~ColourWorkers() {
    Finish();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& helper : helpers_)
        helper.join();
}

void ColourWorkers::Convert(std::uint32_t* first, std::size_t count) {
    if (helpers_.empty()) {
        colours_.Apply(first, count);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back({ first, count });
    }
    changed_.notify_one();
}

void ColourWorkers::Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return waiting_.empty() && busy_ == 0; });
}

void ColourWorkers::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        // Tests the queue rather than stopping_, so bands still waiting are converted before a
        // helper leaves.
        if (waiting_.empty())
            return;
        const Band band = waiting_.front();
        waiting_.pop_front();
        // Counted under the same lock as the removal, so Finish() cannot miss a band in progress.
        ++busy_;
        lock.unlock();
        colours_.Apply(band.First, band.Count);
        lock.lock();
        --busy_;
        // Wakes all, since a single wake could reach an idle helper instead of Finish().
        changed_.notify_all();
    }
}

} // namespace pictures
