/*
 * Words the out-of-memory message and works out how many bytes a picture needs.
 */
#include "OutOfMemory.h"

#include "AvailableMemory.h"

#include <algorithm>

namespace app {

std::string NotEnoughMemory(std::string_view what, std::optional<std::uint64_t> bytes) {
    std::string text = "There is not enough memory to " + std::string(what);
    if (bytes)
        text += " (it needs about " + std::to_string(platform::MegabytesRoundedUp(*bytes)) + " MB)";
    return text + ".";
}

std::uint64_t PictureBytes(int width, int height) {
    // Both sides are widened before multiplying: 40000 x 40000 x 4 is 6,400,000,000, too big for
    // 32 bits.
    return static_cast<std::uint64_t>(std::max(width, 0)) * static_cast<std::uint64_t>(std::max(height, 0))
        * 4;
}

} // namespace app
