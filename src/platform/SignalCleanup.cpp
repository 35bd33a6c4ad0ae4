#include "SignalCleanup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

enum SlotState : int { Free = 0, Claimed = 1, Armed = 2 };

// A slot's buffer is written only while the slot is Claimed and is never freed: a handler
// that saw the slot Armed may still be reading it on another thread. Buffers hold any path
// the system accepts (PATH_MAX); a longer one gets a new buffer, and the old one is left
// alone for that reason.
struct Slot {
    std::atomic<int> State { Free };
    std::atomic<char*> Path { nullptr };
    std::size_t Capacity = 0;
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<char*>::is_always_lock_free,
    "the handlers read the registry without locks");

Slot registry[RegistryCapacity];

constexpr int HandledSignals[] = { SIGINT, SIGTERM, SIGHUP };

void RemoveAndReraise(int signalNumber) {
    for (Slot& slot : registry) {
        if (slot.State.load(std::memory_order_acquire) != Armed)
            continue;
        if (const char* path = slot.Path.load(std::memory_order_acquire))
            unlink(path);
    }
    struct sigaction standard { };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signalNumber, &standard, nullptr);
    // Blocked until this handler returns, then delivered with the default action.
    raise(signalNumber);
}

} // namespace

void RemoveRegisteredFilesOnSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action { };
        action.sa_handler = RemoveAndReraise;
        sigemptyset(&action.sa_mask);
        // One clean-up at a time: the other two signals wait until the process ends.
        for (int signalNumber : HandledSignals)
            sigaddset(&action.sa_mask, signalNumber);
        for (int signalNumber : HandledSignals) {
            struct sigaction current { };
            if (sigaction(signalNumber, nullptr, &current) != 0)
                continue;
            if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL)
                sigaction(signalNumber, &action, nullptr);
        }
    });
}

SignalRemovedPath::SignalRemovedPath(const std::string& path) {
    for (int i = 0; i < RegistryCapacity; ++i) {
        Slot& slot = registry[i];
        int expected = Free;
        if (!slot.State.compare_exchange_strong(expected, Claimed, std::memory_order_acq_rel))
            continue;
        if (slot.Capacity < path.size() + 1) {
            const std::size_t capacity = std::max<std::size_t>(PATH_MAX, path.size() + 1);
            slot.Path.store(new char[capacity], std::memory_order_release);
            slot.Capacity = capacity;
        }
        std::memcpy(slot.Path.load(std::memory_order_relaxed), path.c_str(), path.size() + 1);
        slot.State.store(Armed, std::memory_order_release);
        slot_ = i;
        return;
    }
}

SignalRemovedPath::~SignalRemovedPath() {
    if (slot_ >= 0)
        registry[slot_].State.store(Free, std::memory_order_release);
}

} // namespace platform
