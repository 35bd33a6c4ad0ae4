/*
 * Gives decoders one way to read bytes, whether they lie in a file, in memory, in a drained pipe
 * or in a range of another source. The factories return a Source even on failure, with the reason
 * recorded by Fail, so callers must check for it. Read goes through ReadAt at position_; ReadAt
 * answers from memory_ when that is set, else from head_, then from the file or from whole_. A
 * part of a file-backed source keeps a pointer to it, so the whole must neither move nor be
 * destroyed while the part is in use.
 */
#include "pictures/Source.h"

#include "Translation.h"
#include "pictures/Limits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pictures {

namespace {

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

} // namespace

Source Source::OpenFile(const std::string& path) {
    Source source;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            //: A picture to open: its path names no file (the dialog names the path above).
            source.Fail(PictureError::FileMissing, platform::Tr("pictures", "The file does not exist."));
        else
            source.Fail(PictureError::Unreadable, "The file cannot be opened: " + ErrnoText(error) + ".");
        return source;
    }
    // Owned from here on, so the destructor closes it on each early return below.
    source.fd_ = fd;
    struct stat info { };
    if (fstat(fd, &info) != 0) {
        source.FailReading(errno);
        return source;
    }
    if (S_ISDIR(info.st_mode)) {
        source.Fail(PictureError::Unreadable, "It is a folder, not a file.");
        return source;
    }
    if (!S_ISREG(info.st_mode)) {
        source.Fail(PictureError::Unreadable, "It is not a regular file.");
        return source;
    }
    if (info.st_size == 0) {
        source.Fail(PictureError::Empty, "The file is empty.");
        return source;
    }
    source.size_ = static_cast<std::uint64_t>(info.st_size);
    source.head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(source.size_, HeadBytes)));
    const std::ptrdiff_t got = source.ReadFile(source.head_.data(), source.head_.size(), 0);
    if (got < 0) {
        source.FailReading(errno);
        // Emptied because it was already resized to its full length, and its zeros would otherwise
        // pass for the file's first bytes.
        source.head_.clear();
        return source;
    }
    source.head_.resize(static_cast<std::size_t>(got)); // it shrank meanwhile: the decoders judge the rest
    return source;
}

// The bytes are not copied: data stays the caller's and must outlive the source and the parts
// taken from it.
Source Source::FromMemory(const unsigned char* data, std::size_t size) {
    Source source;
    source.memory_ = data;
    source.size_ = size;
    if (size == 0)
        source.Fail(PictureError::Empty, "The file is empty.");
    return source;
}

// Reads until end of input, because a pipe tells no size beforehand and cannot be read by offset;
// the result then acts as a source in memory. The descriptor is not stored, so it remains the
// caller's to close.
Source Source::ReadPipe(int fd, std::optional<std::uint64_t> availableBytes) {
    Source source;
    constexpr std::size_t Chunk = std::size_t { 1 } << 20;
    std::vector<unsigned char>& bytes = source.owned_;
    std::size_t used = 0;
    for (;;) {
        // Keeps a full Chunk free for the read below. From empty, the buffer becomes 1 MiB; if 64
        // KiB arrive, less than a Chunk is left, and it grows to max(64 KiB + 1 MiB, 2 MiB) = 2
        // MiB.
        if (bytes.size() - used < Chunk) {
            // Doubling: no copying over and over. What the input needs is checked as it comes.
            const std::size_t wanted = std::max(used + Chunk, 2 * bytes.size());
            if (availableBytes && wanted > *availableBytes) {
                source.Fail(PictureError::OutOfMemory, OutOfMemoryMessage(wanted));
                bytes = {};
                return source;
            }
            try {
                bytes.resize(wanted);
            } catch (const std::bad_alloc&) {
                bytes = {};
                source.Fail(PictureError::OutOfMemory, OutOfMemoryMessage(wanted));
                return source;
            }
        }
        const ssize_t got = read(fd, bytes.data() + used, Chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            bytes = {};
            source.Fail(PictureError::Unreadable, "Standard input cannot be read: " + ErrnoText(error) + ".");
            return source;
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    bytes.resize(used);
    bytes.shrink_to_fit();
    // Taken only after the last resize and shrink_to_fit, either of which may move the buffer.
    source.memory_ = bytes.data();
    source.size_ = used;
    if (used == 0)
        source.Fail(PictureError::Empty, "The input is empty.");
    return source;
}

Source Source::Part(Source& whole, std::uint64_t offset, std::uint64_t size) {
    Source part;
    // Both ends are clamped to the whole, and clamping start first keeps the subtraction from
    // wrapping: offset 80 and size 50 in a whole of 100 give start 80 and size 20. An offset past
    // the end gives an empty part, not a failure.
    const std::uint64_t start = std::min(offset, whole.Size());
    part.size_ = std::min(size, whole.Size() - start);
    if (whole.Bytes() != nullptr) {
        part.memory_ = whole.Bytes() + start;
        return part;
    }
    part.whole_ = &whole;
    part.base_ = start;
    part.head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(part.size_, HeadBytes)));
    const std::ptrdiff_t got = whole.ReadAt(part.head_.data(), part.head_.size(), start);
    if (got < 0) {
        part.Fail(whole.Error(), whole.Message());
        part.head_.clear();
        return part;
    }
    part.head_.resize(static_cast<std::size_t>(got));
    return part;
}

