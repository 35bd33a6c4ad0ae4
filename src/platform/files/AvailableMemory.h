// How much memory the process can still take, for refusing a picture that would not fit
// before any of it is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The bytes this process can still allocate without the system running short or a limit
// stopping it: the least of the system's available memory (MemAvailable), the room left under
// the address-space limit (RLIMIT_AS) and the data limit (RLIMIT_DATA), and the room left in
// the process's control group (memory.max, as in a container). Empty when none of these can be
// read (then nothing is known to be short).
std::optional<std::uint64_t> AvailableMemoryBytes();

// The same from given texts, for tests: /proc/meminfo, /proc/self/status, and the control
// group's memory.max and memory.current (empty strings for what is not there), with the two
// limits in bytes (RLIM_INFINITY for none).
std::optional<std::uint64_t> AvailableMemoryFrom(const std::string& meminfo, const std::string& status,
    const std::string& cgroupMax, const std::string& cgroupCurrent, std::uint64_t addressLimit,
    std::uint64_t dataLimit);

// A megabyte in messages: a million bytes, as disks and the system's tools count them.
inline constexpr std::uint64_t MegabyteBytes = 1'000'000;

// bytes as whole megabytes, rounded up (at least 1 for anything but 0), for messages: "about
// N MB".
std::uint64_t MegabytesRoundedUp(std::uint64_t bytes);

} // namespace platform
