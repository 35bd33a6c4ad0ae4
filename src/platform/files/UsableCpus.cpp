#include "UsableCpus.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace platform {

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A mask far beyond any machine's CPUs: past it the kernel's refusal is not about the size.
constexpr std::size_t MostMaskCpus = std::size_t { 1 } << 22;

// The CPUs in this process's affinity mask; empty when the kernel does not say. The mask is
// allocated for the CPUs the system has configured, and grown while the kernel finds it too
// small for its own (a cpu_set_t holds 1024 CPUs, and machines have more).
std::optional<int> AffinityCpus() {
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    std::size_t cpus = std::max<std::size_t>(CPU_SETSIZE, configured > 0 ? configured : 0);
    for (; cpus <= MostMaskCpus; cpus *= 2) {
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(
            CPU_ALLOC(cpus), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!set)
            return std::nullopt;
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, set.get());
        if (sched_getaffinity(0, bytes, set.get()) == 0)
            return CPU_COUNT_S(bytes, set.get());
        if (errno != EINVAL)
            return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

bool Lists(const std::string& commaList, const std::string& name) {
    const std::vector<std::string> names = Split(commaList, ',');
    return std::find(names.begin(), names.end(), name) != names.end();
}

// mountinfo writes a space, tab, newline or backslash in a path as \ and three octal digits.
std::string Unescaped(const std::string& field) {
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            path += static_cast<char>(
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            path += field[i];
        }
    }
    return path;
}

// A mounted hierarchy that holds CPU quotas: where it is mounted, and which group its root is.
struct CpuHierarchy {
    bool Unified = false; // cgroup v2; else the older hierarchy's cpu controller
    std::string Root;
    std::string MountPoint;
};

// From mountinfo's lines: "id parent major:minor root mount-point options [tags] - type
// source super-options".
std::vector<CpuHierarchy> CpuHierarchies(const std::string& mountinfo) {
    std::vector<CpuHierarchy> found;
    std::istringstream lines(mountinfo);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        const std::vector<std::string> fields { std::istream_iterator<std::string>(words),
            std::istream_iterator<std::string>() };
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4)
            continue;
        const std::string& type = dash[1];
        const std::string& superOptions = dash[3];
        if (type == "cgroup2" || (type == "cgroup" && Lists(superOptions, "cpu")))
            found.push_back({ type == "cgroup2", Unescaped(fields[3]), Unescaped(fields[4]) });
    }
    return found;
}

// The process's group in a hierarchy, from /proc/self/cgroup's "id:controllers:path" lines:
// the unified one's line is "0::path".
std::optional<std::string> GroupPath(const std::string& cgroups, bool unified) {
    std::istringstream lines(cgroups);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        if (unified ? line.compare(0, second + 1, "0::") == 0 : Lists(controllers, "cpu"))
            return line.substr(second + 1);
    }
    return std::nullopt;
}

// The group's folder under the mount point. A mount shows its hierarchy from its root group
// down; a group outside that (a container's namespace shows its own group at the root, or
// the process sits above it) is read at the mount point.
std::string GroupFolder(const CpuHierarchy& hierarchy, const std::string& group) {
    std::string below;
    if (hierarchy.Root == "/")
        below = group;
    else if (group.compare(0, hierarchy.Root.size(), hierarchy.Root) == 0
        && (group.size() == hierarchy.Root.size() || group[hierarchy.Root.size()] == '/'))
        below = group.substr(hierarchy.Root.size());
    if (below.find("/..") != std::string::npos)
        below.clear();
    while (!below.empty() && below.back() == '/')
        below.pop_back();
    std::string folder = hierarchy.MountPoint;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return below.empty() ? folder : folder + (below.front() == '/' ? "" : "/") + below;
}

std::optional<std::uint64_t> Number(const std::string& text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at == text.data())
        return std::nullopt;
    return value;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\n");
    const std::size_t last = text.find_last_not_of(" \t\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// A quota of `quota` microseconds in every `period` as whole CPUs, rounded up (a quota of 1.5
// CPUs keeps two threads busy half the time each), at least 1.
std::optional<int> QuotaCpus(const std::string& quotaText, const std::string& periodText) {
    const auto quota = Number(Trimmed(quotaText)); // "max" and -1 (no quota) read as no number
    const auto period = Number(Trimmed(periodText));
    if (!quota || !period || *period == 0)
        return std::nullopt;
    const std::uint64_t cpus = *quota / *period + (*quota % *period != 0 ? 1 : 0);
    return static_cast<int>(std::clamp<std::uint64_t>(cpus, 1, std::numeric_limits<int>::max()));
}

// The quota set on the group in folder: cpu.max's "quota period", or the CFS pair.
std::optional<int> FolderQuota(const CpuHierarchy& hierarchy, const std::string& folder,
    const std::function<std::string(const std::string&)>& readFile) {
    if (hierarchy.Unified) {
        const std::string max = Trimmed(readFile(folder + "/cpu.max"));
        const std::size_t space = max.find(' ');
        if (space == std::string::npos)
            return std::nullopt;
        return QuotaCpus(max.substr(0, space), max.substr(space + 1));
    }
    return QuotaCpus(readFile(folder + "/cpu.cfs_quota_us"), readFile(folder + "/cpu.cfs_period_us"));
}

} // namespace

int UsableCpusFrom(int affinityCpus, const std::string& cgroups, const std::string& mountinfo,
    const std::function<std::string(const std::string& path)>& readFile) {
    int cpus = std::max(affinityCpus, 1);
    for (const CpuHierarchy& hierarchy : CpuHierarchies(mountinfo)) {
        const auto group = GroupPath(cgroups, hierarchy.Unified);
        if (!group)
            continue;
        // A container runtime may set the quota on a group above the process's own: every
        // group up to the mount's root limits it.
        const std::string top = GroupFolder(hierarchy, "/");
        for (std::string folder = GroupFolder(hierarchy, *group);;) {
            if (const auto quota = FolderQuota(hierarchy, folder, readFile))
                cpus = std::min(cpus, *quota);
            const std::size_t slash = folder.find_last_of('/');
            if (folder.size() <= top.size() || slash == std::string::npos || slash < top.size())
                break;
            folder.resize(slash);
        }
    }
    return cpus;
}

int UsableCpus() {
    int affinity = AffinityCpus().value_or(0);
    if (affinity < 1) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        affinity = online > 0 && online < std::numeric_limits<int>::max() ? static_cast<int>(online) : 1;
    }
    return UsableCpusFrom(
        affinity, ReadText("/proc/self/cgroup"), ReadText("/proc/self/mountinfo"), ReadText);
}

} // namespace platform
