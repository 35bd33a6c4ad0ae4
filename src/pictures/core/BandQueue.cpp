/*
 * Decodes bands ahead of a reader on several threads, into a ring of slots where band b uses slot
 * b modulo the slot count. Workers and reader claim bands from one shared counter, under one
 * mutex, and a single condition variable announces every change. The reader must ask for bands in
 * ascending order without skipping any, and a returned buffer lasts only until the next Get.
 */
#include "BandQueue.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

namespace pictures {

BandQueue::BandQueue(
    BandSource& own, SourceMaker makeSource, int bands, std::size_t bandBytes, int slots, int threads)
    : own_(own)
    , makeSource_(std::move(makeSource))
    , bands_(bands)
    , slots_(static_cast<std::size_t>(std::max(1, slots)))
    , failedAt_(INT_MAX) {
    for (Slot& slot : slots_)
        slot.Bytes = std::make_unique_for_overwrite<unsigned char[]>(bandBytes);
    // One slot stays with the reader, so more workers than the remaining slots could not all be
    // busy. With 8 threads, 4 slots and 3 bands, min(8, 3, 2) starts 2; with one slot none start
    // and Get decodes every band.
    const int wanted = std::min({ threads, static_cast<int>(slots_.size()) - 1, bands - 1 });
    try {
        for (int i = 0; i < wanted; ++i)
            threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // The threads that started do the work; the reader decodes what they do not take.
    }
}

BandQueue::~BandQueue() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so a worker cannot miss the wake-up between testing the flag and
        // going to sleep. A worker in the middle of a band finishes it before it stops.
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

// Entered and left with the lock held, but decodes without it. The slot is marked Decoding before
// the unlock, which keeps the reader off its buffer.
void BandQueue::DecodeInto(BandSource& source, int band, std::unique_lock<std::mutex>& lock) {
    Slot& slot = slots_[static_cast<std::size_t>(band) % slots_.size()];
    slot.Band = band;
    slot.Now = State::Decoding;
    std::string message;
    State result = State::Failed;
    lock.unlock();
    try {
        result = source.Decode(band, slot.Bytes.get(), message) ? State::Ready : State::Failed;
    } catch (...) {
        // Memory, the only thing a decoder throws for, is reported by the reader.
        result = State::NoMemory;
    }
    lock.lock();
    slot.Now = result;
    slot.Message = std::move(message);
    // Keeps the lowest failed band: workers take nothing after it, while the bands before it can
    // still be delivered.
    if (result != State::Ready)
        failedAt_ = std::min(failedAt_, band);
    changed_.notify_all();
}

void BandQueue::Work() {
    std::unique_ptr<BandSource> source;
    try {
        source = makeSource_();
    } catch (...) {
        // An exception leaving a thread's function would end the program.
        return; // without a source this thread has nothing to do
    }
    if (!source)
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    const auto free = [this] {
        // With 4 slots and band 5 held, bands up to 8 may be taken; band 9 would overwrite slot 1,
        // which the reader is using.
        return nextToTake_ < bands_ && nextToTake_ < failedAt_
            && nextToTake_ < held_ + static_cast<int>(slots_.size());
    };
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || free(); });
        if (stopping_)
            return;
        DecodeInto(*source, nextToTake_++, lock);
    }
}

const unsigned char* BandQueue::Get(int band, std::string& message) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Moving held_ on releases the previous band's slot to the workers.
    held_ = band;
    changed_.notify_all();
    // If no worker has claimed this band, the reader decodes it with its own source rather than
    // wait, so progress never depends on a worker having started.
    if (nextToTake_ == band)
        DecodeInto(own_, nextToTake_++, lock);
    Slot& slot = slots_[static_cast<std::size_t>(band) % slots_.size()];
    changed_.wait(lock, [&] { return slot.Band == band && slot.Now != State::Decoding; });
    // Running out of memory on a worker is thrown here, on the reader's thread, where the caller
    // can catch it.
    if (slot.Now == State::NoMemory)
        throw std::bad_alloc();
    if (slot.Now == State::Failed) {
        message = slot.Message;
        return nullptr;
    }
    return slot.Bytes.get();
}

} // namespace pictures
