// The program's operator new: blocks of 8 MB and more (the picture and result surfaces) are
// aligned to 2 MB and marked for transparent huge pages before they are first touched, so that
// the kernel maps them 2 MB at a time instead of faulting them in 4 KB at a time, and frees
// them as quickly. Everything else goes to malloc as usual; every block is released by free.
// Linked into the executable only, not into the library the tests use.
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t HugePage = std::size_t { 2 } << 20;
constexpr std::size_t LargeBlock = std::size_t { 8 } << 20;

void* Allocate(std::size_t size) {
    if (size >= LargeBlock) {
        const std::size_t rounded = (size + HugePage - 1) / HugePage * HugePage;
        if (void* block = std::aligned_alloc(HugePage, rounded)) {
            // Only advice: when the kernel declines, the block is ordinary memory.
            madvise(block, rounded, MADV_HUGEPAGE);
            return block;
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    for (;;) {
        if (void* block = Allocate(size))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
