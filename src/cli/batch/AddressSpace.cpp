#include "AddressSpace.h"

#include <fstream>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace cli {

namespace {

std::optional<std::uint64_t> Limit() {
    struct rlimit limit { };
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return limit.rlim_cur;
}

} // namespace

std::optional<std::uint64_t> AddressSpaceLeft() {
    const auto limit = Limit();
    if (!limit)
        return std::nullopt;
    // The first field of statm: the pages mapped now.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    if (!(statm >> pages))
        return std::nullopt;
    const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return *limit > used ? *limit - used : 0;
}

void FitHeapToAddressSpace() {
    // At start-up, before the companion starts any thread.
    if (Limit())
        mallopt(M_ARENA_MAX, 2); // NOLINT(concurrency-mt-unsafe)
}

} // namespace cli
