// A picture file's bytes read in order, for a band reader that goes through them once. The
// first bytes are read on opening, so that the kind and the header are known before
// decoding starts. Only what a reader asks for is held, never the whole file.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace pictures {

struct OpenedPictureFile;

class PictureStream {
public:
    // How much is read ahead on opening: enough for every kind's header, a JPEG's EXIF block
    // among them.
    static constexpr std::size_t HeadBytes = std::size_t { 1 } << 20;

    // The file at path, with the checks of ReadPictureFile (it exists, can be read, is a
    // regular file that is not empty); Ok() and Message() tell.
    static PictureStream OpenFile(const std::string& path);
    // A file OpenPictureFile has opened, whose descriptor the stream takes over (and closes).
    static PictureStream Adopt(OpenedPictureFile&& opened);
    // Bytes held elsewhere, which must outlive the stream.
    static PictureStream FromMemory(const unsigned char* data, std::size_t size);

    ~PictureStream();
    PictureStream(PictureStream&& other) noexcept;
    PictureStream& operator=(PictureStream&&) = delete;
    PictureStream(const PictureStream&) = delete;
    PictureStream& operator=(const PictureStream&) = delete;

    bool Ok() const { return !failed_.load(std::memory_order_acquire); }
    // Why it cannot be read, as the loader says it; empty when Ok(). The first failure's
    // reason stays.
    const std::string& Message() const { return message_; }

    // The first bytes (all of them when the file is shorter than HeadBytes).
    const unsigned char* Head() const { return memory_ != nullptr ? memory_ : head_.data(); }
    std::size_t HeadSize() const { return memory_ != nullptr ? std::min(size_, HeadBytes) : head_.size(); }
    // The file's size in bytes.
    std::uint64_t Size() const { return size_; }

    // Reads the next bytes, from the start of the file on: how many (fewer than size only at
    // the end), 0 at the end, -1 when the read fails (Message() says why).
    std::ptrdiff_t Read(unsigned char* out, std::size_t size);
    // Reads at an offset, for readers that need to go back and forth (TIFF); leaves the
    // position of Read() as it was. As Read(). Several threads may read at once.
    std::ptrdiff_t ReadAt(unsigned char* out, std::size_t size, std::uint64_t offset);
    // Reads from the start again, for a reader that hands the file over to another.
    void Rewind() { position_ = 0; }
    // Bytes handed out by Read() so far.
    std::uint64_t Position() const { return position_; }

private:
    PictureStream() = default;
    // Keeps the first failure's reason.
    void Fail(const std::string& message);

    int fd_ = -1;
    const unsigned char* memory_ = nullptr;
    std::vector<unsigned char> head_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    std::mutex failing_;
    std::atomic<bool> failed_ { false };
    std::string message_;
};

} // namespace pictures
