// libjxl fed a JPEG XL file from its source: read in order, 1 MiB at a time, what libjxl has
// not consumed yet given to it again at the front of the next chunk; a source that holds the
// file in memory is given whole, uncopied. libjxl 0.7 takes in every chunk whole, and keeps a
// copy of what it cannot decode yet. Internal to the picture library.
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

    // The most bytes of the file held at once, here and in libjxl's copy of what it has not
    // decoded yet: no more than the file; none for a source in memory.
    std::uint64_t MostBytesHeld() const;

private:
    // Gives decoder more of the file; false when there is no more.
    bool Feed(JxlDecoder* decoder);

    Source& source_;
    std::vector<unsigned char> buffer_;
    std::size_t filled_ = 0;
    // As much as the source reads ahead on opening: the first chunk comes from what it read.
    static constexpr std::size_t Chunk = std::size_t { 1 } << 20;
    bool given_ = false; // the whole file in memory
};

} // namespace pictures
