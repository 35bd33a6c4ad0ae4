/*
 * Lets libheif pull a file's bytes through four static callbacks, each given the reader object as
 * its user pointer. They share position_, which Seek sets and Read advances. A short read also
 * sets fellShort_, which nothing here clears, so it still tells after later reads succeed.
 */
#include "HeifSourceReader.h"

#include "pictures/Source.h"

#include <cstring>

namespace pictures {

heif_error HeifSourceReader::ReadInto(heif_context* context) {
    // Static because the context still calls these functions while decoding, after ReadInto has
    // returned.
    static const heif_reader functions { 1, Position, Read, Seek, WaitForFileSize };
    position_ = 0;
    return heif_context_read_from_reader(context, &functions, this, nullptr);
}

std::int64_t HeifSourceReader::Position(void* self) {
    return static_cast<std::int64_t>(static_cast<HeifSourceReader*>(self)->position_);
}

int HeifSourceReader::Read(void* out, std::size_t size, void* self) {
    if (size == 0)
        return 0; // libheif asks for nothing, at times into no buffer at all
    auto* reader = static_cast<HeifSourceReader*>(self);
    auto* bytes = static_cast<unsigned char*>(out);
    const std::ptrdiff_t got = reader->source_.ReadAt(bytes, size, reader->position_);
    // A failed read, zero or negative, counts as no bytes, so the whole buffer is zeroed below.
    const std::size_t done = got > 0 ? static_cast<std::size_t>(got) : 0;
    reader->position_ += done;
    if (done == size)
        return 0;
    // What could not be read is zeros, never what the memory held before.
    std::memset(bytes + done, 0, size - done);
    reader->fellShort_.store(true, std::memory_order_release);
    return 1;
}

int HeifSourceReader::Seek(std::int64_t position, void* self) {
    auto* reader = static_cast<HeifSourceReader*>(self);
    // The sign is tested first, as the cast would make -1 huge. In a 100-byte file 100 is
    // accepted, 101 refused with the position unchanged.
    if (position < 0 || static_cast<std::uint64_t>(position) > reader->source_.Size())
        return 1;
    reader->position_ = static_cast<std::uint64_t>(position);
    return 0;
}

heif_reader_grow_status HeifSourceReader::WaitForFileSize(std::int64_t size, void* self) {
    const auto* reader = static_cast<HeifSourceReader*>(self);
    return size >= 0 && static_cast<std::uint64_t>(size) <= reader->source_.Size()
        ? heif_reader_grow_status_size_reached
        : heif_reader_grow_status_size_beyond_eof;
}

} // namespace pictures
