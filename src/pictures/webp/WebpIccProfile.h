// The ICC profile of a WebP file: its ICCP chunk, which comes right after the extended header.
// Internal to the picture code.
#pragma once

#include "WebpChunks.h"

#include <memory>
#include <vector>

namespace pictures {

// The profile of a file of fileSize bytes read through readAt; null when the VP8X flags
// announce none, when the chunk after VP8X is not ICCP, or when it lies past fileSize or a read
// fails (the decode then meets the failure itself).
std::shared_ptr<const std::vector<unsigned char>> WebpIccProfile(
    const WebpLayout& layout, std::uint64_t fileSize, const WebpBytesAt& readAt);

} // namespace pictures
