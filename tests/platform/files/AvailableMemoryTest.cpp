#include "AvailableMemory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

using platform::AvailableMemoryFrom;

constexpr std::uint64_t KiB = 1024;

// The least of what the system has and what the limits leave is what may be taken.
TEST(AvailableMemory, TheLeastOfTheSystemAndTheLimits) {
    const std::string meminfo
        = "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    8000000 kB\n";
    const std::string status = "Name:\tx\nVmSize:\t  300000 kB\nVmData:\t  200000 kB\n";
    const std::uint64_t none = RLIM_INFINITY;
    EXPECT_EQ(AvailableMemoryFrom(meminfo, status, "", "", none, none), 8000000 * KiB);
    // Under an address-space limit of 900 MB, what the process maps already counts against it.
    EXPECT_EQ(AvailableMemoryFrom(meminfo, status, "", "", 900000000, none), 900000000 - 300000 * KiB);
    EXPECT_EQ(AvailableMemoryFrom(meminfo, status, "", "", none, 250000 * KiB), 50000 * KiB);
    // A container's group.
    EXPECT_EQ(AvailableMemoryFrom(meminfo, status, "1073741824\n", "73741824\n", none, none), 1000000000u);
    EXPECT_EQ(AvailableMemoryFrom(meminfo, status, "max\n", "73741824\n", none, none), 8000000 * KiB);
    // A limit already passed leaves nothing.
    EXPECT_EQ(AvailableMemoryFrom(meminfo, status, "", "", 1000, none), 0u);
    // Nothing readable: nothing is known to be short.
    EXPECT_FALSE(AvailableMemoryFrom("", "", "", "", none, none));
    EXPECT_TRUE(platform::AvailableMemoryBytes());
}

TEST(AvailableMemory, MegabytesRoundUp) {
    EXPECT_EQ(platform::MegabytesRoundedUp(0), 0u);
    EXPECT_EQ(platform::MegabytesRoundedUp(1), 1u);
    EXPECT_EQ(platform::MegabytesRoundedUp(1'000'000), 1u);
    EXPECT_EQ(platform::MegabytesRoundedUp(1'000'001), 2u);
}

} // namespace
