// Storage for big pixel buffers. Allocations of 2 MiB and more are aligned to 2 MiB, so that a
// system that gives every process transparent huge pages ("always") can back them whole, at no
// wait. They are not advised for huge pages (MADV_HUGEPAGE): a fault in an advised buffer waits
// while the kernel finds, compacts and clears a whole 2 MiB page, and on a virtual machine whose
// host takes back free memory each fresh huge page is rebuilt by the host too. Measured there
// (bench/app/compare-huge-pages.sh), the advice made a 100 MP open and first run 1.9 s instead of
// 1.0 s when free memory was in whole huge pages, saved 3 % when it was short, and saved the
// window's run alone 2 %.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace platform {

// Whether big buffers are advised for huge pages when allocated. Off in the program; the
// benchmarks turn it on to measure what the advice does.
inline std::atomic<bool> AdviseHugePagesOnAllocation { false };

template <class T> struct LargeBufferAllocator {
    using value_type = T;
    static constexpr std::size_t HugePage = std::size_t { 2 } << 20;

    LargeBufferAllocator() = default;
    template <class U> LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept { }

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        if (bytes < HugePage) {
            void* p = std::malloc(bytes == 0 ? 1 : bytes);
            if (p == nullptr)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        void* p = std::aligned_alloc(HugePage, rounded);
        if (p == nullptr)
            throw std::bad_alloc();
        if (AdviseHugePagesOnAllocation.load(std::memory_order_relaxed))
            madvise(p, rounded, MADV_HUGEPAGE); // advice only: a refusal changes nothing
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U> bool operator==(const LargeBufferAllocator<U>&) const noexcept { return true; }
};

template <class T> using LargeBuffer = std::vector<T, LargeBufferAllocator<T>>;

// As LargeBufferAllocator, but resize() leaves new elements default-initialised, which for
// plain numbers means not written at all: for buffers always filled whole before they are read,
// where zeroing a big new buffer first would cost as much as filling it.
template <class T> struct UnfilledLargeBufferAllocator : LargeBufferAllocator<T> {
    using value_type = T;
    template <class U> struct rebind { using other = UnfilledLargeBufferAllocator<U>; };

    UnfilledLargeBufferAllocator() = default;
    template <class U> UnfilledLargeBufferAllocator(const UnfilledLargeBufferAllocator<U>&) noexcept { }

    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T> using UnfilledLargeBuffer = std::vector<T, UnfilledLargeBufferAllocator<T>>;

} // namespace platform
