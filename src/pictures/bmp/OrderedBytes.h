// A source's bytes read in order from an offset to its end, a window at a time, for a decoder
// that walks codes of a few bytes each: the window's bytes straight from memory when the source
// holds them. Internal to the picture code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

class Source;

class OrderedBytes {
public:
    // The most Ensure() may ask for, and what a source read from a file holds of it meanwhile.
    static constexpr std::size_t WindowBytes = std::size_t { 64 } << 10;

    OrderedBytes(Source& source, std::uint64_t offset);

    // Makes the next n bytes (at most WindowBytes) ready at Data(); false when the source ends
    // first or a read fails.
    bool Ensure(std::size_t n);
    const unsigned char* Data() const { return at_; }
    // Moves past n of the bytes Ensure() made ready.
    void Skip(std::size_t n) { at_ += n; }

private:
    Source& source_;
    std::uint64_t next_; // the offset of the byte after the window's last
    std::vector<unsigned char> window_;
    const unsigned char* at_ = nullptr;
    const unsigned char* end_ = nullptr;
};

} // namespace pictures
