// The CPUs a process may use: its affinity mask, cut to its control group's CPU quota.
#include "ChildProcess.h"

#include "UsableCpus.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <sched.h>
#include <unistd.h>

namespace {

// A unified hierarchy alone, as on current systems, and the older hierarchy beside an empty
// unified one, as Debian 10's systemd and many container hosts mount them.
const std::string UnifiedMounts
    = "25 30 0:22 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw,nsdelegate\n"
      "30 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
// The unified mount comes first but holds no CPU quota here, so the search has to go on to the
// older mount. Its controllers are a comma-separated list, and "cpuset" must not be taken for
// "cpu" because it begins the same way.
const std::string HybridMounts
    = "30 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "26 25 0:23 / /sys/fs/cgroup/unified rw,nosuid shared:5 - cgroup2 cgroup2 rw\n"
      "27 25 0:24 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid shared:6 - cgroup cgroup rw,cpu,cpuacct\n"
      "28 25 0:25 / /sys/fs/cgroup/cpuset rw,nosuid shared:7 - cgroup cgroup rw,cpuset\n";
// A container without a cgroup namespace: its own group is bind-mounted as the mount's root.
const std::string ContainerMounts
    = "40 35 0:24 /docker/abc /sys/fs/cgroup/cpu rw,nosuid master:6 - cgroup cgroup rw,cpu,cpuacct\n";

// One imagined machine, with the count expected from it. The rows below fill the fields by
// position, so their order matters.
struct Case {
    const char* Name;
    // The number of CPUs the affinity mask allows; 0 means it is not known.
    int Affinity;
    // Text in the form of /proc/self/cgroup, "id:controllers:path" on each line; an empty
    // controller list marks the unified hierarchy.
    std::string Cgroups;
    std::string Mountinfo;
    // File contents by absolute path; a path that is not listed reads as empty.
    std::map<std::string, std::string> Files;
    int Expected;
};

TEST(UsableCpus, TheAffinityCutToTheQuotaOfTheGroupOrAnyAbove) {
    // cpu.max holds a quota and a period, so "150000 100000" is 1.5 CPUs and rounds up to 2. In
    // the parent case the group itself has no limit, its parent allows 4 and the next one up 12;
    // the smallest, 4, is below the affinity of 16 and wins. A period of 0 cannot be divided by
    // and is ignored. Where the group's path equals the mount's root, as with /docker/abc, its
    // files sit directly at the mount point. \040 is how mountinfo writes a space, so it must be
    // decoded before the path is used.
    const Case cases[] = {
        { "no group files: the affinity", 8, "0::/user.slice\n", UnifiedMounts, {}, 8 },
        { "no limit", 8, "0::/user.slice\n", UnifiedMounts,
            { { "/sys/fs/cgroup/user.slice/cpu.max", "max 100000\n" } }, 8 },
        { "a quota of exactly 2", 8, "0::/a\n", UnifiedMounts,
            { { "/sys/fs/cgroup/a/cpu.max", "200000 100000\n" } }, 2 },
        { "1.5 CPUs round up", 8, "0::/a\n", UnifiedMounts,
            { { "/sys/fs/cgroup/a/cpu.max", "150000 100000\n" } }, 2 },
        { "a tenth of a CPU is one", 8, "0::/a\n", UnifiedMounts,
            { { "/sys/fs/cgroup/a/cpu.max", "10000 100000\n" } }, 1 },
        { "a quota above the affinity", 3, "0::/a\n", UnifiedMounts,
            { { "/sys/fs/cgroup/a/cpu.max", "1600000 100000\n" } }, 3 },
        { "the quota on a parent", 16, "0::/kubepods/pod1/c1\n", UnifiedMounts,
            { { "/sys/fs/cgroup/kubepods/pod1/c1/cpu.max", "max 100000\n" },
                { "/sys/fs/cgroup/kubepods/pod1/cpu.max", "400000 100000\n" },
                { "/sys/fs/cgroup/kubepods/cpu.max", "1200000 100000\n" } },
            4 },
        { "the quota at the root", 16, "0::/a\n", UnifiedMounts,
            { { "/sys/fs/cgroup/cpu.max", "300000 100000\n" } }, 3 },
        { "junk is no limit", 8, "0::/a\n", UnifiedMounts,
            { { "/sys/fs/cgroup/a/cpu.max", "lots\n" }, { "/sys/fs/cgroup/cpu.max", "100000 0\n" } }, 8 },
        { "the older hierarchy's CFS quota", 12, "4:memory:/x\n3:cpu,cpuacct:/batch\n0::/\n", HybridMounts,
            { { "/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_quota_us", "250000\n" },
                { "/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n" } },
            3 },
        { "no CFS quota (-1)", 12, "3:cpu,cpuacct:/batch\n0::/\n", HybridMounts,
            { { "/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_quota_us", "-1\n" },
                { "/sys/fs/cgroup/cpu,cpuacct/batch/cpu.cfs_period_us", "100000\n" } },
            12 },
        { "a container's own group at the mount point", 12, "3:cpu,cpuacct:/docker/abc\n", ContainerMounts,
            { { "/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "200000\n" },
                { "/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n" } },
            2 },
        { "a group outside the mount's root is read at the mount point", 12, "3:cpu,cpuacct:/elsewhere\n",
            ContainerMounts,
            { { "/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "100000\n" },
                { "/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n" },
                { "/sys/fs/cgroup/cpu/elsewhere/cpu.cfs_quota_us", "-1\n" } },
            1 },
        { "an escaped mount point", 8, "0::/a\n", "25 30 0:22 / /mnt/my\\040groups rw - cgroup2 cgroup2 rw\n",
            { { "/mnt/my groups/a/cpu.max", "200000 100000\n" } }, 2 },
        { "nothing mounted: the affinity", 6, "0::/a\n", "",
            { { "/sys/fs/cgroup/a/cpu.max", "100000 100000\n" } }, 6 },
        { "no affinity known: at least 1", 0, "", "", {}, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Takes the place of reading from disk, so the outcome does not depend on the machine's
        // own groups. A missing file gives an empty string, which has to count as no limit.
        const auto read = [&c](const std::string& path) {
            const auto found = c.Files.find(path);
            return found == c.Files.end() ? std::string() : found->second;
        };
        EXPECT_EQ(platform::UsableCpusFrom(c.Affinity, c.Cgroups, c.Mountinfo, read), c.Expected);
    }
}

// The real count under `taskset -c 0,1`, in a child process: two CPUs, whatever the machine has.
TEST(UsableCpus, TwoUnderTasksetOfTwoCpus) {
    // This process's own mask is looked at first, because the child can only show two CPUs where
    // the machine grants them.
    cpu_set_t own;
    CPU_ZERO(&own);
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    // The mask alone is not enough: a CPU quota below two would also cut the child's count, and
    // UsableCpus() takes that into account.
    if (!CPU_ISSET(0, &own) || !CPU_ISSET(1, &own) || platform::UsableCpus() < 2)
        GTEST_SKIP() << "this process may not use both CPU 0 and CPU 1";
    // taskset is an outside program, so a machine without it skips the test and does not fail it.
    if (access(QUILLMARROW_TASKSET, X_OK) != 0)
        GTEST_SKIP() << QUILLMARROW_TASKSET << " is not there";
    // taskset sets the mask and then executes the printer, which keeps it. Doing this in a child
    // leaves the mask of the test process as it was for the tests that follow.
    auto child
        = test_support::StartChild({ QUILLMARROW_TASKSET, "-c", "0,1", QUILLMARROW_USABLE_CPUS_PRINTER });
    ASSERT_GT(child.Pid, 0);
    const std::string printed = test_support::ReadLine(child.Output);
    close(child.Output);
    const int status = test_support::WaitForChild(child.Pid);
    // Checked before the printed count, so that a taskset that could not set the mask or start the
    // printer shows up as its exit status and not as a wrong number.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(printed, "2");
}

} // namespace
