#include "pictures/Source.h"

#include "PictureFileOpen.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pictures {

PictureStream PictureStream::OpenFile(const std::string& path) {
    return Adopt(OpenPictureFile(path));
}

PictureStream PictureStream::Adopt(OpenedPictureFile&& opened) {
    PictureStream stream;
    if (opened.Fd < 0) {
        stream.Fail(opened.Message);
        return stream;
    }
    stream.fd_ = std::exchange(opened.Fd, -1);
    stream.size_ = opened.Size;
    stream.head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(opened.Size, HeadBytes)));
    const std::ptrdiff_t got = ReadFully(stream.fd_, stream.head_.data(), stream.head_.size(), 0);
    if (got < 0) {
        stream.Fail("The file cannot be read: " + std::generic_category().message(errno) + ".");
        stream.head_.clear();
        return stream;
    }
    stream.head_.resize(static_cast<std::size_t>(got)); // it shrank meanwhile: the readers judge the rest
    return stream;
}

PictureStream PictureStream::FromMemory(const unsigned char* data, std::size_t size) {
    PictureStream stream;
    stream.memory_ = data;
    stream.size_ = size;
    if (size == 0)
        stream.Fail("The file is empty.");
    return stream;
}

PictureStream::~PictureStream() {
    if (fd_ >= 0)
        close(fd_);
}

PictureStream::PictureStream(PictureStream&& other) noexcept
    : fd_(other.fd_)
    , memory_(other.memory_)
    , head_(std::move(other.head_))
    , size_(other.size_)
    , position_(other.position_)
    , failed_(other.failed_.load())
    , message_(std::move(other.message_)) {
    other.fd_ = -1;
}

void PictureStream::Fail(const std::string& message) {
    const std::lock_guard<std::mutex> lock(failing_);
    if (failed_.load(std::memory_order_relaxed))
        return;
    message_ = message;
    failed_.store(true, std::memory_order_release);
}

std::ptrdiff_t PictureStream::ReadAt(unsigned char* out, std::size_t size, std::uint64_t offset) {
    if (memory_ != nullptr) {
        if (offset >= size_)
            return 0;
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
        std::memcpy(out, memory_ + offset, count);
        return static_cast<std::ptrdiff_t>(count);
    }
    if (fd_ < 0)
        return -1;
    // The head is at hand already; the rest comes from the file.
    std::size_t done = 0;
    if (offset < head_.size()) {
        done = std::min(size, head_.size() - static_cast<std::size_t>(offset));
        std::memcpy(out, head_.data() + offset, done);
    }
    // A head shorter than HeadBytes is the whole file.
    if (done == size || head_.size() < HeadBytes)
        return static_cast<std::ptrdiff_t>(done);
    const std::ptrdiff_t got = ReadFully(fd_, out + done, size - done, offset + done);
    if (got < 0) {
        Fail("The file cannot be read: " + std::generic_category().message(errno) + ".");
        return -1;
    }
    return static_cast<std::ptrdiff_t>(done) + got;
}

std::ptrdiff_t PictureStream::Read(unsigned char* out, std::size_t size) {
    const std::ptrdiff_t got = ReadAt(out, size, position_);
    if (got > 0)
        position_ += static_cast<std::uint64_t>(got);
    return got;
}

} // namespace pictures
