#include "SignalCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

enum SlotState : int { Free = 0, Claimed = 1, Armed = 2 };

// A slot is claimed by one thread at a time, which writes its path while the slot's Sequence
// is odd. A handler may run on any thread at any moment, even between another thread's free
// and claim of the same slot, so it reads a path only as a copy that it keeps when Sequence
// was even and unchanged around the copy (a sequence lock whose reader never waits). The
// bytes are read and written as relaxed atomics, so that even a torn copy is no data race.
//
// A buffer holds any path the system accepts (PATH_MAX with its NUL); it is mapped at the
// slot's first claim and never unmapped, since a handler may be copying from it. Mapped, not
// allocated: in the converter library, unloaded with its registry, a heap block would only
// look lost to a leak checker.
struct Slot {
    std::atomic<int> State { Free };
    std::atomic<std::uint32_t> Sequence { 0 };
    std::atomic<char*> Path { nullptr };
};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free
        && std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<char*>::is_always_lock_free
        && std::atomic_ref<char>::is_always_lock_free,
    "the handlers read the registry without locks");

constexpr std::size_t PathCapacity = PATH_MAX;

Slot registry[RegistryCapacity];

constexpr int HandledSignals[] = { SIGINT, SIGTERM, SIGHUP };

// Copies slot's path into copy when it is Armed and no thread writes it meanwhile.
bool CopyArmedPath(Slot& slot, char (&copy)[PathCapacity]) {
    const std::uint32_t before = slot.Sequence.load(std::memory_order_acquire);
    if ((before & 1) != 0 || slot.State.load(std::memory_order_acquire) != Armed)
        return false;
    char* path = slot.Path.load(std::memory_order_acquire);
    if (path == nullptr)
        return false;
    std::size_t length = 0;
    while (length < PathCapacity) {
        copy[length] = std::atomic_ref<char>(path[length]).load(std::memory_order_relaxed);
        if (copy[length] == '\0')
            break;
        ++length;
    }
    // The copy's loads stay before the second look at the sequence.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.Sequence.load(std::memory_order_relaxed) != before || length == PathCapacity)
        return false;
    return slot.State.load(std::memory_order_acquire) == Armed;
}

// A change counts itself in before it looks at what the handlers do, and a handler says what
// it does before it looks at the count, both sequentially consistent: of a change and a
// handler that meet, at least one sees the other.
std::atomic<int> changesUnderway { 0 };
// Set for good once a handler is ending the process by its signal.
std::atomic<bool> processEnding { false };
// SignalCleanupScope handlers between their start and the return of the program's handler.
std::atomic<int> scopeCleanups { 0 };

// A change is a system call or two; a thread stuck in one (a hung network mount) does not keep
// the process from ending.
constexpr int LongestWaitMilliseconds = 2000;

// Waits for the changes under way on other threads (none runs on this one: its signals wait).
void WaitForChangesUnderway() {
    for (int waited = 0; changesUnderway.load() > 0 && waited < LongestWaitMilliseconds; ++waited)
        poll(nullptr, 0, 1);
}

void RemoveRegisteredFiles() {
    WaitForChangesUnderway();
    ForEachRegisteredPath([](const char* path) { unlink(path); });
}

void ReraiseWithDefaultAction(int signalNumber) {
    struct sigaction standard { };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signalNumber, &standard, nullptr);
    // Blocked until this handler returns, then delivered with the default action. Should the
    // signal not be raised, the process still ends, with the status a shell shows for it.
    if (raise(signalNumber) != 0)
        _exit(128 + signalNumber);
}

void RemoveAndReraise(int signalNumber) {
    const int savedErrno = errno;
    processEnding.store(true);
    RemoveRegisteredFiles();
    errno = savedErrno;
    ReraiseWithDefaultAction(signalNumber);
}

// The handlers' shared mask: one clean-up at a time, the other two signals wait.
sigset_t HandledSignalMask() {
    sigset_t mask;
    sigemptyset(&mask);
    for (int signalNumber : HandledSignals)
        sigaddset(&mask, signalNumber);
    return mask;
}

// SignalCleanupScope's state. The handler reads `previous` only while it is installed, and
// `previous` is written only while it is not.
std::mutex scopeMutex;
int scopeCount = 0;
struct sigaction previous[std::size(HandledSignals)];
bool chained[std::size(HandledSignals)];

