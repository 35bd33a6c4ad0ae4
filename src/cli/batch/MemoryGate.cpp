/*
 * Reads the memory the system has available, and shares a byte budget out among threads. Acquire
 * blocks until its bytes may be held, and Release gives them back and wakes the waiters, with one
 * mutex guarding the counters. Each Acquire needs one Release of the same bytes, since bytes and
 * holders are counted separately.
 */
#include "MemoryGate.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace cli {

std::optional<std::uint64_t> MemAvailableIn(const std::string& meminfo) {
    std::istringstream lines(meminfo);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("MemAvailable:"))
            continue;
        std::istringstream fields(line.substr(13));
        std::uint64_t kilobytes = 0;
        std::string unit;
        if (fields >> kilobytes >> unit && unit == "kB")
            return kilobytes * 1024;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> MemAvailable() {
    std::ifstream file("/proc/meminfo");
    std::stringstream text;
    text << file.rdbuf();
    return MemAvailableIn(text.str());
}

MemoryGate::MemoryGate(std::optional<std::uint64_t> budget)
    : budget_(budget) { }

void MemoryGate::Acquire(std::uint64_t bytes) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    // With a budget of 100 and 70 held, 30 more enters, 40 waits, and 150 waits until there are no
    // holders.
    released_.wait(lock, [&] { return !budget_ || holders_ == 0 || held_ + bytes <= *budget_; });
    --waiting_;
    held_ += bytes;
    ++holders_;
    peak_ = std::max(peak_, held_);
}

void MemoryGate::Release(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    held_ -= std::min(held_, bytes);
    --holders_;
    // Waiters want different amounts, so all wake and check for themselves.
    released_.notify_all();
}

std::uint64_t MemoryGate::Peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

int MemoryGate::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

} // namespace cli
