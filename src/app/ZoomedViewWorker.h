// A thread of a zoomed pane's own that makes display pixels of its picture away from the
// window's thread, one piece of work at a time, so that a run drawing into the picture is not
// held up by the averaging of what it drew. The work reads the picture: nothing may write the
// pixels it reads (Reads) or free the picture before Wait() has returned. The window's thread
// asks for made work (Take()) when it next looks: news of it from this thread would wake the
// window's event loop for every piece.
#pragma once

#include "Geometry.h"
#include "Surface.h"
#include "ZoomedPixels.h"

#include <QImage>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace app {

class ZoomedViewWorker {
public:
    struct Work {
        const platform::Surface* Picture = nullptr;
        ZoomMapping Mapping;
        // Display pixels to make, and for each the picture pixels it is made from.
        std::vector<platform::Rect> Areas;
        std::vector<platform::Rect> Reads;
        // Made by the worker: one image for each area, of its size; a null one for an area
        // that found no memory to be made in.
        std::vector<QImage> Made;
    };

    ZoomedViewWorker() = default;
    ~ZoomedViewWorker();
    ZoomedViewWorker(const ZoomedViewWorker&) = delete;
    ZoomedViewWorker& operator=(const ZoomedViewWorker&) = delete;

    // Whether work was handed over and has not been taken back.
    bool Busy() const { return busy_; }
    // Whether the work handed over reads any picture pixel of area.
    bool Reads(const platform::Rect& area) const;
    // Hands work over; only when not Busy(). Starts the thread the first time (without one to
    // be had, makes the work at once).
    void Start(Work work);
    // Waits until the work handed over is made (nothing when not Busy()).
    void Wait();
    // The work handed over, once it is made; empty while it is not (or none is Busy()).
    std::optional<Work> Take();

private:
    void Serve(const std::stop_token& stop);
    static void Make(Work& work);

    // The window's thread's own view of the work.
    bool busy_ = false;
    std::vector<platform::Rect> reads_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Work> pending_;
    std::optional<Work> made_;
    std::jthread thread_; // last: started once the rest is there
};

} // namespace app
