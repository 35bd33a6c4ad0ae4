// How many CPUs this process may keep busy at once, for sizing its threads and jobs. The
// system's CPU count overstates it under `taskset`, a container's cpuset or a CPU quota: a
// thread per CPU there only adds switching and memory, no speed.
#pragma once

#include <functional>
#include <string>

namespace platform {

// The CPUs in the process's affinity mask, no more than its control group's CPU quota allows
// (cgroup v2 cpu.max, or the older hierarchy's CFS quota, cpu.cfs_quota_us over
// cpu.cfs_period_us, rounded up), on its own group or any group above it. At least 1. Read
// afresh on every call: an affinity can change while the process runs.
int UsableCpus();

// The same from given texts, for tests: the CPUs in the affinity mask, /proc/self/cgroup and
// /proc/self/mountinfo, and readFile, which gives a control file's text by its path (empty
// when there is none).
int UsableCpusFrom(int affinityCpus, const std::string& cgroups, const std::string& mountinfo,
    const std::function<std::string(const std::string& path)>& readFile);

} // namespace platform
