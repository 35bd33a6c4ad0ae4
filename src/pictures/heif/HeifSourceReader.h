// libheif reading a HEIF file through its Source: the boxes it parses, then each item's data
// at the offsets the file gives, as libheif asks for them, never the whole file at once.
// libheif 1.15 reads every picture's coded data once as it reads the boxes, and again to
// decode it: the second read comes from the system's cache, where keeping the first here would
// hold the whole file. Internal to the picture library.
#pragma once

#include <libheif/heif.h>

#include <atomic>
#include <cstdint>

namespace pictures {

class Source;

class HeifSourceReader {
public:
    explicit HeifSourceReader(Source& source)
        : source_(source) { }
    HeifSourceReader(const HeifSourceReader&) = delete;
    HeifSourceReader& operator=(const HeifSourceReader&) = delete;

    // Reads the file's boxes into context (heif_context_read_from_reader); this reader must
    // outlive the context.
    heif_error ReadInto(heif_context* context);

    // Whether a read came back short of what the file's size at opening promised (the file
    // shrank since) or failed: libheif 1.15 goes on with the bytes it has, so a picture
    // decoded meanwhile is not to be trusted.
    bool ReadFellShort() const { return fellShort_.load(std::memory_order_acquire); }

private:
    static std::int64_t Position(void* self);
    static int Read(void* out, std::size_t size, void* self);
    static int Seek(std::int64_t position, void* self);
    static heif_reader_grow_status WaitForFileSize(std::int64_t size, void* self);

    Source& source_;
    // libheif reads under a lock of its own, from one thread at a time, whichever of its tile
    // threads asks: the position needs none.
    std::uint64_t position_ = 0;
    std::atomic<bool> fellShort_ { false };
};

} // namespace pictures
