#include "AvailableMemory.h"

#include "PathFlavour.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>

namespace platform {

namespace {

std::string ReadProcText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number after "key:" on its line, in kB as /proc writes it, as bytes.
std::optional<std::uint64_t> KilobyteField(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, key.size(), key) != 0 || line.size() <= key.size() || line[key.size()] != ':')
            continue;
        std::istringstream value(line.substr(key.size() + 1));
        std::uint64_t kilobytes = 0;
        if (value >> kilobytes)
            return kilobytes * 1024;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> Number(const std::string& text) {
    std::istringstream in(text);
    std::uint64_t value = 0;
    if (in >> value)
        return value;
    return std::nullopt;
}

// The process's control group's path in the hierarchy named by prefix ("0::" for the unified
// one, or the memory controller's line), from /proc/self/cgroup; empty when not listed.
std::string CgroupPath(const std::string& cgroups, const std::string& prefix) {
    std::istringstream lines(cgroups);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size());
    return {};
}

// The memory controller's path ("N:memory:/path") in the older hierarchy.
std::string MemoryControllerPath(const std::string& cgroups) {
    std::istringstream lines(cgroups);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(":memory:");
        if (at != std::string::npos)
            return line.substr(at + 8);
    }
    return {};
}

// The first of the files that can be read; a container often shows its own group at the
// hierarchy's root rather than at the path the process's list names.
std::string FirstReadable(const std::string& folder, const std::string& root, const std::string& name) {
    for (const std::string& path : { JoinPath(folder, name), JoinPath(root, name) }) {
        std::ifstream in(path);
        if (in)
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return {};
}

std::uint64_t LimitOf(int resource) {
    rlimit limit {};
    if (getrlimit(resource, &limit) != 0)
        return RLIM_INFINITY;
    return limit.rlim_cur;
}

void TakeLeast(std::optional<std::uint64_t>& least, std::uint64_t candidate) {
    least = least ? std::min(*least, candidate) : candidate;
}

// Room under a limit, given what is used of it.
std::uint64_t RoomUnder(std::uint64_t limit, std::uint64_t used) {
    return used >= limit ? 0 : limit - used;
}

} // namespace

std::optional<std::uint64_t> AvailableMemoryFrom(const std::string& meminfo, const std::string& status,
    const std::string& cgroupMax, const std::string& cgroupCurrent, std::uint64_t addressLimit,
    std::uint64_t dataLimit) {
    std::optional<std::uint64_t> least;
    if (const auto available = KilobyteField(meminfo, "MemAvailable"))
        TakeLeast(least, *available);
    if (addressLimit != RLIM_INFINITY)
        if (const auto used = KilobyteField(status, "VmSize"))
            TakeLeast(least, RoomUnder(addressLimit, *used));
    if (dataLimit != RLIM_INFINITY)
        if (const auto used = KilobyteField(status, "VmData"))
            TakeLeast(least, RoomUnder(dataLimit, *used));
    // "max" (no limit) reads as no number.
    const auto cgroupLimit = Number(cgroupMax);
    const auto cgroupUsed = Number(cgroupCurrent);
    if (cgroupLimit && cgroupUsed)
        TakeLeast(least, RoomUnder(*cgroupLimit, *cgroupUsed));
    return least;
}

std::optional<std::uint64_t> AvailableMemoryBytes() {
    const std::string cgroups = ReadProcText("/proc/self/cgroup");
    // The unified hierarchy (memory.max, memory.current), else the memory controller of the
    // older one (memory.limit_in_bytes, memory.usage_in_bytes).
    const std::string unifiedRoot = "/sys/fs/cgroup";
    const std::string unified = unifiedRoot + CgroupPath(cgroups, "0::");
    std::string limit = FirstReadable(unified, unifiedRoot, "memory.max");
    std::string used = FirstReadable(unified, unifiedRoot, "memory.current");
    if (limit.empty() || used.empty()) {
        const std::string memoryRoot = "/sys/fs/cgroup/memory";
        const std::string path = MemoryControllerPath(cgroups);
        limit = FirstReadable(memoryRoot + path, memoryRoot, "memory.limit_in_bytes");
        used = FirstReadable(memoryRoot + path, memoryRoot, "memory.usage_in_bytes");
    }
    return AvailableMemoryFrom(ReadProcText("/proc/meminfo"), ReadProcText("/proc/self/status"), limit, used,
        LimitOf(RLIMIT_AS), LimitOf(RLIMIT_DATA));
}

std::uint64_t MegabytesRoundedUp(std::uint64_t bytes) {
    return bytes / MegabyteBytes + (bytes % MegabyteBytes != 0 ? 1 : 0);
}

} // namespace platform
