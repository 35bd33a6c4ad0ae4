// Making the pages of a fresh buffer ready on a helper thread while this thread starts to
// fill it. A new page is zeroed by the kernel when it is first touched; for a picture of
// hundreds of megabytes that zeroing takes as long as a good part of the decoding, and here it
// runs beside the writer instead of inside its page faults. The helper only asks the kernel
// to fault the pages in (MADV_POPULATE_WRITE); it never reads or writes them itself, so the
// writer may touch any page at any time. Where the kernel cannot, nothing happens.
#pragma once

#include <cstddef>
#include <thread>

namespace platform {

class BackgroundPrefault {
public:
    // Below this many bytes a helper thread costs more than it saves.
    static constexpr std::size_t MinimumBytes = std::size_t { 16 } << 20;

    // Starts faulting in the whole pages of [begin, begin + bytes).
    BackgroundPrefault(void* begin, std::size_t bytes);
    // Waits for the helper: the range must stay mapped until then.
    ~BackgroundPrefault();
    BackgroundPrefault(const BackgroundPrefault&) = delete;
    BackgroundPrefault& operator=(const BackgroundPrefault&) = delete;

private:
    std::thread helper_;
};

} // namespace platform
