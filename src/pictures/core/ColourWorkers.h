// A whole picture's colour conversion spread over the cores the process may use, beside its
// decoding: each band of rows the decoder has finished is converted by the next free helper
// thread while the decoder goes on with the next band. lcms2's transform takes four times as
// long as libjpeg's decoding of the same photograph; on one thread the window's open of a
// Display P3 photograph would take the decode plus that. Internal to the picture library.
#pragma once

#include "ColourConversion.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace pictures {

class ColourWorkers {
public:
    // Helpers for colours' conversion of a picture of pixels pixels: none where the conversion
    // is cheap, the picture small, or only one core may be used (Convert then converts at once).
    ColourWorkers(const ColourConversion& colours, std::uint64_t pixels);
    // Waits for every band handed over.
    ~ColourWorkers();
    ColourWorkers(const ColourWorkers&) = delete;
    ColourWorkers& operator=(const ColourWorkers&) = delete;

    // Converts count pixels from first, at once or on a helper; the caller leaves them alone
    // until Finish().
    void Convert(std::uint32_t* first, std::size_t count);
    // Waits until every band handed over is converted.
    void Finish();

private:
    struct Band {
        std::uint32_t* First;
        std::size_t Count;
    };
    void Work();

    const ColourConversion& colours_;
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Band> waiting_;
    int busy_ = 0;
    bool stopping_ = false;
};

} // namespace pictures
