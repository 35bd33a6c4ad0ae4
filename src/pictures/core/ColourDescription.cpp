#include "pictures/ColourDescription.h"

namespace pictures {

std::uint32_t IccColourSpace(const std::vector<unsigned char>& profile) {
    // The header is 128 bytes; the data colour space is its fifth field, at offset 16.
    if (profile.size() < 128)
        return 0;
    return (std::uint32_t { profile[16] } << 24) | (std::uint32_t { profile[17] } << 16)
        | (std::uint32_t { profile[18] } << 8) | std::uint32_t { profile[19] };
}

} // namespace pictures