void RemoveAndChain(int signalNumber, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    std::size_t i = 0;
    while (i < std::size(HandledSignals) && HandledSignals[i] != signalNumber)
        ++i;
    if (i == std::size(HandledSignals))
        return;
    const struct sigaction& before = previous[i];
    const bool programHandles = (before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL;
    if (programHandles)
        scopeCleanups.fetch_add(1);
    else
        processEnding.store(true);
    RemoveRegisteredFiles();
    errno = savedErrno;
    if ((before.sa_flags & SA_SIGINFO) != 0)
        before.sa_sigaction(signalNumber, info, context);
    else if (before.sa_handler == SIG_DFL)
        ReraiseWithDefaultAction(signalNumber);
    else if (before.sa_handler != SIG_IGN)
        before.sa_handler(signalNumber);
    if (programHandles)
        scopeCleanups.fetch_sub(1);
}

} // namespace

void ForEachRegisteredPath(void (*visit)(const char* path)) {
    for (Slot& slot : registry) {
        char copy[PathCapacity];
        if (CopyArmedPath(slot, copy))
            visit(copy);
    }
}

void RemoveRegisteredFilesOnSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action { };
        action.sa_handler = RemoveAndReraise;
        action.sa_mask = HandledSignalMask();
        for (int signalNumber : HandledSignals) {
            struct sigaction current { };
            if (sigaction(signalNumber, nullptr, &current) != 0)
                continue;
            if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL)
                sigaction(signalNumber, &action, nullptr);
        }
    });
}

SignalCleanupScope::SignalCleanupScope() {
    std::lock_guard lock(scopeMutex);
    if (scopeCount++ > 0)
        return;
    struct sigaction action { };
    action.sa_sigaction = RemoveAndChain;
    action.sa_flags = SA_SIGINFO;
    action.sa_mask = HandledSignalMask();
    for (std::size_t i = 0; i < std::size(HandledSignals); ++i) {
        chained[i] = false;
        if (sigaction(HandledSignals[i], nullptr, &previous[i]) != 0)
            continue;
        if ((previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler == SIG_IGN)
            continue;
        chained[i] = sigaction(HandledSignals[i], &action, nullptr) == 0;
    }
}

SignalCleanupScope::~SignalCleanupScope() {
    std::lock_guard lock(scopeMutex);
    if (--scopeCount > 0)
        return;
    for (std::size_t i = 0; i < std::size(HandledSignals); ++i) {
        struct sigaction current { };
        // Put back only where nobody has replaced this copy's handler since.
        if (chained[i] && sigaction(HandledSignals[i], nullptr, &current) == 0
            && (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == RemoveAndChain)
            sigaction(HandledSignals[i], &previous[i], nullptr);
        chained[i] = false;
    }
}

RegisteredFileChange::RegisteredFileChange() {
    const sigset_t handled = HandledSignalMask();
    pthread_sigmask(SIG_BLOCK, &handled, &savedMask_);
    changesUnderway.fetch_add(1);
    if (processEnding.load()) {
        changesUnderway.fetch_sub(1);
        pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
        for (;;)
            pause(); // the handler's thread ends the process
    }
    refused_ = scopeCleanups.load() > 0;
}

RegisteredFileChange::~RegisteredFileChange() {
    changesUnderway.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
}

SignalRemovedPath::SignalRemovedPath(const std::string& path) {
    if (path.size() >= PathCapacity)
        return; // no such file can be created, so none is left behind
    for (int i = 0; i < RegistryCapacity; ++i) {
        Slot& slot = registry[i];
        int expected = Free;
        if (!slot.State.compare_exchange_strong(expected, Claimed, std::memory_order_acq_rel))
            continue;
        char* buffer = slot.Path.load(std::memory_order_relaxed);
        if (buffer == nullptr) {
            void* mapped
                = mmap(nullptr, PathCapacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED) {
                slot.State.store(Free, std::memory_order_release);
                return; // no memory: the path goes unregistered, as when the registry is full
            }
            buffer = static_cast<char*>(mapped);
            slot.Path.store(buffer, std::memory_order_release);
        }
        // Odd while the bytes change; the fence keeps the bytes' stores after it.
        const std::uint32_t sequence = slot.Sequence.load(std::memory_order_relaxed);
        slot.Sequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t k = 0; k <= path.size(); ++k)
            std::atomic_ref<char>(buffer[k]).store(path.c_str()[k], std::memory_order_relaxed);
        slot.Sequence.store(sequence + 2, std::memory_order_release);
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
