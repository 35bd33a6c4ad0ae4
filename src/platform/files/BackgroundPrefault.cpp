#include "BackgroundPrefault.h"

#include <cstdint>
#include <system_error>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

BackgroundPrefault::BackgroundPrefault(void* begin, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (begin == nullptr || bytes < MinimumBytes)
        return;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return;
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end <= first)
        return;
    // The whole pages inside the range, reached from begin rather than cast from a number.
    void* pages = static_cast<char*>(begin) + (first - start);
    const std::size_t length = end - first;
    try {
        helper_ = std::thread([pages, length] {
            // A refusal (an older kernel) leaves the pages to be faulted in by the writer.
            madvise(pages, length, MADV_POPULATE_WRITE);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the writer faults the pages in itself, as without this.
    }
#else
    (void)begin;
    (void)bytes;
#endif
}

BackgroundPrefault::~BackgroundPrefault() {
    if (helper_.joinable())
        helper_.join();
}

} // namespace platform
