#include "StreamedSketch.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace cli {

namespace {

constexpr int BandRows = 16;
constexpr int RingBands = 4;

// Bands pass from the decoder to the worker in order, and back once sketched.
class BandRing {
public:
    explicit BandRing(int width) {
        for (auto& band : bands_)
            band.Pixels.resize(static_cast<std::size_t>(width) * BandRows);
    }

    struct Band {
        std::vector<std::uint32_t> Pixels;
        int Rows = 0;
    };

    // The decoder's next empty band; null once the worker has stopped.
    Band* Empty() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return filled_ - sketched_ < RingBands || stopped_; });
        return stopped_ ? nullptr : &bands_[filled_ % RingBands];
    }
    void Filled() {
        std::lock_guard lock(mutex_);
        ++filled_;
        changed_.notify_all();
    }
    // The decoder is done: ok tells whether every row arrived.
    void Close(bool ok) {
        std::lock_guard lock(mutex_);
        closed_ = true;
        complete_ = ok;
        changed_.notify_all();
    }

    // The worker's next filled band; null at the end (Complete() then tells how it ended).
    Band* Full() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return sketched_ < filled_ || closed_; });
        return sketched_ < filled_ ? &bands_[sketched_ % RingBands] : nullptr;
    }
    void Sketched() {
        std::lock_guard lock(mutex_);
        ++sketched_;
        changed_.notify_all();
    }
    bool Complete() {
        std::lock_guard lock(mutex_);
        return complete_;
    }
    // The worker gives up (its writer failed): the decoder stops at its next band.
    void Stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    Band bands_[RingBands];
    std::mutex mutex_;
    std::condition_variable changed_;
    long long filled_ = 0;
    long long sketched_ = 0;
    bool closed_ = false;
    bool complete_ = false;
    bool stopped_ = false;
};

// Decodes one band; false when the decoder failed.
bool Decode(pictures::PictureReader& reader, BandRing::Band& band, int width) {
    std::uint32_t* rows[BandRows];
    for (int i = 0; i < BandRows; ++i)
        rows[i] = band.Pixels.data() + static_cast<std::size_t>(i) * width;
    band.Rows = reader.ReadRows(rows, BandRows);
    return band.Rows >= 0;
}

bool SketchBand(RowSketcher& sketcher, const BandRing::Band& band, int width) {
    for (int i = 0; i < band.Rows; ++i)
        if (!sketcher.Push(band.Pixels.data() + static_cast<std::size_t>(i) * width))
            return false;
    return true;
}

} // namespace

StreamOutcome SketchWhileDecoding(
    pictures::PictureReader& reader, RowSketcher& sketcher, const std::function<void(int)>& progress) {
    const int width = reader.Width();
    const int height = reader.Height();
    BandRing ring(width);
    bool written = true;
    auto sketchBand = [&](const BandRing::Band& band) {
        if (written && !SketchBand(sketcher, band, width)) {
            written = false;
            ring.Stop();
        }
        ring.Sketched();
    };
    // What the worker threw (out of memory, say), thrown again on this thread once it is joined.
    std::exception_ptr workerFailure;
    auto work = [&] {
        try {
            while (BandRing::Band* band = ring.Full())
                sketchBand(*band);
            if (written && ring.Complete())
                written = sketcher.Finish();
        } catch (...) {
            workerFailure = std::current_exception();
            written = false;
            ring.Stop();
        }
    };
    std::thread worker;
    try {
        worker = std::thread(work);
    } catch (const std::system_error&) {
        // No thread to be had: each band is sketched here once it is decoded.
    }

    bool decoded = true;
    bool stopped = false;
    int lastPercent = -1;
    // Whatever leaves this frame, the worker ends first: it uses the ring and the sketcher.
    struct JoinWorker {
        BandRing& Ring;
        std::thread& Worker;
        ~JoinWorker() {
            if (Worker.joinable()) {
                Ring.Close(false);
                Worker.join();
            }
        }
    } joinOnFailure { ring, worker };
    for (;;) {
        BandRing::Band* band = ring.Empty();
        if (band == nullptr) {
            stopped = true; // the writer failed
            break;
        }
        decoded = Decode(reader, *band, width);
        if (!decoded || band->Rows == 0)
            break;
        ring.Filled();
        if (!worker.joinable())
            sketchBand(*ring.Full());
        const int percent = static_cast<int>(100LL * reader.RowsRead() / height);
        if (progress && percent != lastPercent) {
            lastPercent = percent;
            progress(percent);
        }
    }
    if (decoded && !stopped)
        decoded = reader.Finish();
    ring.Close(decoded && !stopped);
    if (worker.joinable())
        worker.join();
    else
        work();
    if (workerFailure)
        std::rethrow_exception(workerFailure);

    if (!decoded)
        return { StreamOutcome::Failure::Decoding, reader.Message() };
    if (!written)
        return { StreamOutcome::Failure::Writing, {} };
    return {};
}

} // namespace cli
