// A picture's bands decoded ahead of their reader on a few threads, and handed to the reader in
// order. Internal to the readers whose bands can be decoded apart (TIFF strips and tiles).
//
// Each thread decodes with a source of its own, since a codec library's handle is not shared
// between threads. The reader decodes a band itself, with its own source, when no thread has
// taken it yet: where no thread starts, or none gets a source, every band is still decoded,
// in the same way. A band's result depends on the band alone, so which thread decoded it
// never shows. Bands after a failed one are not decoded.
#pragma once

#include "PlatformNames.h"
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pictures {

class BandSource {
public:
    virtual ~BandSource() = default;
    // Decodes band into out (the queue's band bytes). False with message on failure.
    // std::bad_alloc when memory could not be had.
    virtual bool Decode(int band, unsigned char* out, std::string& message) = 0;
};

class BandQueue {
public:
    // Makes a source for one thread; null when none can be had. Called on that thread, by
    // several threads at once.
    using SourceMaker = std::function<std::unique_ptr<BandSource>()>;

    // own (which must outlive the queue) is the reader's source. slots bands are held at once,
    // the reader's among them; up to threads threads (at most slots - 1) decode ahead.
    // std::bad_alloc when the slots' memory cannot be had.
    BandQueue(
        BandSource& own, SourceMaker makeSource, int bands, std::size_t bandBytes, int slots, int threads);
    ~BandQueue();
    BandQueue(const BandQueue&) = delete;
    BandQueue& operator=(const BandQueue&) = delete;

    // The decoded bytes of band, which stay until the next call; bands are asked for in
    // increasing order. Null when the band failed (message then says why); std::bad_alloc when
    // its memory could not be had.
    const unsigned char* Get(int band, std::string& message);

private:
    enum class State { Empty, Decoding, Ready, Failed, NoMemory };
    struct Slot {
        int Band = -1;
        State Now = State::Empty;
        std::string Message;
        // Left unset until a band is decoded into it, so that pages no band reaches are never
        // touched.
        std::unique_ptr<unsigned char[]> Bytes;
    };

    void Work();
    // Decodes band into its slot with source; called without the lock held.
    void DecodeInto(BandSource& source, int band, std::unique_lock<std::mutex>& lock);

    BandSource& own_;
    const SourceMaker makeSource_; // called by several threads at once
    const int bands_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int nextToTake_ = 0;
    int held_ = 0; // the reader's band: the slots of the bands before it are free
    int failedAt_; // the first band that failed; none is taken after it
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace pictures
