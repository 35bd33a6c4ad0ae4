// The one way a picture's bytes reach its decoder, whoever asks for the picture: a file read in
// order or at offsets, bytes already in memory, or a pipe. The first bytes are read on opening,
// so that the kind and the header are known before decoding starts; after them, a file is
// read only as its decoder asks, never copied whole.
//
// Reads in order (Read) and at offsets (ReadAt) may be mixed; several threads may read at
// offsets at once. A read that fails makes the source fail for good: its first reason stays.
#pragma once

#include "pictures/Result.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pictures {

class Source {
public:
    // How much is read ahead on opening: enough for every kind's header, a JPEG's EXIF block
    // among them.
    static constexpr std::size_t HeadBytes = std::size_t { 1 } << 20;

    // The file at path (UTF-8), opened without waiting (a FIFO or a device named as the picture
    // is refused at once instead of blocking), and taken only when it is a regular file that is
    // not empty; Ok(), Error() and Message() tell.
    static Source OpenFile(const std::string& path);
    // Bytes held elsewhere, which must outlive the source.
    static Source FromMemory(const unsigned char* data, std::size_t size);
    // Everything that comes through the pipe fd (standard input), read to its end and held by
    // the source, as long as it fits in availableBytes (nothing: no check). Fails as "Standard
    // input cannot be read: <reason>.", "The input is empty." or the memory message.
    static Source ReadPipe(int fd, std::optional<std::uint64_t> availableBytes);
    // Bytes [offset, offset + size) of whole, as a source of their own (a picture inside
    // another file); whole must outlive it. Shorter when whole ends first.
    static Source Part(Source& whole, std::uint64_t offset, std::uint64_t size);

    ~Source();
    Source(Source&& other) noexcept;
    Source& operator=(Source&&) = delete;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    bool Ok() const { return !failed_.load(std::memory_order_acquire); }
    // Why it cannot be read, as the loader says it; None and empty when Ok(). The first
    // failure's reason stays.
    PictureError Error() const { return error_; }
    const std::string& Message() const { return message_; }

    // The first bytes (all of them when the file is shorter than HeadBytes).
    const unsigned char* Head() const { return memory_ != nullptr ? memory_ : head_.data(); }
    std::size_t HeadSize() const {
        return memory_ != nullptr ? static_cast<std::size_t>(std::min<std::uint64_t>(size_, HeadBytes))
                                  : head_.size();
    }
    // The file's size in bytes.
    std::uint64_t Size() const { return size_; }
    // The whole file in memory, for a source that holds it (memory, a pipe, a part of either);
    // null for a file, which is read as it is asked for.
    const unsigned char* Bytes() const { return memory_; }
    // What the source itself holds while a picture is decoded from it: its head for a file,
    // the whole file for bytes in memory.
    std::uint64_t HeldBytes() const { return memory_ != nullptr ? size_ : head_.size(); }

    // Reads the next bytes, from the start of the file on: how many (fewer than size only at
    // the end), 0 at the end, -1 when the read fails (Message() says why).
    std::ptrdiff_t Read(unsigned char* out, std::size_t size);
    // Reads at an offset; leaves the position of Read() as it was. As Read().
    std::ptrdiff_t ReadAt(unsigned char* out, std::size_t size, std::uint64_t offset);
    // Reads the whole file into memory of the caller's, from its start; false when a read
    // fails. A file that shrank while it was read gives what it still holds.
    bool ReadWhole(std::vector<unsigned char>& out);
    // Reads from the start again.
    void Rewind() { position_ = 0; }
    // Bytes handed out by Read() so far.
    std::uint64_t Position() const { return position_; }

private:
    Source() = default;
    // Keeps the first failure's reason.
    void Fail(PictureError error, const std::string& message);
    void FailReading(int error);
    // Reads size bytes at offset from the file (not the head), carrying on after short and
    // interrupted reads: how many (fewer only at the end), or -1 with errno set.
    std::ptrdiff_t ReadFile(unsigned char* out, std::size_t size, std::uint64_t offset) const;

    int fd_ = -1;
    Source* whole_ = nullptr; // a part reads through the file it is a part of
    std::uint64_t base_ = 0; // a part's first byte in whole_
    const unsigned char* memory_ = nullptr;
    std::vector<unsigned char> owned_; // a pipe's bytes
    std::vector<unsigned char> head_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    std::mutex failing_;
    std::atomic<bool> failed_ { false };
    PictureError error_ = PictureError::None;
    std::string message_;
};

} // namespace pictures
