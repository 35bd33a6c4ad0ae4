// libjxl fed a JPEG XL file from its source: read in order, a chunk at a time, what libjxl has
// not consumed yet given to it again at the front of the next chunk; a source that holds the
// file in memory is given whole, uncopied. Internal to the picture library.
#pragma once

#include <jxl/decode.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

class Source;

class JxlInput {
public:
    explicit JxlInput(Source& source)
        : source_(source) { }

    // decoder's next event (JxlDecoderProcessInput), the file given to it as it asks for more;
    // JXL_DEC_NEED_MORE_INPUT once the file has no more, or cannot be read. The input stays
    // open, so that libjxl tells a file that ends early from a damaged one.
    JxlDecoderStatus Process(JxlDecoder* decoder);

    // The most bytes of the file held here at once: the chunk and what libjxl left of the last
    // one, never more than the file; none for a source in memory.
    std::uint64_t MostBytesHeld() const;

private:
    // Gives decoder more of the file; false when there is no more.
    bool Feed(JxlDecoder* decoder);

    Source& source_;
    std::vector<unsigned char> buffer_;
    std::size_t filled_ = 0;
    std::size_t chunk_ = std::size_t { 64 } << 10; // doubled each time, up to MostChunk
    static constexpr std::size_t MostChunk = std::size_t { 4 } << 20;
    bool given_ = false; // the whole file in memory
};

} // namespace pictures
