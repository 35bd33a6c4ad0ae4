#include "ReleasableRows.h"

#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace pictures {

ReleasableRows::ReleasableRows(std::size_t rowBytes, std::size_t height)
    : rowBytes_(rowBytes) {
    if (height != 0 && rowBytes > static_cast<std::size_t>(-1) / height)
        throw std::bad_alloc();
    bytes_ = rowBytes * height;
    if (bytes_ == 0)
        return;
    // Reserved, not committed: pages are taken only where the library writes.
    void* p
        = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<unsigned char*>(p);
}

ReleasableRows::~ReleasableRows() {
    if (data_ != nullptr)
        munmap(data_, bytes_);
}

void ReleasableRows::ReleaseRowsAbove(std::size_t rows) {
    static const long pageSize = sysconf(_SC_PAGESIZE);
    const std::size_t page = pageSize > 0 ? static_cast<std::size_t>(pageSize) : 4096;
    const std::size_t end = rows * rowBytes_ / page * page;
    if (data_ == nullptr || end <= released_)
        return;
    // Advice only: where the system declines, the pages simply stay.
    madvise(data_ + released_, end - released_, MADV_DONTNEED);
    released_ = end;
}

} // namespace pictures
