#include "JxlInput.h"

#include "pictures/Source.h"

#include <algorithm>
#include <cstring>

namespace pictures {

JxlDecoderStatus JxlInput::Process(JxlDecoder* decoder) {
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
        if (status != JXL_DEC_NEED_MORE_INPUT || !Feed(decoder))
            return status;
    }
}

std::uint64_t JxlInput::MostBytesHeld() const {
    return source_.Bytes() != nullptr ? 0 : source_.Size();
}

bool JxlInput::Feed(JxlDecoder* decoder) {
    if (source_.Bytes() != nullptr) {
        if (given_)
            return false;
        given_ = true;
        return JxlDecoderSetInput(decoder, source_.Bytes(), static_cast<std::size_t>(source_.Size()))
            == JXL_DEC_SUCCESS;
    }
    // What libjxl has not consumed lies at the end of the buffer: it goes to the front, and
    // the next chunk after it.
    const std::size_t kept = JxlDecoderReleaseInput(decoder);
    if (kept > 0)
        std::memmove(buffer_.data(), buffer_.data() + (filled_ - kept), kept);
    filled_ = kept;
    const std::uint64_t left = source_.Size() - std::min(source_.Size(), source_.Position());
    std::ptrdiff_t got = 0;
    if (left > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, left));
        if (buffer_.size() < kept + wanted)
            buffer_.resize(kept + wanted);
        got = source_.Read(buffer_.data() + kept, wanted);
    }
    filled_ += static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0));
    // At the end of the file (or when it cannot be read) libjxl keeps what it had.
    if (filled_ > 0 && JxlDecoderSetInput(decoder, buffer_.data(), filled_) != JXL_DEC_SUCCESS)
        return false;
    return got > 0;
}

} // namespace pictures
