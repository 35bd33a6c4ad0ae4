#include "OrderedBytes.h"

#include "pictures/Source.h"

#include <algorithm>
#include <cstring>

namespace pictures {

OrderedBytes::OrderedBytes(Source& source, std::uint64_t offset)
    : source_(source)
    , next_(std::min(offset, source.Size())) {
    if (source.Bytes() != nullptr) {
        at_ = source.Bytes() + next_;
        end_ = source.Bytes() + source.Size();
        next_ = source.Size();
    }
}

bool OrderedBytes::Ensure(std::size_t n) {
    const std::size_t held = static_cast<std::size_t>(end_ - at_);
    if (held >= n)
        return true;
    if (source_.Bytes() != nullptr || n > WindowBytes)
        return false;
    // What is left of the window moves to its front, and the rest of it is read after that.
    if (window_.empty())
        window_.resize(WindowBytes);
    if (held > 0)
        std::memmove(window_.data(), at_, held);
    const std::ptrdiff_t got = source_.ReadAt(window_.data() + held, WindowBytes - held, next_);
    const std::size_t read = got > 0 ? static_cast<std::size_t>(got) : 0;
    next_ += read;
    at_ = window_.data();
    end_ = window_.data() + held + read;
    return held + read >= n;
}

} // namespace pictures
