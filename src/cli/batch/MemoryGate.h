// Keeping a batch's jobs within memory: each job holds its estimated footprint while it
// runs, and a job whose footprint does not fit beside those running waits for them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace cli {

// MemAvailable of /proc/meminfo's text, in bytes; empty when the line is missing or bad.
std::optional<std::uint64_t> MemAvailableIn(const std::string& meminfo);
// The system's MemAvailable now, in bytes; empty when it cannot be read.
std::optional<std::uint64_t> MemAvailable();

class MemoryGate {
public:
    // budget: the bytes the running jobs may hold together; empty for no limit.
    explicit MemoryGate(std::optional<std::uint64_t> budget);

    // Waits until bytes fit within the budget beside what is held, or nothing is held (a job
    // bigger than the budget then runs alone), and holds them.
    void Acquire(std::uint64_t bytes);
    void Release(std::uint64_t bytes);

    // The most bytes held at once so far.
    std::uint64_t Peak() const;
    // The jobs waiting in Acquire now.
    int Waiting() const;

private:
    std::optional<std::uint64_t> budget_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::uint64_t held_ = 0;
    int holders_ = 0;
    int waiting_ = 0;
    std::uint64_t peak_ = 0;
};

} // namespace cli