Source::~Source() {
    if (fd_ >= 0)
        close(fd_);
}

// Moving a vector hands over its buffer, so memory_ stays valid when it points into owned_. The
// other source's fd_ becomes -1 so that the file is closed once. The mutex cannot be moved and
// starts fresh, so no other thread may be using the source being moved.
Source::Source(Source&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , whole_(other.whole_)
    , base_(other.base_)
    , memory_(other.memory_)
    , owned_(std::move(other.owned_))
    , head_(std::move(other.head_))
    , size_(other.size_)
    , position_(other.position_)
    , failed_(other.failed_.load())
    , error_(other.error_)
    , message_(std::move(other.message_)) { }

// The first failure is kept and later ones are dropped, so the message names the original cause.
// failed_ is stored last, with release order, so that a thread which sees it set by an acquire
// load also sees the finished error_ and message_.
void Source::Fail(PictureError error, const std::string& message) {
    const std::lock_guard<std::mutex> lock(failing_);
    if (failed_.load(std::memory_order_relaxed))
        return;
    error_ = error;
    message_ = message;
    failed_.store(true, std::memory_order_release);
}

void Source::FailReading(int error) {
    Fail(PictureError::Unreadable, "The file cannot be read: " + ErrnoText(error) + ".");
}

// Returns fewer bytes than asked only at the end of the file, or -1 with errno left for the caller
// to report; it records no failure itself.
std::ptrdiff_t Source::ReadFile(unsigned char* out, std::size_t size, std::uint64_t offset) const {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::ptrdiff_t>(done);
}

std::ptrdiff_t Source::ReadAt(unsigned char* out, std::size_t size, std::uint64_t offset) {
    // Nothing asked for is nothing read, whatever out points at (libraries ask with null).
    if (size == 0 || offset >= size_)
        return 0;
    // Cannot wrap, as offset is below size_ here: with size_ 1000, offset 990 and 64 bytes wanted,
    // size becomes 10.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    if (memory_ != nullptr) {
        std::memcpy(out, memory_ + offset, size);
        return static_cast<std::ptrdiff_t>(size);
    }
    if (!Ok())
        return -1;
    // The head is at hand already; the rest comes from the file.
    std::size_t done = 0;
    if (offset < head_.size()) {
        // A read may straddle the head's end: 30 bytes wanted from 10 before it take 10 here, and
        // the other 20 are read below from offset + done.
        done = std::min(size, head_.size() - static_cast<std::size_t>(offset));
        std::memcpy(out, head_.data() + offset, done);
    }
    // A head shorter than HeadBytes is the whole file (as it was when opened).
    if (done == size || head_.size() < HeadBytes)
        return static_cast<std::ptrdiff_t>(done);
    std::ptrdiff_t got = 0;
    if (whole_ != nullptr) {
        // Offsets of a part count from its own start, so base_ turns them into the whole's. Parts
        // of parts work the same way, each level adding its base_.
        got = whole_->ReadAt(out + done, size - done, base_ + offset + done);
        if (got < 0) {
            Fail(whole_->Error(), whole_->Message());
            return -1;
        }
    } else {
        got = ReadFile(out + done, size - done, offset + done);
        if (got < 0) {
            FailReading(errno);
            return -1;
        }
    }
    return static_cast<std::ptrdiff_t>(done) + got;
}

// Moves position_ by what arrived, so a short read resumes in the right place and a failed one
// moves nothing. position_ is changed without the lock, so reads in order belong to one thread at
// a time.
std::ptrdiff_t Source::Read(unsigned char* out, std::size_t size) {
    const std::ptrdiff_t got = ReadAt(out, size, position_);
    if (got > 0)
        position_ += static_cast<std::uint64_t>(got);
    return got;
}

// Reads from the start whatever position_ is, and leaves it unchanged. On success out is cut to
// the bytes that arrived, which may be fewer than size_ if the file shrank; on false its contents
// mean nothing.
bool Source::ReadWhole(std::vector<unsigned char>& out) {
    out.resize(static_cast<std::size_t>(size_));
    const std::ptrdiff_t got = ReadAt(out.data(), out.size(), 0);
    if (got < 0)
        return false;
    out.resize(static_cast<std::size_t>(got));
    return true;
}

} // namespace pictures
